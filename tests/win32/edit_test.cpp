// Single-line edit controls, modal dialogs and double clicks.
#include <QLineEdit>
#include <QTest>

#include "fixture.h"
#include "support/modal.h"

namespace {

// Drives dialogs made from templates, and the edit controls in them, through Win32 calls and
// through synthetic Qt input, then checks the messages that reached the dialog procedure and the
// text that the calls read back. edit_dlg_proc logs a message in d_log before it consults d_hook,
// and changes() and commands() split the logged WM_COMMAND messages by their notification code.
// Creating a dialog logs messages too, so a test that counts from a certain point clears d_log
// there. The double-click test uses plain windows instead and reads g_log, which the shared window
// procedure fills.
std::vector<logged> d_log;
// An empty optional means that the hook leaves the message alone, and edit_dlg_proc then returns
// 0. A contained value, even 0, is returned as it is.
std::function<std::optional<INT_PTR>(HWND, UINT, WPARAM, LPARAM)> d_hook;

// Logs before calling the hook, so a message is on record even when the hook ends the dialog.
// Returning 0 tells the dialog manager that the message was not handled, which leaves default
// processing to it; the close-box test depends on that.
INT_PTR edit_dlg_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    d_log.push_back({hwnd, msg, wparam, lparam});
    if (d_hook)
        if (std::optional<INT_PTR> r = d_hook(hwnd, msg, wparam, lparam))
            return *r;
    return 0;
}

// These ids stay apart from IDOK (1) and IDCANCEL (2), because commands() identifies a sender by
// its id alone.
constexpr int ID_X = 200;
constexpr int ID_Y = 201;
constexpr int ID_MEMO = 202;

// Returned by value, so a test can alter its own copy before registering it. The order of the
// controls matters for that: the disabled-field test reaches the ID_Y field as controls[2].
DIALOG_RESOURCE edit_template()
{
    DIALOG_RESOURCE t;
    t.caption = "Point";
    t.font_name = "MS Sans Serif";
    t.cx = 120;
    t.cy = 80;
    t.style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        {"static", "x", IDC_STATIC, 5, 7, 20, 8, SS_LEFT},
        {"edit", "12.5", ID_X, 30, 5, 60, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"edit", "", ID_Y, 30, 20, 60, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"edit", "a\r\nb", ID_MEMO, 30, 35, 60, 20, ES_MULTILINE},
        {"button", "OK", IDOK, 10, 60, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"button", "Annuler", IDCANCEL, 60, 60, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    };
    return t;
}

// Returns copies in order of arrival. In a WM_COMMAND the high word of wparam is the notification
// code and the low word the control id, while lparam holds the control's window.
std::vector<logged> changes()
{
    std::vector<logged> out;
    for (const logged& l : d_log)
        if (l.msg == WM_COMMAND && HIWORD(l.wparam) == EN_CHANGE)
            out.push_back(l);
    return out;
}

// Keeps the ids only. Every code except EN_CHANGE passes, so a notification of another kind would
// show up here as the id of its control.
std::vector<WORD> commands()
{
    std::vector<WORD> out;
    for (const logged& l : d_log)
        if (l.msg == WM_COMMAND && HIWORD(l.wparam) != EN_CHANGE)
            out.push_back(LOWORD(l.wparam));
    return out;
}

// The buffer holds 63 characters and the NUL, so a longer text would come back cut.
std::string dlg_text(HWND d, int id)
{
    char buf[64];
    GetDlgItemTextA(d, id, buf, sizeof buf);
    return buf;
}

class Edit : public win32_fixture {
protected:
    // Registering after the base class has reset the layer keeps resource 300 in place whatever
    // the reset discards.
    void SetUp() override
    {
        win32_fixture::SetUp();
        d_log.clear();
        d_hook = nullptr;
        RegisterDialogResource(300, edit_template());
    }
    // The base reset comes first, so messages it may cause still land in d_log and are cleared
    // with the rest before the next test.
    void TearDown() override
    {
        win32_fixture::TearDown();
        d_log.clear();
        d_hook = nullptr;
    }
    // Makes a modeless dialog: the call returns without running a loop, and the test drives the
    // window itself.
    static HWND make_dialog()
    {
        return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(300), nullptr, edit_dlg_proc, 0);
    }
};

