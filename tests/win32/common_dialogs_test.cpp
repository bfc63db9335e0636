// The message box and the common open and save dialogs.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "../support/modal.h"
#include "fixture.h"

namespace {

using CommonDialogs = win32_fixture;

// The match is on the exact caption, read as UTF-8. A null result means the box has no such
// button, which the message box test uses to find out which captions are present.
QAbstractButton* button(QMessageBox* box, const char* text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

TEST_F(CommonDialogs, MessageBoxShowsFrenchButtonsAndReturnsTheChoice)
{
    HWND h = make_window();
    ShowWindow(h, SW_SHOW);
    struct row {
        UINT type;
        std::vector<const char*> buttons;
        const char* press;  // nullptr: Escape
        int result;
        QMessageBox::Icon icon;
    };
    // The two rows without a button to press show what Escape returns: IDOK when OK is the sole
    // button, IDCANCEL when the box has a cancel button.
    const row rows[] = {
        {MB_OK | MB_ICONERROR, {"OK"}, "OK", IDOK, QMessageBox::Critical},
        {MB_OK, {"OK"}, nullptr, IDOK, QMessageBox::NoIcon},
        {MB_OKCANCEL | MB_ICONWARNING, {"OK", "Annuler"}, "Annuler", IDCANCEL, QMessageBox::Warning},
        {MB_YESNO | MB_ICONQUESTION, {"Oui", "Non"}, "Non", IDNO, QMessageBox::Question},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, {"Oui", "Non", "Annuler"}, "Oui", IDYES, QMessageBox::Information},
        {MB_YESNOCANCEL, {"Oui", "Non", "Annuler"}, nullptr, IDCANCEL, QMessageBox::NoIcon},
    };
    for (const row& r : rows) {
        // MessageBoxA does not return until the box is closed, and the box is gone by then. The
        // handler therefore copies what it sees into these locals while the box is open, and the
        // checks come after the call.
        QString title, text;
        QStringList shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool owned = false;
        // The handler has to be registered before the call that opens the box, since nothing after
        // that call runs until the box is answered.
        on_next_modal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // The owner passed as a window handle must end up as the Qt parent of the box.
            owned = box->parentWidget() == qt_window(h);
            for (const char* b : r.buttons)
                if (button(box, b))
                    shown << QString::fromUtf8(b);
            if (r.press)
                button(box, r.press)->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(MessageBoxA(h, "Le fichier est illisible.", "Ouvrir", r.type), r.result) << r.type;
        EXPECT_EQ(title, "Ouvrir");
        EXPECT_EQ(text, "Le fichier est illisible.");
        EXPECT_EQ(icon, r.icon);
        EXPECT_EQ(shown.size(), qsizetype(r.buttons.size()));
        EXPECT_TRUE(owned);
    }
}

// Presses the dialog's button with that text, as the user would. Without
// such a button (or with it disabled) the test fails and the dialog is
// rejected: left open, its modal loop would wait for ever.
void press(QWidget* dialog, const char* text)
{
    // Remembers that the caption was there but disabled, so the failure message can tell this from
    // a missing button.
    bool found = false;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(text) && b->isVisible()) {
            if (b->isEnabled()) {
                b->click();
                // Leaves at once after the click, which may already have closed the dialog; going
                // on would reach the failure below.
                return;
            }
            found = true;
        }
    ADD_FAILURE() << (found ? "disabled button " : "no button ") << text;
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}

