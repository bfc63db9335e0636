// Modeless dialogs from templates, and the controls they hold: group boxes,
// push buttons, check boxes, auto radio buttons in groups, static texts and
// scroll bars.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstring>

#include "win32/internal.h"
#include "win32/win32_qt.h"

namespace w32 {
namespace {

// The narrowest stretch a substitute dialog font is given.
constexpr int MIN_STRETCH = 50;
// The narrowest a text is condensed to fit its control: Qt's least stretch,
// so that no label is cut, however wide the installed faces are.
constexpr int MIN_FIT_STRETCH = 1;

// A dialog window; its close box sends WM_CLOSE, whose default dialog
// processing sends the cancel command.
using dialog_window = close_box_widget<QWidget>;

// Controls of the same group: from the nearest control at or before `h`
// with WS_GROUP up to the next one with WS_GROUP.
std::vector<window_record*> group_of(window_record* rec)
{
    // With children A (WS_GROUP), B, C and D (WS_GROUP), C gives A, B and C. Without a WS_GROUP
    // before it, the group starts at the first child. A control whose parent is gone, or does not
    // list it, is a group by itself. The order is that of the children, which arrow keys rely on.
    std::vector<window_record*> out;
    window_record* p = rec_of(rec->parent);
    if (!p)
        return {rec};
    const auto& kids = p->children;
    const auto at = std::find(kids.begin(), kids.end(), rec->handle);
    if (at == kids.end())
        return {rec};
    auto first = at;
    while (first != kids.begin()) {
        window_record* r = rec_of(*first);
        if (r && (r->style & WS_GROUP))
            break;
        --first;
    }
    for (auto it = first; it != kids.end(); ++it) {
        window_record* r = rec_of(*it);
        if (!r)
            continue;
        if (it != first && (r->style & WS_GROUP))
            break;
        out.push_back(r);
    }
    return out;
}

bool is_auto_radio(const window_record* r)
{
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. Plain radio buttons share the kind but not the automatic checking.
    return r->k == kind::radio && (r->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

void notify_parent(window_record* rec, WORD code)
{
    if (!rec_of(rec->parent))
        return;
    // The parent's procedure runs inside this call and may destroy the control, so callers do not
    // use the record afterwards.
    SendMessageA(rec->parent, WM_COMMAND, MAKEWPARAM(WORD(rec->id), code), reinterpret_cast<LPARAM>(rec->handle));
}

// A click on an auto radio button checks it, clears the other auto radio
// buttons of its group and notifies the parent.
void radio_clicked(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top)
        return;
    if (is_auto_radio(rec)) {
        // setChecked does not emit clicked, so changing the buttons here cannot bring control back
        // to this function. A plain radio button skips this block and merely notifies: checking it
        // is left to the program.
        static_cast<QAbstractButton*>(rec->top.data())->setChecked(true);
        for (window_record* r : group_of(rec))
            if (r != rec && is_auto_radio(r) && r->top)
                static_cast<QAbstractButton*>(r->top.data())->setChecked(false);
    }
    notify_parent(rec, BN_CLICKED);
}

// The font a control's text is drawn in: its own, condensed when the text
// would not fit the room, so that a label is never cut.
QFont fitted_font(const QFont& font, const QString& text, int room, int flags)
{
    const auto advance = [&](const QFont& f) { return QFontMetrics(f).size(flags, text).width(); };
    // Measured with the flags used for drawing, so that a mnemonic's & is counted or not as on
    // screen.
    const int natural = advance(font);
    if (text.isEmpty() || room <= 0 || natural <= room)
        return font;
    const int base = font.stretch() > 0 ? font.stretch() : 100;
    QFont f = font;
    // Starts from the proportional guess, then goes down a step at a time, since widths do not
    // shrink exactly with the stretch. A text of 120 pixels in a room of 90 starts at 75 for a
    // base of 100. An unset stretch counts as 100, and the least stretch is used if nothing fits.
    for (int s = std::min(base - 1, base * room / natural); s > MIN_FIT_STRETCH; --s) {
        f.setStretch(s);
        if (advance(f) <= room)
            return f;
    }
    f.setStretch(MIN_FIT_STRETCH);
    return f;
}

int horizontal_base_unit(const QFont& font)
{
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The sum covers 52 letters; dividing by 26 and then halving with + 1 rounds their average. A
    // width of 312 gives 12, then 13 / 2 = 6.
    return (w / 26 + 1) / 2;
}

// A classic radio indicator: 13 pixels wide, the text 3 pixels after it.
constexpr int RADIO_INDICATOR = 13;
constexpr int RADIO_GAP = 3;
// The focus rectangle surrounds the text by a pixel: a text is fitted so that
// the rectangle stays in the control, and the text off its right neighbour.
constexpr int FOCUS_ROOM = 2;

// A radio button drawn to classic measures, so that texts take the room the template planned. Qt's
// own exclusivity is off because it would cover all radio buttons of the same parent, while here
// WS_GROUP sets the limits and radio_clicked keeps them.
class radio_button : public QRadioButton {
public:
    radio_button(HWND hwnd, QWidget* parent) : QRadioButton(parent), hwnd_(hwnd) { setAutoExclusive(false); }
    QRect text_rect() const
    {
        // The text starts at 16 pixels; a control narrower than that gets an empty rectangle
        // rather than a negative width.
        const int x = RADIO_INDICATOR + RADIO_GAP;
        return QRect(x, 0, std::max(0, width() - x), height());
    }
    QFont text_font() const
    {
        return fitted_font(font(), text(), text_rect().width() - FOCUS_ROOM, Qt::TextShowMnemonic);
    }

protected:
    // The whole control takes the click, as the text and indicator do.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        const int box = std::min(RADIO_INDICATOR, height());
        // The half pixels centre the one pixel outline on the grid: a 13 pixel box takes an
        // ellipse 12 wide. A control lower than 13 pixels gets a smaller indicator.
        const QRectF ind(0.5, (height() - box) / 2 + 0.5, box - 1, box - 1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.color(QPalette::Dark), 1));
        p.setBrush(pal.color(isEnabled() ? QPalette::Base : QPalette::Window));
        p.drawEllipse(ind);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
            const double r = box / 6.0;
            p.drawEllipse(ind.center(), r, r);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect tr = text_rect();
        p.setFont(text_font());
        constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        style()->drawItemText(&p, tr, flags, pal, isEnabled(), text(), QPalette::WindowText);
        if (hasFocus()) {
            // The frame is one pixel wider than the text on both sides, but cut to the control.
            // The rectangle drawn is one less in width and height, as drawRect's outline would
            // otherwise end one pixel outside.
            const QRect b = p.fontMetrics().boundingRect(tr, flags, text()).adjusted(-1, 0, 1, 0) & rect();
            p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(b.adjusted(0, 0, -1, -1));
        }
    }
    // The check state changes only through radio_clicked or BM_SETCHECK.
    void nextCheckState() override {}
    // Arrow keys move within the group, checking the button they reach.
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->key();
        const bool next = key == Qt::Key_Down || key == Qt::Key_Right;
        const bool prev = key == Qt::Key_Up || key == Qt::Key_Left;
        window_record* rec = rec_of(hwnd_);
        if (!rec || (!next && !prev)) {
            QRadioButton::keyPressEvent(e);
            return;
        }
        // Hidden and disabled buttons are passed over. Visibility is asked relative to the parent,
        // so it does not depend on the dialog being on screen.
        std::vector<window_record*> radios;
        for (window_record* r : group_of(rec))
            if (r->k == kind::radio && r->top && r->top->isVisibleTo(r->top->parentWidget()) && r->top->isEnabled())
                radios.push_back(r);
        const auto at = std::find(radios.begin(), radios.end(), rec);
        if (radios.size() < 2 || at == radios.end())
            return;
        const std::size_t i = std::size_t(at - radios.begin());
        const std::size_t n = radios.size();
        // Wraps at both ends: with three buttons, going back from the first gives (0 + 3 - 1) % 3
        // = 2. Adding n first keeps the unsigned index from going below zero.
        window_record* target = radios[next ? (i + 1) % n : (i + n - 1) % n];
        target->top->setFocus(Qt::TabFocusReason);
        // Comes last, as the parent is notified in it and may destroy the dialog together with
        // this widget.
        radio_clicked(target->handle);
    }

private:
    HWND hwnd_;
};

