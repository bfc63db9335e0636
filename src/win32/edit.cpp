// Single-line edit controls: a text field that notifies its parent with
// EN_CHANGE and answers Enter and Escape as a dialog's field does.
#include <QKeyEvent>
#include <QLineEdit>

#include "win32/internal.h"

namespace w32 {
namespace {

void notify_change(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (rec && !rec->destroying && rec_of(rec->parent))
        SendMessageA(rec->parent, WM_COMMAND, MAKEWPARAM(WORD(rec->id), EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

class line_edit : public QLineEdit {
public:
    line_edit(HWND hwnd, QWidget* parent) : QLineEdit(parent), hwnd_(hwnd) {}
    HWND handle() const { return hwnd_; }

protected:
    // Enter is the dialog's OK, Escape its cancel.
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->key();
        const bool ok = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((ok || key == Qt::Key_Escape) && e->modifiers() == Qt::NoModifier) {
            if (window_record* rec = rec_of(hwnd_); rec && rec_of(rec->parent))
                SendMessageA(rec->parent, WM_COMMAND, MAKEWPARAM(WORD(ok ? IDOK : IDCANCEL), BN_CLICKED), 0);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    HWND hwnd_;
};

}  // namespace

QWidget* create_line_edit(HWND hwnd, QWidget* parent, DWORD style, const std::string& text)
{
    auto* e = new line_edit(hwnd, parent);
    e->setReadOnly(style & ES_READONLY);
    e->setEnabled(!(style & WS_DISABLED));
    e->setText(qstr(text));
    QObject::connect(e, &QLineEdit::textEdited, e, [hwnd] { notify_change(hwnd); });
    return e;
}

bool line_edit_text(const QWidget* w, std::string& text)
{
    const auto* e = qobject_cast<const QLineEdit*>(w);
    if (!e)
        return false;
    text = ustr(e->text());
    return true;
}

bool set_line_edit_text(QWidget* w, const std::string& text)
{
    auto* e = dynamic_cast<line_edit*>(w);
    if (!e)
        return false;
    // a line holds no line break: the first line only
    QString t = qstr(text);
    t.truncate(t.indexOf(QLatin1Char('\r')) >= 0 ? t.indexOf(QLatin1Char('\r')) : t.size());
    t.truncate(t.indexOf(QLatin1Char('\n')) >= 0 ? t.indexOf(QLatin1Char('\n')) : t.size());
    e->setText(t);
    notify_change(e->handle());
    return true;
}

}  // namespace w32