TEST_F(Edit, ALineEditNotifiesChangesByTheUserAndTheProgramNotItsCreation)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(changes().empty()) << "the template's text is no change";
    EXPECT_EQ(dlg_text(d, ID_X), "12.5");
    HWND x = GetDlgItem(d, ID_X);
    auto* line = qobject_cast<QLineEdit*>(qt_widget(x));
    ASSERT_NE(line, nullptr) << "a single-line edit is a text field";

    SetDlgItemTextA(d, ID_X, "-3,75");
    // The log still holds the messages of the creation, so a count of one also shows that the
    // creation added none.
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(LOWORD(changes()[0].wparam), ID_X);
    EXPECT_EQ(reinterpret_cast<HWND>(changes()[0].lparam), x);
    EXPECT_EQ(dlg_text(d, ID_X), "-3,75");
    char buf[64];
    // "-3,75" has five characters; both calls leave the terminating NUL out of the count.
    EXPECT_EQ(GetWindowTextA(x, buf, sizeof buf), 5);
    EXPECT_EQ(GetWindowTextLengthA(x), 5);
    // a line keeps the first line of a text
    SetWindowTextA(x, "1\r\n2");
    EXPECT_EQ(dlg_text(d, ID_X), "1");

    d_log.clear();
    // Typing continues after the "1" that is left from the cut text, so the keys give "17" and
    // then "17e".
    QTest::keyClicks(line, "7e");
    EXPECT_EQ(changes().size(), 2u) << "one per key";
    EXPECT_EQ(dlg_text(d, ID_X), "17e");
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(dlg_text(d, ID_X), "17");
    // The two typed keys and the Backspace: the log was not cleared between them.
    EXPECT_EQ(changes().size(), 3u);
    // a buffer too small gets the start of the text, ended
    char small[2];
    // There is room for one character and the NUL, so "17" comes back as "1" and the result counts
    // that one character.
    EXPECT_EQ(GetDlgItemTextA(d, ID_X, small, sizeof small), 1u);
    EXPECT_STREQ(small, "1");

    // the multi-line edit keeps its lines and notifies nothing
    d_log.clear();
    EXPECT_EQ(dlg_text(d, ID_MEMO), "a\r\nb");
    SetDlgItemTextA(d, ID_MEMO, "c");
    EXPECT_TRUE(changes().empty());
}

// EnableWindow greys a field, which then takes no key, and gives it back;
// it answers whether the window was disabled before, as IsWindowEnabled
// tells now. A template's WS_DISABLED starts it disabled.
TEST_F(Edit, ADisabledFieldIsGreyedAndTakesNoKeys)
{
    HWND d = make_dialog();
    HWND x = GetDlgItem(d, ID_X);
    auto* line = qobject_cast<QLineEdit*>(qt_widget(x));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(IsWindowEnabled(x));
    EXPECT_FALSE(EnableWindow(x, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(x));
    EXPECT_FALSE(line->isEnabled());
    EXPECT_TRUE(EnableWindow(x, FALSE)) << "it was disabled";
    d_log.clear();
    QTest::keyClicks(line, "9");
    EXPECT_EQ(dlg_text(d, ID_X), "12.5");
    EXPECT_TRUE(changes().empty());
    EXPECT_TRUE(EnableWindow(x, TRUE));
    EXPECT_TRUE(IsWindowEnabled(x));
    QTest::keyClicks(line, "9");
    EXPECT_EQ(dlg_text(d, ID_X), "12.59");
    EXPECT_FALSE(IsWindowEnabled(nullptr));

    DIALOG_RESOURCE t = edit_template();
    // controls[2] is the ID_Y field. The altered copy gets a number of its own, 301, so resource
    // 300 keeps its enabled field.
    t.controls[2].style |= WS_DISABLED;
    RegisterDialogResource(301, t);
    HWND d2 = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(301), nullptr, edit_dlg_proc, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d2, ID_Y)));
    EXPECT_FALSE(qt_widget(GetDlgItem(d2, ID_Y))->isEnabled());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d2, ID_X)));
}

// Escape reaching the message loop for any control of a dialog is its
// cancel, once: IsDialogMessageA takes it; other keys are dispatched.
TEST_F(Edit, EscapeThroughTheMessageLoopIsTheDialogsCancel)
{
    HWND d = make_dialog();
    // A text field and a button, so the cancel is shown not to depend on the kind of control.
    for (int id : {ID_X, IDOK}) {
        d_log.clear();
        // The message is built by hand and names the control, not the dialog, as a message loop
        // would deliver it.
        MSG escape{GetDlgItem(d, id), WM_KEYDOWN, WPARAM(VK_ESCAPE), 0, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageA(d, &escape));
        EXPECT_EQ(commands(), (std::vector<WORD>{IDCANCEL})) << id;
    }
    d_log.clear();
    MSG other{GetDlgItem(d, IDOK), WM_KEYDOWN, WPARAM(VK_RETURN), 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(d, &other));
    // IsDialogMessageA returns TRUE for both keys, so its result cannot tell a cancel from a
    // dispatched key; the empty command list does.
    EXPECT_TRUE(commands().empty());
}

TEST_F(Edit, EnterAndEscapeInALineAreTheDialogsOkAndCancel)
{
    HWND d = make_dialog();
    auto* line = qobject_cast<QLineEdit*>(qt_widget(GetDlgItem(d, ID_Y)));
    ASSERT_NE(line, nullptr);
    QTest::keyClick(line, Qt::Key_Return);
    // Qt has Key_Return for the main key and Key_Enter for the keypad; both have to give IDOK.
    QTest::keyClick(line, Qt::Key_Enter);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(commands(), (std::vector<WORD>{IDOK, IDOK, IDCANCEL}));
    EXPECT_EQ(dlg_text(d, ID_Y), "") << "the keys typed nothing";
}