// A scroll bar control: user actions become WM_VSCROLL requests to the
// parent; the thumb shows the program's position (SetScrollPos), except
// while it is being dragged.
class scroll_bar : public QScrollBar {
public:
    scroll_bar(HWND hwnd, Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent), hwnd_(hwnd)
    {
        setSingleStep(1);
        // Qt emits this signal after moving the slider position but before changing the value,
        // which is what lets action() put the thumb back.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { action(a); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Read before the base class handles the release, since that ends the drag and clears the
        // slider's down state.
        const bool was_down = isSliderDown();
        const int pos = sliderPosition();
        QScrollBar::mouseReleaseEvent(e);
        if (was_down)
            send(SB_THUMBPOSITION, pos);
        // The parent gets the final position, then the end of the scroll. Only then does the thumb
        // go to the program's position, which may have changed during the drag without moving it.
        send(SB_ENDSCROLL, 0);
        sync();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // A held key repeats its releases too; the scroll ends once, when the key is really
            // let go.
            if (!e->isAutoRepeat())
                send(SB_ENDSCROLL, 0);
            break;
        default: QScrollBar::keyReleaseEvent(e); return;
        }
    }
    // A scroll bar control ignores the wheel; its parent may use it.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

private:
    void action(int a)
    {
        window_record* rec = rec_of(hwnd_);
        if (!rec)
            return;
        WORD code = 0;
        switch (a) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        // Returns without restoring the position: during a drag the thumb must stay under the
        // mouse. The parent gets SB_THUMBTRACK while the slider is down and SB_THUMBPOSITION
        // otherwise.
        case SliderMove: send(isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION, sliderPosition()); return;
        default: return;
        }
        // Qt has already moved the thumb; the program decides where it goes.
        setSliderPosition(rec->sb_pos);
        // With the position at 10, a click on the arrow moves Qt to 11 and the line above puts it
        // back. The thumb reaches 11 once the parent answers SB_LINEDOWN with SetScrollPos.
        send(code, 0);
    }
    void send(WORD code, int pos)
    {
        window_record* rec = rec_of(hwnd_);
        if (!rec || !rec_of(rec->parent))
            return;
        const UINT msg = orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        // The position travels in the 16 bits of the high word, the request code in the low one.
        SendMessageA(rec->parent, msg, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(rec->handle));
    }
    void sync()
    {
        if (window_record* rec = rec_of(hwnd_))
            setValue(rec->sb_pos);
    }
    HWND hwnd_;
};