// The modal file dialog as the user sees it, and what is done in it.
struct file_dialog_view {
    QString title;
    QStringList filters;
    QString selected_filter;
    QString folder;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

// The view is captured by reference and must outlive the modal call, while the action is copied
// and may be a temporary.
void answer_file_dialog(file_dialog_view& view, std::function<void(QFileDialog*)> act)
{
    on_next_modal<QFileDialog>([&view, act](QFileDialog* d) {
        // The state is read before the action runs, because the action may choose another filter
        // or close the dialog.
        view.title = d->windowTitle();
        view.filters = d->nameFilters();
        view.selected_filter = d->selectedNameFilter();
        view.folder = d->directory().absolutePath();
        view.mode = d->acceptMode();
        act(d);
    });
}

// Label and pattern alternate, each ended by a null character. The list ends at an empty string:
// the written \0 closes the last pattern and the null the compiler appends to the literal supplies
// the second one.
constexpr char filter[] = "Documents Orvanel\0*.json\0Image SVG\0*.svg\0Tous les fichiers (*.*)\0*.*\0";

// Holds the request together with the buffers it points to. The pointers refer to members of the
// same object, so a copied or moved request would still point into the old one.
struct file_request {
    OPENFILENAMEA ofn{};
    char path[512] = {};
    char title[64] = {};
    std::string folder;
    file_request(HWND owner, std::string initial_folder, const char* initial, DWORD index)
        : folder(std::move(initial_folder))
    {
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter;
        // The filter index counts from 1, so 1 stands for the JSON pair.
        ofn.nFilterIndex = index;
        // The copy is unchecked: the initial name must fit in 511 characters plus the terminator.
        std::strcpy(path, initial);
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = folder.c_str();
        // The default extension is given without its dot.
        ofn.lpstrDefExt = "json";
    }
};

TEST_F(CommonDialogs, OpenDialogReturnsTheChosenFileAndItsParts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // The temporary QFile creates an empty file and closes it when it is destroyed at the end of
    // the statement. The file has to be there because the request sets OFN_FILEMUSTEXIST.
    QFile(dir.filePath("courbe.json")).open(QIODevice::WriteOnly);
    HWND h = make_window();
    ShowWindow(h, SW_SHOW);

    file_request r(h, folder, "", 1);
    r.ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    file_dialog_view view;
    answer_file_dialog(view, [](QFileDialog* d) {
        type_file_name(d, "courbe.json");
        press(d, "Ouvrir");
    });
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(view.title, "Ouvrir");
    EXPECT_EQ(view.mode, QFileDialog::AcceptOpen);
    // The pattern is appended to a label in parentheses, except for the last label, which already
    // carries it and must not show it twice.
    EXPECT_EQ(view.filters,
              (QStringList{"Documents Orvanel (*.json)", "Image SVG (*.svg)", "Tous les fichiers (*.*)"}));
    EXPECT_EQ(view.selected_filter, "Documents Orvanel (*.json)");
    EXPECT_EQ(view.folder, QDir(dir.path()).absolutePath());
    const std::string path = r.path;
    EXPECT_EQ(path, QDir(dir.path()).absoluteFilePath("courbe.json").toStdString());
    // Both offsets are indexes into the full path. The extension offset points past the dot, so
    // for "courbe.json" it lies 7 characters after the file name offset.
    EXPECT_EQ(path.substr(r.ofn.nFileOffset), "courbe.json");
    EXPECT_EQ(path.substr(r.ofn.nFileExtension), "json");
    EXPECT_STREQ(r.title, "courbe.json");
    EXPECT_EQ(r.ofn.nFilterIndex, 1u);

    // cancelled: FALSE and no error
    answer_file_dialog(view, [](QFileDialog* d) { press(d, "Annuler"); });
    // Cancelling and failing both return FALSE; the extended error, zero here, is what tells them
    // apart.
    EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommonDialogs, SaveDialogAddsTheExtensionOfTheChosenTypeAndAsksBeforeReplacing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    QFile(dir.filePath("existe.json")).open(QIODevice::WriteOnly);
    HWND h = make_window();
    ShowWindow(h, SW_SHOW);

    struct row {
        const char* typed;
        DWORD index;  // filter chosen in the dialog
        const char* saved;
    };
    // The chosen filter decides the extension: "courbe" with filter 2 becomes "courbe.svg". Filter
    // 3 has the pattern *.*, which names no extension, so the default "json" is used. A typed
    // extension is kept even when it differs from the filter, as with "courbe.txt".
    for (const row& w : {row{"courbe", 2, "courbe.svg"}, row{"courbe", 1, "courbe.json"},
                         row{"courbe", 3, "courbe.json"}, row{"courbe.txt", 1, "courbe.txt"}}) {
        file_request r(h, folder, "", 1);
        r.ofn.Flags = OFN_OVERWRITEPROMPT;
        file_dialog_view view;
        answer_file_dialog(view, [&](QFileDialog* d) {
            // Filter indexes start at 1 and the Qt list at 0. The request opens with filter 1, so
            // the index checked after the call shows that the user's choice was written back.
            d->selectNameFilter(d->nameFilters()[int(w.index - 1)]);
            type_file_name(d, w.typed);
            press(d, "Enregistrer");
        });
        ASSERT_TRUE(GetSaveFileNameA(&r.ofn)) << w.typed;
        EXPECT_EQ(view.title, "Enregistrer sous");
        EXPECT_EQ(view.mode, QFileDialog::AcceptSave);
        EXPECT_EQ(std::string(r.title), w.saved);
        EXPECT_EQ(r.ofn.nFilterIndex, w.index);
    }

    // an existing file: "Non" goes back to the dialog, "Oui" replaces
    file_request r(h, folder, "existe.json", 1);
    r.ofn.Flags = OFN_OVERWRITEPROMPT;
    QStringList questions;
    int dialogs = 0;
    file_dialog_view view;
    // A std::function, so that the action can refer to itself and answer the dialog again after a
    // refusal. The sequence is dialog, question, "Non", dialog, question, "Oui", which gives the
    // two dialogs and two questions counted below.
    std::function<void(QFileDialog*)> choose = [&](QFileDialog* d) {
        ++dialogs;
        type_file_name(d, "existe.json");
        // The question appears while the save button is being pressed, so its handler must be in
        // place before that press.
        on_next_modal<QMessageBox>([&](QMessageBox* box) {
            questions << box->text();
            // The answer to the second dialog is prepared before "Non" is clicked, because the
            // dialog comes back as a result of that click.
            if (questions.size() == 1)
                answer_file_dialog(view, choose);
            button(box, questions.size() == 1 ? "Non" : "Oui")->click();
        });
        press(d, "Enregistrer");
    };
    answer_file_dialog(view, choose);
    ASSERT_TRUE(GetSaveFileNameA(&r.ofn));
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QString::fromUtf8("« existe.json » existe déjà.\nVoulez-vous le remplacer ?"));
    EXPECT_STREQ(r.title, "existe.json");
}

TEST_F(CommonDialogs, FileDialogErrorsAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HWND h = make_window();
    file_request r(h, dir.path().toStdString(), "", 1);
    // Eight bytes cannot hold even the 26 characters of the file name, let alone its folder.
    char small[8] = {};
    r.ofn.lpstrFile = small;
    r.ofn.nMaxFile = sizeof small;
    file_dialog_view view;
    answer_file_dialog(view, [](QFileDialog* d) {
        type_file_name(d, "un-nom-bien-trop-long.json");
        press(d, "Enregistrer");
    });
    EXPECT_FALSE(GetSaveFileNameA(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD need = 0;
    // On this error the first two bytes of the buffer hold the size needed, terminator included,
    // so a path of 40 characters reports 41. They are copied out because a char array need not be
    // aligned for a WORD.
    std::memcpy(&need, small, sizeof need);
    const std::string full = QDir(dir.path()).absoluteFilePath("un-nom-bien-trop-long.json").toStdString();
    EXPECT_EQ(need, full.size() + 1);

    // Without a path buffer the call fails with an initialisation error. No answer is registered
    // for a dialog here, so none is expected to open.
    r.ofn.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

}  // namespace
