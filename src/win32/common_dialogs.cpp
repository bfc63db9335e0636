// The message box and the common open and save dialogs, on Qt's own
// dialogs, with French texts.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "win32/internal.h"

namespace w32 {
namespace {

// Goes from the record's widget to the window around it, so a control's handle can serve as owner
// as well. An unknown handle gives null, a dialog without owner.
QWidget* owner_widget(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top)
        return nullptr;
    return rec->top->window();
}

// "Description\0*.a;*.b\0...\0\0" as Qt name filters "Description (*.a *.b)";
// a description that shows its patterns already is kept as it is.
QStringList name_filters(LPCSTR filter)
{
    QStringList out;
    if (!filter)
        return out;
    // Each turn takes two strings, a description and its patterns. The empty string at the end
    // stops the walk, and so does a description with no patterns after it.
    for (const char* p = filter; *p;) {
        const std::string description = p;
        p += description.size() + 1;
        if (!*p)
            break;
        std::string patterns = p;
        p += patterns.size() + 1;
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        // With the patterns "*.json", "Documents (*.json)" already ends in "(*.json)" and is kept,
        // while "Documents" gets it appended. The comparison is made after the semicolons have
        // become spaces.
        const std::string shown = "(" + patterns + ")";
        const bool has_patterns = description.size() >= shown.size() &&
                                  description.compare(description.size() - shown.size(), shown.size(), shown) == 0;
        out << qstr(has_patterns ? description : description + " " + shown);
    }
    return out;
}

// The extension of the first concrete pattern of a filter, "json" for
// "Documents (*.json)", empty for "*.*".
QString filter_extension(const QString& filter)
{
    // The last parenthesis is the one that opens the patterns, so a description may hold others.
    // "Textes (*.txt *.md)" gives "*.txt" as first pattern, then "txt".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    const QString first = filter.mid(open + 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString ext = first.mid(2);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ? QString() : ext;
}

// Runs the dialog until a name is accepted or the user cancels, then fills the structure as the
// platform does. The loop repeats in one case, a refused overwrite; the other ways out return.
BOOL run_file_dialog(OPENFILENAMEA* ofn, bool save)
{
    // Cleared first, so that after FALSE the caller can tell a cancel, which leaves 0, from an
    // error.
    layer().dialog_error = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        layer().dialog_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    QWidget* owner = owner_widget(ofn->hwndOwner);
    const QStringList filters = name_filters(ofn->lpstrFilter);
    const QString title = ofn->lpstrTitle ? qstr(ofn->lpstrTitle)
                                          : QString::fromUtf8(save ? "Enregistrer sous" : "Ouvrir");
    // the initial name may hold a folder
    const QString initial = qstr(std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)));
    QString folder = ofn->lpstrInitialDir ? qstr(ofn->lpstrInitialDir) : QString();
    for (;;) {
        QFileDialog d(owner, title);
        d.setOption(QFileDialog::DontUseNativeDialog);
        // The overwrite question is asked below, once the extension has been added: "plan" may
        // become "plan.json", and that is the file whose existence matters.
        d.setOption(QFileDialog::DontConfirmOverwrite);
        d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        d.setLabelText(QFileDialog::LookIn, QString::fromUtf8("Regarder dans :"));
        d.setLabelText(QFileDialog::FileName, QString::fromUtf8("Nom du fichier :"));
        d.setLabelText(QFileDialog::FileType, QString::fromUtf8("Type de fichier :"));
        d.setLabelText(QFileDialog::Accept, QString::fromUtf8(save ? "Enregistrer" : "Ouvrir"));
        d.setLabelText(QFileDialog::Reject, QString::fromUtf8("Annuler"));
        if (!filters.isEmpty()) {
            d.setNameFilters(filters);
            const DWORD index = ofn->nFilterIndex;
            // nFilterIndex counts from 1; with 0 or an index past the end the dialog keeps its own
            // choice of filter.
            if (index >= 1 && index <= DWORD(filters.size()))
                d.selectNameFilter(filters[int(index - 1)]);
        }
        if (!folder.isEmpty())
            d.setDirectory(folder);
        if (!initial.isEmpty()) {
            const QFileInfo fi(initial);
            // A folder in the initial name applies only when no other folder is set:
            // lpstrInitialDir comes before it, and so does the folder kept from a refused
            // overwrite.
            if (initial.contains(QLatin1Char('/')) || initial.contains(QLatin1Char('\\'))) {
                if (folder.isEmpty())
                    d.setDirectory(fi.absolutePath());
                d.selectFile(fi.fileName());
            } else {
                d.selectFile(initial);
            }
        }
        int result = 0;
        {
            // The block ends this wait as soon as the dialog returns, before a question below
            // opens a wait of its own.
            message_wait modal(false);
            result = d.exec();
        }
        if (result != QDialog::Accepted || d.selectedFiles().isEmpty())
            return FALSE;
        QString path = d.selectedFiles().first();
        const QString chosen_filter = d.selectedNameFilter();
        const int filter_index = int(filters.indexOf(chosen_filter));
        // A name typed without extension takes that of the chosen filter, and lpstrDefExt when the
        // filter has no concrete one, as with "*.*". A name that has an extension is left alone.
        if (save && ofn->lpstrDefExt && QFileInfo(path).suffix().isEmpty()) {
            QString ext = filter_extension(chosen_filter);
            if (ext.isEmpty())
                ext = qstr(ofn->lpstrDefExt);
            if (!ext.isEmpty())
                path += QLatin1Char('.') + ext;
        }
        if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && QFileInfo::exists(path)) {
            const std::string question = "« " + ustr(QFileInfo(path).fileName()) +
                                         " » existe déjà.\nVoulez-vous le remplacer ?";
            const std::string caption = ustr(title);
            if (MessageBoxA(ofn->hwndOwner, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) {
                // The next dialog opens in the folder the user had reached, not in the initial
                // one.
                folder = QFileInfo(path).absolutePath();
                continue;  // back to the dialog, as the platform does
            }
        }
        const std::string p = ustr(path);
        // The terminating null counts: a path of 259 bytes just fits a buffer of 260.
        if (p.size() + 1 > ofn->nMaxFile) {
            // the size needed, in the first two bytes of the buffer
            if (ofn->nMaxFile >= 2) {
                // Capped because the size is reported in 16 bits. It is copied bytewise, as a char
                // buffer need not be aligned for a WORD.
                const WORD need = WORD(std::min<std::size_t>(p.size() + 1, 0xFFFF));
                std::memcpy(ofn->lpstrFile, &need, sizeof need);
            }
            layer().dialog_error = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::memcpy(ofn->lpstrFile, p.c_str(), p.size() + 1);
        const std::size_t slash = p.find_last_of("/\\");
        const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = p.find_last_of('.');
        // Both are offsets into the full path. For "/home/u/plan.json" the name starts at 8 and
        // the extension at 13. A dot in a folder name does not count, and without an extension the
        // offset is that of the terminating null.
        ofn->nFileOffset = WORD(name_at);
        ofn->nFileExtension = WORD(dot != std::string::npos && dot >= name_at ? dot + 1 : p.size());
        // Written back counting from 1, so the caller learns which filter was chosen; left as it
        // was when the filter is not in the list.
        if (filter_index >= 0)
            ofn->nFilterIndex = DWORD(filter_index + 1);
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
            const std::string name = p.substr(name_at);
            // One byte is kept for the null: a longer name is cut to fit rather than reported as
            // an error.
            const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, name.data(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
        return TRUE;
    }
}

}  // namespace
}  // namespace w32