// A classic group box: an etched frame whose top line runs at half the
// title's height, the title drawn over it near the left.
class group_box : public QGroupBox {
public:
    group_box(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}
    QRect text_rect() const
    {
        const QFontMetrics fm(font());
        const int room = std::max(0, width() - 2 * title_indent);
        const QFont f = fitted_font(font(), title(), room, Qt::TextShowMnemonic);
        const int w = std::min(room, QFontMetrics(f).size(Qt::TextShowMnemonic, title()).width());
        // The width is that of the fitted font, but the height comes from the unfitted one, like
        // frame_top, so condensing a title does not move it against the frame.
        return QRect(title_indent, 0, w, fm.height());
    }
    QFont text_font() const
    {
        return fitted_font(font(), title(), std::max(0, width() - 2 * title_indent), Qt::TextShowMnemonic);
    }
    // The frame's top line, in widget coordinates.
    int frame_top() const { return QFontMetrics(font()).height() / 2; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        const QRect frame = rect().adjusted(0, frame_top(), 0, 0);
        p.setPen(pal.color(QPalette::Dark));
        // A dark rectangle and a light one shifted by a pixel make the etched look. Both are
        // reduced so that their outlines end inside the widget.
        p.drawRect(frame.adjusted(0, 0, -2, -2));
        p.setPen(pal.color(QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, -1, -1));
        if (title().isEmpty())
            return;
        const QRect tr = text_rect();
        // Clears the frame's top line behind the title and two pixels on either side of it.
        p.fillRect(tr.adjusted(-title_pad, 0, title_pad, 0), pal.color(QPalette::Window));
        p.setFont(text_font());
        style()->drawItemText(&p, tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, pal, isEnabled(), title(),
                              QPalette::WindowText);
    }

private:
    static constexpr int title_indent = 8;
    static constexpr int title_pad = 2;
};