TEST_F(Edit, AModalDialogRunsUntilEndDialogAndReturnsItsResult)
{
    // The procedure ends the dialog with the typed number on OK.
    d_hook = [](HWND d, UINT msg, WPARAM w, LPARAM) -> std::optional<INT_PTR> {
        if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
            // OK turns the text of ID_Y into the result. std::stoi throws on a text without a
            // number, so the field must be filled before OK is pressed. Cancel gives -2, which
            // differs from the -1 of a dialog that could not be made.
            EndDialog(d, LOWORD(w) == IDOK ? std::stoi(dlg_text(d, ID_Y)) : -2);
            return TRUE;
        }
        return std::nullopt;
    };
    HWND owner = make_window();
    HWND seen = nullptr;
    bool blocked = false;
    // DialogBoxParamA does not return before the dialog ends, so the actions have to be registered
    // ahead of the call. The captured locals outlive the call and carry the findings out of it.
    on_next_modal<QWidget>([&](QWidget* w) {
        seen = hwnd_of(w);
        // Either sign of modality is enough: a disabled owner, or Qt naming the dialog as its
        // active modal widget.
        blocked = !qt_window(owner)->isEnabled() || QApplication::activeModalWidget() == w;
        auto* line = qobject_cast<QLineEdit*>(qt_widget(GetDlgItem(seen, ID_Y)));
        QTest::keyClicks(line, "42");
        QTest::keyClick(line, Qt::Key_Return);
    });
    const INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(300), owner, edit_dlg_proc, 7);
    EXPECT_EQ(r, 42);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(IsWindow(seen)) << "destroyed before it returns";
    ASSERT_FALSE(d_log.empty());
    // The template has DS_SETFONT and a font name, so the font message comes ahead of
    // WM_INITDIALOG.
    EXPECT_EQ(d_log.front().msg, WM_SETFONT);

    // Cancel by the close box: default processing sends IDCANCEL.
    on_next_modal<QWidget>([](QWidget* w) { SendMessageA(hwnd_of(w), WM_CLOSE, 0, 0); });
    // The hook set above is still in place and turns the IDCANCEL into -2.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(300), owner, edit_dlg_proc, 0), -2);

    // Ended during its initialisation: never shown, no loop.
    d_hook = [](HWND d, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
        // The hook returns no value, so the procedure answers 0 and the result 5 can come from
        // EndDialog alone. No on_next_modal action is registered for this call, so nothing else
        // would end the dialog if it did start its loop.
        if (msg == WM_INITDIALOG)
            EndDialog(d, 5);
        return std::nullopt;
    };
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(300), owner, edit_dlg_proc, 0), 5);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), owner, edit_dlg_proc, 0), -1);
}

TEST_F(Edit, AQuitDuringAModalDialogEndsItAndIsPostedAgain)
{
    on_next_modal<QWidget>([](QWidget*) { PostQuitMessage(3); });
    // The quit ends the dialog with 0, without a call of EndDialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(300), nullptr, edit_dlg_proc, 0), 0);
    MSG m{};
    // GetMessageA returns FALSE for WM_QUIT, so a program's own loop would end here too, with the
    // code 3.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

// Qt reports a double click as press, release, double click, release.
std::vector<UINT> double_click(HWND hwnd)
{
    ShowWindow(hwnd, SW_SHOW);
    QWidget* w = qt_widget(hwnd);
    const QPoint p(20, 30);
    // Cleared after ShowWindow, so the messages of showing the window are left out.
    g_log.clear();
    send_mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On a release, button names the one that changed while buttons gives the state afterwards,
    // which is empty.
    send_mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    send_mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    send_mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    std::vector<UINT> out;
    // The range covers three consecutive messages: left button down, up and double click.
    for (const logged& l : g_log)
        if (l.msg >= WM_LBUTTONDOWN && l.msg <= WM_LBUTTONDBLCLK) {
            out.push_back(l.msg);
            // lparam packs the client position, x in the low word and y in the high word, so (20,
            // 30) gives 20 and 30.
            EXPECT_EQ(LOWORD(std::uintptr_t(l.lparam)), 20);
            EXPECT_EQ(HIWORD(std::uintptr_t(l.lparam)), 30);
        }
    return out;
}

TEST_F(Edit, ADoubleClickIsAMessageOnlyForAClassThatAsksForIt)
{
    HWND with = make_window(CS_DBLCLKS | CS_HREDRAW, nullptr, "DblWnd");
    EXPECT_EQ(double_click(with), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    // A class name of its own is needed, because "DblWnd" is still registered with CS_DBLCLKS. The
    // same four Qt events now give a second WM_LBUTTONDOWN.
    HWND without = make_window(CS_HREDRAW, nullptr, "PlainWnd");
    EXPECT_EQ(double_click(without), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

}  // namespace