using namespace w32;

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type)
{
    QMessageBox box(owner_widget(hwnd));
    box.setWindowTitle(caption ? qstr(caption) : QString::fromUtf8("Erreur"));
    box.setText(qstr(text ? text : ""));
    // The type packs independent fields: this digit picks the icon, the lowest one the set of
    // buttons. An unlisted icon value shows none, and an unlisted set gives a lone OK.
    switch (type & 0xF0u) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct choice {
        const char* text;
        int id;
        QMessageBox::ButtonRole role;
    };
    // The order matters below: the first choice becomes the default button, and Annuler, where
    // present, must be last to become the escape button.
    std::vector<choice> choices;
    switch (type & 0x0Fu) {
    case MB_OKCANCEL:
        choices = {{"OK", IDOK, QMessageBox::AcceptRole}, {"Annuler", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNOCANCEL:
        choices = {{"Oui", IDYES, QMessageBox::YesRole},
                   {"Non", IDNO, QMessageBox::NoRole},
                   {"Annuler", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNO: choices = {{"Oui", IDYES, QMessageBox::YesRole}, {"Non", IDNO, QMessageBox::NoRole}}; break;
    default: choices = {{"OK", IDOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const choice& c : choices)
        buttons.emplace_back(box.addButton(QString::fromUtf8(c.text), c.role), c.id);
    box.setDefaultButton(buttons.front().first);
    // Escape closes a box that has a way out: Cancel, or its only button
    const bool has_cancel = std::any_of(choices.begin(), choices.end(),
                                        [](const choice& c) { return c.id == IDCANCEL; });
    if (has_cancel)
        box.setEscapeButton(buttons.back().first);
    else if (choices.size() == 1)
        box.setEscapeButton(buttons.front().first);
    {
        message_wait modal(false);  // the box's own loop gives keys to its widgets
        box.exec();
    }
    for (const auto& [b, id] : buttons)
        if (box.clickedButton() == b)
            return id;
    // Reached when the box closed without a button of the list: a box with Annuler then counts as
    // cancelled.
    return has_cancel ? IDCANCEL : buttons.front().second;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn)
{
    return run_file_dialog(ofn, false);
}
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn)
{
    return run_file_dialog(ofn, true);
}
DWORD CommDlgExtendedError()
{
    // Holds the outcome of the latest file dialog; message boxes do not touch it.
    return layer().dialog_error;
}