// A static text control: one line, condensed when it would not fit.
class static_text : public QLabel {
public:
    explicit static_text(QWidget* parent) : QLabel(parent) {}
    QRect text_rect() const { return contentsRect(); }
    // No mnemonic flag, here or in paintEvent: an & is measured and drawn like other characters.
    QFont text_font() const { return fitted_font(font(), text(), text_rect().width(), 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(text_font());
        style()->drawItemText(&p, text_rect(), int(alignment()), palette(), isEnabled(), text(), foregroundRole());
    }
};

Qt::Alignment static_alignment(DWORD style)
{
    // The low two bits are enough to tell the three alignments apart; a type that is neither
    // centred nor right goes to the left.
    switch (style & 0x3u) {
    case SS_CENTER: return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Dialog base units from the dialog font, as the classic system computes
// them: the average width of the Latin letters (rounded) and the line
// height; a horizontal unit is a quarter of the first, a vertical unit an
// eighth of the second.
QSize base_units(const QFont& font)
{
    return QSize(horizontal_base_unit(font), QFontMetrics(font).height());
}

int mul_div(int v, int num, int den)
{
    // Rounds halves away from zero, alike for both signs: 7 * 6 / 4 = 10.5 gives 11, and -7 gives
    // -11. The product is 64 bits wide so that it cannot overflow.
    const long long p = (long long)v * num;
    return int(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

// The classic dialog font, 8 points on a 96-dpi screen, is 11 pixels high
// with a horizontal base unit of 6 pixels.
constexpr int CLASSIC_EM = 11;
constexpr int CLASSIC_UNIT = 6;

// The template's font, or a substitute of the same size: the first sans
// serif family found among those close to it, condensed or widened to the
// classic proportions, so that texts take the room the template gives them.
QFont dialog_qfont(const DIALOG_RESOURCE& t)
{
    QFont f = QApplication::font();
    // Without DS_SETFONT, or without a name, the dialog uses the application's font with no
    // adjustment.
    if (!(t.style & DS_SETFONT) || t.font_name.empty())
        return f;
    QStringList fams{qstr(t.font_name)};
    fams << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Nimbus Sans") << QStringLiteral("Liberation Sans")
         << QStringLiteral("Arial") << QStringLiteral("Helvetica") << QStringLiteral("DejaVu Sans") << f.family();
    f.setFamilies(fams);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(std::max(t.font_size, 1));
    // The template's own font is installed: it has the right proportions already and must not be
    // stretched.
    if (QFontInfo(f).family().compare(qstr(t.font_name), Qt::CaseInsensitive) == 0)
        return f;
    const int em = QFontInfo(f).pixelSize();
    // Scales the classic ratio of 6 to 11 to the size really obtained, rounded: 11 pixels give 6,
    // 15 pixels give 95 / 11 = 8. At least 1, so that the search has a target.
    const int target = std::max(1, (em * CLASSIC_UNIT + CLASSIC_EM / 2) / CLASSIC_EM);
    // the least stretch whose base unit reaches the target
    int lo = MIN_STRETCH, hi = 2 * 100;
    QFont probe = f;
    // Halves the range from 50 to 200, relying on the unit not shrinking as the stretch grows. If
    // even 200 falls short, lo ends there and 200 is used.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        probe.setStretch(mid);
        if (horizontal_base_unit(probe) >= target)
            hi = mid;
        else
            lo = mid + 1;
    }
    f.setStretch(lo);
    return f;
}

}  // namespace

// Creates the Qt widget for a record and sets the record's kind to match it; later casts depend on
// the two agreeing. The record must already have its handle, as widgets and their click handlers
// keep the handle and look the record up again, so that a destroyed control is noticed.
QWidget* create_control_widget(window_record* rec, QWidget* parent, const std::string& text)
{
    const QString t = qstr(text);
    const std::string& c = rec->class_name;
    QWidget* w = nullptr;
    if (c == "button") {
        switch (rec->style & BS_TYPEMASK) {
        case BS_GROUPBOX: {
            rec->k = kind::groupbox;
            w = new group_box(t, parent);
            w->setFocusPolicy(Qt::NoFocus);
            // The controls inside the frame are its siblings, not its children; without this a
            // frame lying above them would take their clicks.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            break;
        }
        case BS_AUTORADIOBUTTON:
        case BS_RADIOBUTTON: {
            rec->k = kind::radio;
            auto* b = new radio_button(rec->handle, parent);
            b->setText(t);
            QObject::connect(b, &QAbstractButton::clicked, b, [h = rec->handle] { radio_clicked(h); });
            w = b;
            break;
        }
        case BS_AUTOCHECKBOX: {
            rec->k = kind::button;
            auto* b = new QCheckBox(t, parent);
            QObject::connect(b, &QAbstractButton::clicked, b, [h = rec->handle] {
                if (window_record* r = rec_of(h))
                    notify_parent(r, BN_CLICKED);
            });
            w = b;
            break;
        }
        // Button types without a case of their own become push buttons.
        default: {
            rec->k = kind::button;
            auto* b = new QPushButton(t, parent);
            b->setDefault((rec->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            QObject::connect(b, &QAbstractButton::clicked, b, [h = rec->handle] {
                if (window_record* r = rec_of(h))
                    notify_parent(r, BN_CLICKED);
            });
            w = b;
            break;
        }
        }
    } else if (c == "static") {
        rec->k = kind::label;
        auto* l = new static_text(parent);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(static_alignment(rec->style));
        l->setText(t);
        w = l;
    } else {  // scrollbar
        // Taken for any class that is neither "button" nor "static", so the caller must filter the
        // names, in lower case, as CreateDialogParamA does.
        rec->k = kind::scrollbar;
        auto* s = new scroll_bar(rec->handle, (rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        // The range goes first: Qt would limit the value to its previous range.
        s->setRange(rec->sb_min, rec->sb_max);
        s->setValue(rec->sb_pos);
        w = s;
    }
    // The text is kept exactly as given, also for a scroll bar, which shows none. control_text
    // reads it back from here, so set_control_text must update it along with the widget.
    w->setProperty("win32_text", t);
    // Without WS_TABSTOP the control is left out of the Tab order but still takes the focus on a
    // click.
    if (rec->k != kind::groupbox)
        w->setFocusPolicy((rec->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (rec->style & WS_DISABLED)
        w->setEnabled(false);
    rec->top = w;
    return w;
}

std::string control_text(const window_record* rec)
{
    return rec->top ? ustr(rec->top->property("win32_text").toString()) : std::string();
}

void set_control_text(window_record* rec, const std::string& text)
{
    QWidget* w = rec->top;
    if (!w)
        return;
    const QString t = qstr(text);
    w->setProperty("win32_text", t);
    switch (rec->k) {
    case kind::groupbox: static_cast<QGroupBox*>(w)->setTitle(t); break;
    case kind::label: static_cast<QLabel*>(w)->setText(t); break;
    case kind::radio:
    case kind::button: static_cast<QAbstractButton*>(w)->setText(t); break;
    // The remaining kinds have no label to change; their text stays in the property alone.
    default: break;
    }
}

void set_font_on(window_record* rec, HFONT font)
{
    win32_gdi* g = as_gdi(font);
    QWidget* w = rec->top;
    if (!w)
        return;
    if (!g || g->kind != win32_gdi::font) {
        // Null, or a handle that is not a font, takes the control back to its inherited font.
        w->setFont(QFont());
        return;
    }
    w->setFont(g->qfont);
}

LRESULT control_proc(window_record* rec, UINT msg, WPARAM wparam, LPARAM lparam)
{
    QWidget* w = rec->top;
    switch (msg) {
    case BM_GETCHECK:
        // Push buttons have no check state: they read as unchecked, and setting them does nothing.
        if (rec->k == kind::radio || qobject_cast<QCheckBox*>(w))
            return static_cast<QAbstractButton*>(w)->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (rec->k == kind::radio || qobject_cast<QCheckBox*>(w))
            static_cast<QAbstractButton*>(w)->setChecked(wparam == BST_CHECKED);
        return 0;
    // The scroll bar messages go through the public functions, so both ways share the same limits
    // and the same stored position.
    case SBM_SETPOS: return SetScrollPos(rec->handle, SB_CTL, int(wparam), BOOL(lparam));
    case SBM_GETPOS: return GetScrollPos(rec->handle, SB_CTL);
    case SBM_SETRANGE: return SetScrollRange(rec->handle, SB_CTL, int(wparam), int(lparam), FALSE);
    case WM_CLOSE:
        // An edit control is destroyed by WM_CLOSE; the other controls ignore it.
        if (rec->k == kind::edit)
            DestroyWindow(rec->handle);
        return 0;
    default: return default_proc(rec, msg, wparam, lparam);
    }
}

}  // namespace w32

using namespace w32;

HWND CreateDialogParamA(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init_param)
{
    const DIALOG_RESOURCE* t = find_dialog_resource(template_name);
    if (!t)
        return nullptr;
    const DIALOG_RESOURCE tmpl = *t;  // the procedure may replace the resource meanwhile

    auto rec = std::make_unique<window_record>();
    rec->class_name = "#32770";
    rec->k = kind::dialog;
    rec->dlgproc = proc;
    rec->style = tmpl.style;
    // An owner that is no longer a window is dropped, and the dialog becomes a top-level window of
    // its own.
    rec->parent = rec_of(owner) ? owner : nullptr;
    window_record* r = rec.get();
    // an owned dialog is not a child: keep it out of the owner's children
    HWND owner_h = rec->parent;
    // The parent is blank while add_window runs and set again just after it.
    rec->parent = nullptr;
    HWND hwnd = add_window(std::move(rec));
    r->parent = owner_h;

    // CustomizeWindowHint turns off Qt's default decorations, so that the title, close and
    // minimize buttons follow the template's styles.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (tmpl.style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (tmpl.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (tmpl.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    QWidget* owner_w = owner_h ? rec_of(owner_h)->top.data() : nullptr;
    auto* d = new dialog_window(hwnd, owner_w ? owner_w->window() : nullptr, flags);
    r->top = d;
    r->client = d;
    set_window_text(r, tmpl.caption);

    // The font must be settled before any size: the conversions below derive from its base units.
    d->setFont(dialog_qfont(tmpl));
    const QFont font = d->font();  // as the widget resolves it
    const QSize bu = base_units(font);
    // With base units of 6 by 13, four horizontal units make 6 pixels and eight vertical ones 13:
    // a template of 200 by 100 becomes 300 by 163.
    auto px_x = [&](int v) { return mul_div(v, bu.width(), 4); };
    auto px_y = [&](int v) { return mul_div(v, bu.height(), 8); };
    d->setFixedSize(px_x(tmpl.cx), px_y(tmpl.cy));
    place_dialog(d, owner_h, QPoint(px_x(tmpl.x), px_y(tmpl.y)));
    if (!owner_h)
        note_top_level(hwnd);
    if (tmpl.style & DS_SETFONT) {
        r->dialog_font = std::make_unique<win32_gdi>();
        r->dialog_font->kind = win32_gdi::font;
        r->dialog_font->qfont = font;
        std::strncpy(r->dialog_font->logfont.lfFaceName, tmpl.font_name.c_str(), LF_FACESIZE - 1);
        // A negative height means the height of the characters without the internal leading, which
        // is what the pixel size is.
        r->dialog_font->logfont.lfHeight = -QFontInfo(font).pixelSize();
        own_gdi(r->dialog_font.get(), true);
    }

    HWND first_tab = nullptr;
    for (const DIALOG_CONTROL& c : tmpl.controls) {
        const std::string cname = lower(c.class_name);
        // A control of another class is skipped, and the dialog is built without it.
        if (cname != "button" && cname != "static" && cname != "scrollbar" && cname != "edit")
            continue;
        HWND ch = nullptr;
        if (cname == "edit") {
            // Edit controls go through the general window creation, where the menu parameter
            // carries a child's id. The other classes are built directly below.
            ch = CreateWindowExA(0, "edit", c.text.c_str(), c.style | WS_CHILD, px_x(c.x), px_y(c.y), px_x(c.cx),
                                 px_y(c.cy), hwnd, reinterpret_cast<HMENU>(std::intptr_t(c.id)), nullptr, nullptr);
            if (window_record* cr = rec_of(ch); cr && cr->top)
                cr->top->show();
        } else {
            auto crec = std::make_unique<window_record>();
            crec->class_name = cname;
            crec->style = c.style | WS_CHILD | WS_VISIBLE;
            crec->parent = hwnd;
            crec->id = c.id;
            window_record* cr = crec.get();
            // Comes before the widget, which stores the handle that add_window gives.
            ch = add_window(std::move(crec));
            QWidget* w = create_control_widget(cr, d, c.text);
            w->setGeometry(px_x(c.x), px_y(c.y), px_x(c.cx), px_y(c.cy));
            w->show();
        }
        // The first tab stop in template order is the candidate for the initial focus.
        if (window_record* cr = rec_of(ch); cr && !first_tab && (cr->style & WS_TABSTOP))
            first_tab = ch;
    }

    if (r->dialog_font)
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(r->dialog_font.get()), 0);
    // The dialog procedure has run and may have destroyed the dialog. From here on the code uses
    // the handle and the copied template, no longer the record.
    if (!IsWindow(hwnd))
        return nullptr;
    // The controls exist and have their font by now, so the procedure can fill them. A nonzero
    // answer asks for the default focus; zero means that the procedure has set the focus itself.
    const LRESULT focus = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab), init_param);
    if (!IsWindow(hwnd))
        return nullptr;
    if (focus && first_tab)
        SetFocus(first_tab);
    // Shown last, so that the dialog appears with the content the procedure gave it.
    if (tmpl.style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND GetDlgItem(HWND dialog, int id)
{
    window_record* d = rec_of(dialog);
    if (!d)
        return nullptr;
    // Looks at direct children in their order; when ids are repeated, as with static texts, the
    // first one is found.
    for (HWND h : d->children)
        if (window_record* r = rec_of(h); r && r->id == id)
            return h;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    window_record* r = rec_of(hwnd);
    return r ? r->id : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowTextA(h, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h) {
        // A missing control leaves an empty string, not the buffer's previous content.
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return UINT(GetWindowTextA(h, buffer, size));
}

BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id)
{
    window_record* d = rec_of(dialog);
    if (!d)
        return FALSE;
    for (HWND h : d->children) {
        window_record* r = rec_of(h);
        if (!r || r->id < first_id || r->id > last_id)
            continue;
        // Both ends of the id range count, and WS_GROUP plays no part. With a check_id outside the
        // range all its buttons are cleared. Controls that cannot be checked ignore the message.
        SendMessageA(h, BM_SETCHECK, r->id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? UINT(SendMessageA(h, BM_GETCHECK, 0, 0)) : 0u;
}

namespace {
// The thumb length Qt derives from the page step; a fixed, square-ish
// thumb as on a classic scroll bar.
void thumb_size(QScrollBar* s, int range)
{
    const int len = s->orientation() == Qt::Vertical ? s->height() : s->width();
    const int thick = s->orientation() == Qt::Vertical ? s->width() : s->height();
    // What is left of the length once the two square arrow buttons are taken off.
    const int track = len - 2 * thick;
    // Qt makes the thumb track * page / (range + page) long; solving for a length equal to the
    // thickness gives this page. For a bar of 16 by 200 and a range of 100, the track is 168 and
    // the page 1600 / 152 = 10. A track too short for that gets a page of 1.
    s->setPageStep(track > thick && range > 0 ? std::max(1, int((long long)range * thick / (track - thick))) : 1);
}
}  // namespace

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL)
{
    window_record* r = rec_of(hwnd);
    // A reversed range is refused and the old one stays; equal ends are accepted and leave a
    // single position.
    if (!r || bar != SB_CTL || r->k != kind::scrollbar || min_pos > max_pos)
        return FALSE;
    r->sb_min = min_pos;
    r->sb_max = max_pos;
    // The stored position is kept within the new range, as GetScrollPos returns it without
    // checking again.
    r->sb_pos = std::clamp(r->sb_pos, min_pos, max_pos);
    if (auto* s = static_cast<QScrollBar*>(r->top.data())) {
        s->setRange(min_pos, max_pos);
        thumb_size(s, max_pos - min_pos);
        // A thumb being dragged is left to the user; releasing it brings it to the stored
        // position.
        if (!s->isSliderDown())
            s->setValue(r->sb_pos);
    }
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min_pos, int* max_pos)
{
    window_record* r = rec_of(hwnd);
    if (!r || bar != SB_CTL || r->k != kind::scrollbar)
        return FALSE;
    if (min_pos)
        *min_pos = r->sb_min;
    if (max_pos)
        *max_pos = r->sb_max;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL)
{
    window_record* r = rec_of(hwnd);
    if (!r || bar != SB_CTL || r->k != kind::scrollbar)
        return 0;
    const int previous = r->sb_pos;
    // The position is stored even during a drag or without a widget; only the moving of the thumb
    // waits. The result is the previous position, and 0 also when the handle is no scroll bar.
    r->sb_pos = std::clamp(pos, r->sb_min, r->sb_max);
    if (auto* s = static_cast<QScrollBar*>(r->top.data()); s && !s->isSliderDown())
        s->setValue(r->sb_pos);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar)
{
    window_record* r = rec_of(hwnd);
    if (!r || bar != SB_CTL || r->k != kind::scrollbar)
        return 0;
    // The program's position, which during a drag may differ from where the thumb is.
    return r->sb_pos;
}

// Returns the font the control paints with, condensed where the text needed it. For a control
// without fitting of its own this is the widget's font, and for an unknown handle the default one.
QFont win32_text_font(HWND control)
{
    window_record* r = rec_of(control);
    QWidget* w = r ? r->top.data() : nullptr;
    if (auto* b = dynamic_cast<radio_button*>(w))
        return b->text_font();
    if (auto* g = dynamic_cast<group_box*>(w))
        return g->text_font();
    if (auto* l = dynamic_cast<static_text*>(w))
        return l->text_font();
    return w ? w->font() : QFont();
}

// Goes with win32_text_font: the same text_rect functions serve the painting, so the result is
// where the text is laid out, in the control's own coordinates. Other controls give their whole
// area.
QRect win32_text_rect(HWND control)
{
    window_record* r = rec_of(control);
    QWidget* w = r ? r->top.data() : nullptr;
    if (auto* b = dynamic_cast<radio_button*>(w))
        return b->text_rect();
    if (auto* g = dynamic_cast<group_box*>(w))
        return g->text_rect();
    if (auto* l = dynamic_cast<static_text*>(w))
        return l->text_rect();
    return w ? w->rect() : QRect();
}

int win32_group_frame_top(HWND control)
{
    window_record* r = rec_of(control);
    auto* g = r ? dynamic_cast<group_box*>(r->top.data()) : nullptr;
    // -1 cannot be a real line position, so it marks a handle that is not a group box.
    return g ? g->frame_top() : -1;
}
