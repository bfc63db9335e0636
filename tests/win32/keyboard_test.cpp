// Keyboard input through the message loop, accelerator tables and menu
// items that can be greyed.
#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "fixture.h"

namespace {

using Keyboard = win32_fixture;

// CMD_CHAR and the literal 41 in the accelerator table have no item in menu_table, so no menu
// state can grey them. CMD_UNDO, CMD_REDO and CMD_HELP appear in both tables.
constexpr UINT CMD_UNDO = 55;
constexpr UINT CMD_REDO = 56;
constexpr UINT CMD_HELP = 100;
constexpr UINT CMD_CHAR = 70;

// Annuler starts greyed, so a test that expects CMD_UNDO has to enable it first. Separators take
// up positions: in the first popup Ouvrir is 0, the separator 1 and Annuler 2. The text after a
// tab is only a label; the keys that work come from accel_table.
const MENU_RESOURCE menu_table = {
    {"Fenêtre",
     {{"Ouvrir…\tCtrl+O", 50},
      MENU_SEPARATOR,
      {"Annuler\tCtrl+Z", CMD_UNDO, MF_GRAYED},
      {"Rétablir\tCtrl+Y", CMD_REDO},
      MENU_SEPARATOR,
      {"Fin", 1}}},
    {"Aide", CMD_HELP},
};

// FVIRTKEY entries are compared with the virtual key of a key-down message and need exactly the
// listed modifiers. The last entry lacks that flag, so it is compared with the character of a
// WM_CHAR and its case matters.
const ACCEL accel_table[] = {
    {FVIRTKEY | FCONTROL, 'Z', CMD_UNDO},   {FVIRTKEY | FCONTROL | FSHIFT, 'Z', CMD_REDO},
    {FVIRTKEY | FCONTROL, 'Y', CMD_REDO},   {FVIRTKEY, VK_F1, CMD_HELP},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS, 41}, {0, 'q', CMD_CHAR},  // a character entry
};

// Posts key events to a widget, then runs the message loop with the
// accelerator table until those keys are all handled.
void run_keys(QWidget* target, HWND accel_window, HACCEL table,
              const std::vector<std::tuple<int, Qt::KeyboardModifiers, QString>>& keys)
{
    // Press and release are posted as a pair, so keys arrive in list order. postEvent takes
    // ownership of each event, which is why they are allocated with new.
    for (const auto& [key, mods, text] : keys) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
    }
    // a posted Qt event after the keys ends the loop once they are queued
    struct quitter : QObject {
        // Whatever event arrives, WM_QUIT is requested and the loop below ends once GetMessageA
        // returns it.
        bool event(QEvent*) override
        {
            PostQuitMessage(0);
            return true;
        }
    };
    quitter q;
    // Qt delivers posted events of equal priority in posting order, so this one comes after every
    // key. Posted earlier, it could end the loop with keys still waiting.
    QCoreApplication::postEvent(&q, new QEvent(QEvent::User));
    MSG m{};
    // GetMessageA gives 0 for WM_QUIT and -1 on an error; comparing with > 0 stops on both.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        // The command goes to accel_window, which need not be the window the key was meant for.
        // Skipping the rest for a translated key keeps it from producing a WM_CHAR or reaching its
        // window.
        if (table && TranslateAcceleratorA(accel_window, table, &m))
            continue;
        // The character is queued as a new message and comes round this loop again. That second
        // pass is where the 'q' entry matches, after its WM_KEYDOWN has already been dispatched.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Collects command ids in the order they were logged. It suits accelerator tests only: a menu
// item's WM_COMMAND has 0 in the high word of wparam and would fail the check for 1.
std::vector<WORD> commands_sent()
{
    std::vector<WORD> out;
    for (const logged& l : messages(WM_COMMAND)) {
        EXPECT_EQ(HIWORD(l.wparam), 1) << "an accelerator's command";
        EXPECT_EQ(l.lparam, 0);
        out.push_back(LOWORD(l.wparam));
    }
    return out;
}

TEST_F(Keyboard, AcceleratorsSendTheirCommandsWithExactlyTheirModifiers)
{
    RegisterMenuResource("KeyMenu", menu_table);
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "KeyMenu");
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    HACCEL a = CreateAcceleratorTableA(accel_table, int(std::size(accel_table)));
    ASSERT_NE(a, nullptr);
    // Without this the first row, Ctrl+Z, would send nothing, because the resource greys the item.
    EnableMenuItem(GetMenu(h), CMD_UNDO, MF_BYCOMMAND | MF_ENABLED);
    QWidget* client = qt_widget(h);

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    struct row {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        std::vector<WORD> commands;
    };
    // The control texts are the letter's code less 0x40: Z is 0x5A, giving 0x1A, and Y gives 0x19.
    // Ctrl with the equals key matches VK_OEM_PLUS and sends 41, while the same entry with Shift
    // added must send nothing.
    const row rows[] = {
        {Qt::Key_Z, ctrl, "\x1a", {CMD_UNDO}}, {Qt::Key_Z, ctrl | shift, "\x1a", {CMD_REDO}},
        {Qt::Key_Y, ctrl, "\x19", {CMD_REDO}}, {Qt::Key_F1, none, "", {CMD_HELP}},
        {Qt::Key_Plus, ctrl | shift, "+", {}},  // Shift is not in the entry
        {Qt::Key_Equal, ctrl, "=", {41}},      {Qt::Key_Z, none, "z", {}},
        {Qt::Key_Z, ctrl | alt, "", {}},       {Qt::Key_F1, shift, "", {}},
        {Qt::Key_Q, none, "q", {CMD_CHAR}},  // through TranslateMessage's WM_CHAR
        {Qt::Key_Q, shift, "Q", {}},
    };
    for (const row& r : rows) {
        // The log is shared and keeps growing, so each row starts from an empty one.
        g_log.clear();
        run_keys(client, h, a, {{r.key, r.mods, QString::fromUtf8(r.text)}});
        EXPECT_EQ(commands_sent(), r.commands) << std::hex << r.key << " " << int(r.mods);
        // a translated key is not dispatched, any other is, with its virtual key
        bool dispatched = false;
        for (const logged& l : g_log)
            dispatched |= l.msg == WM_KEYDOWN || l.msg == WM_SYSKEYDOWN;
        // Q is the exception because its key down passes through before the character is matched,
        // so it counts as dispatched and still sends a command.
        EXPECT_EQ(dispatched, r.commands.empty() || r.key == Qt::Key_Q) << std::hex << r.key;
    }

    // plain keys: key down with the virtual key, the typed character, key up
    g_log.clear();
    run_keys(client, h, a, {{Qt::Key_Z, none, "z"}, {Qt::Key_X, alt, "x"}});
    std::vector<std::pair<UINT, WPARAM>> seen;
    // The range holds the key and character messages, both plain and system ones, and leaves out
    // whatever else the window logged.
    for (const logged& l : g_log)
        if (l.msg >= WM_KEYDOWN && l.msg <= WM_SYSCHAR)
            seen.emplace_back(l.msg, l.wparam);
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, 'Z'},    {WM_CHAR, 'z'},    {WM_KEYUP, 'Z'},
                                                           {WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, 'x'}, {WM_SYSKEYUP, 'X'}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(DestroyAcceleratorTable(a));
    // The first call ended the handle's life, so a second one must report failure.
    EXPECT_FALSE(DestroyAcceleratorTable(a));
}

TEST_F(Keyboard, AGreyedCommandIsNotSentAndItsKeyIsTaken)
{
    RegisterMenuResource("KeyMenu", menu_table);
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "KeyMenu");
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    HACCEL a = CreateAcceleratorTableA(accel_table, int(std::size(accel_table)));
    // The match still counts as translated although the item is greyed, so neither a command nor a
    // key down reaches the window.
    run_keys(qt_widget(h), h, a, {{Qt::Key_Z, Qt::ControlModifier, "\x1a"}});
    EXPECT_TRUE(commands_sent().empty()) << "Annuler is greyed in the resource";
    EXPECT_TRUE(messages(WM_KEYDOWN).empty());
    // EnableMenuItem returns the state before the change, here the one set by the resource.
    EXPECT_EQ(EnableMenuItem(GetMenu(h), CMD_UNDO, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
    run_keys(qt_widget(h), h, a, {{Qt::Key_Z, Qt::ControlModifier, "\x1a"}});
    EXPECT_EQ(commands_sent(), std::vector<WORD>{CMD_UNDO});
}

TEST_F(Keyboard, KeysReachAnEditWindowThroughDispatchButNotWhenTranslated)
{
    HWND main = make_window();
    ASSERT_NE(main, nullptr);
    // The edit is a window of its own with no parent, so the keys' target and the accelerator
    // window differ in this test.
    HWND e = CreateWindowExA(0, "edit", nullptr, WS_VISIBLE | WS_OVERLAPPEDWINDOW | ES_MULTILINE, CW_USEDEFAULT,
                             CW_USEDEFAULT, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    auto* edit = static_cast<QPlainTextEdit*>(qt_widget(e));
    const ACCEL undo[] = {{FVIRTKEY | FCONTROL, 'Z', CMD_UNDO}};
    HACCEL a = CreateAcceleratorTableA(undo, 1);
    // Ctrl+Z would undo the typing if the edit saw it
    run_keys(
        edit, main, a,
        {{Qt::Key_A, Qt::NoModifier, "a"}, {Qt::Key_B, Qt::NoModifier, "b"}, {Qt::Key_Z, Qt::ControlModifier, "\x1a"}});
    EXPECT_EQ(edit->toPlainText(), "ab");
    EXPECT_EQ(commands_sent(), std::vector<WORD>{CMD_UNDO});
    // without a table every key reaches the edit
    run_keys(edit, main, nullptr, {{Qt::Key_Z, Qt::ControlModifier, "\x1a"}});
    EXPECT_EQ(edit->toPlainText(), "") << "the edit's own undo of the typing";
    // outside the message loop keys go straight to the widget
    QKeyEvent k(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QApplication::sendEvent(edit, &k);
    EXPECT_EQ(edit->toPlainText(), "c");
}

TEST_F(Keyboard, AcceleratorResourcesLoadByNameOrIdOnce)
{
    const ACCEL_RESOURCE table(std::begin(accel_table), std::end(accel_table));
    ASSERT_TRUE(RegisterAcceleratorResource("Keys", table));
    ASSERT_TRUE(RegisterAcceleratorResource(MAKEINTRESOURCEA(9), {{FVIRTKEY, VK_F1, CMD_HELP}}));
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "NoSuchTable"), nullptr);
    // Registered as "Keys" and found as "keys": names are compared without regard to case.
    HACCEL k = LoadAcceleratorsA(nullptr, "keys");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "Keys"), k) << "one table per resource";
    // A null buffer asks for the number of entries, which then sizes the vector for the real copy.
    EXPECT_EQ(CopyAcceleratorTableA(k, nullptr, 0), int(table.size()));
    std::vector<ACCEL> back(table.size());
    ASSERT_EQ(CopyAcceleratorTableA(k, back.data(), int(back.size())), int(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(back[i].fVirt, table[i].fVirt);
        EXPECT_EQ(back[i].key, table[i].key);
        EXPECT_EQ(back[i].cmd, table[i].cmd);
    }
    // The string "#9" names the same resource as the integer id 9, so both must yield one handle.
    HACCEL nine = LoadAcceleratorsA(nullptr, "#9");
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(9)), nine);
    EXPECT_EQ(CopyAcceleratorTableA(nine, nullptr, 0), 1);
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 1), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(accel_table, 0), nullptr);
    HWND h = make_window();
    MSG m{h, WM_KEYDOWN, 'Z', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(h, nullptr, &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, k, &m), 0) << "no window to send to";
}

// Compares the whole text, including the tab and shortcut label, and returns null when nothing
// matches. The cast is unchecked, so h must belong to a QMainWindow.
QAction* find_action(HWND h, const QString& text)
{
    for (QAction* a : static_cast<QMainWindow*>(qt_window(h))->menuBar()->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST_F(Keyboard, MenuItemsShowSeparatorsShortcutTextsAndGreyedState)
{
    RegisterMenuResource("KeyMenu", menu_table);
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "KeyMenu");
    ASSERT_NE(h, nullptr);
    HMENU m = GetMenu(h);
    QMenu* file = static_cast<QMainWindow*>(qt_window(h))->menuBar()->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* a : file->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{QString::fromUtf8("Ouvrir…\tCtrl+O"), "-", QString::fromUtf8("Annuler\tCtrl+Z"),
                                  QString::fromUtf8("Rétablir\tCtrl+Y"), "-", "Fin"}));
    QAction* undo = find_action(h, QString::fromUtf8("Annuler\tCtrl+Z"));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    // Lookup by command searches popups too: m is the menu bar, while Annuler sits inside its
    // first popup.
    EXPECT_EQ(GetMenuState(m, CMD_UNDO, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), MF_POPUP);
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION), MF_UNCHECKED) << "the top-level command";
    HMENU sub = GetSubMenu(m, 0);
    ASSERT_NE(sub, nullptr);
    // Aide is a plain command, so it has no popup to return.
    EXPECT_EQ(GetSubMenu(m, 1), nullptr);
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(sub, 2, MF_BYPOSITION), MF_GRAYED);

    // a greyed item sends nothing even when triggered
    undo->trigger();
    // QAction::trigger does nothing on a disabled action, so the log stays empty.
    EXPECT_TRUE(messages(WM_COMMAND).empty());

    struct row {
        UINT set;
        UINT previous;
        bool enabled;
    };
    // Each row's previous state is the one set by the row before, beginning with the resource's
    // MF_GRAYED, so the order matters. The last row leaves the item enabled for the trigger
    // further down.
    for (const row r : {row{MF_ENABLED, MF_GRAYED, true}, row{MF_DISABLED, MF_ENABLED, false},
                        row{MF_GRAYED, MF_DISABLED, false}, row{MF_ENABLED, MF_GRAYED, true}}) {
        EXPECT_EQ(EnableMenuItem(m, CMD_UNDO, MF_BYCOMMAND | r.set), BOOL(r.previous));
        EXPECT_EQ(undo->isEnabled(), r.enabled);
        // MF_DISABLED and MF_GRAYED both disable the action yet must read back as different
        // values, so isEnabled alone cannot supply the state.
        EXPECT_EQ(GetMenuState(m, CMD_UNDO, MF_BYCOMMAND), r.set);
    }
    CheckMenuItem(m, CMD_REDO, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(m, CMD_REDO, MF_BYCOMMAND | MF_GRAYED);
    // Greying must keep the check mark; the two flags are combined.
    EXPECT_EQ(GetMenuState(m, CMD_REDO, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
    undo->trigger();
    const auto c = messages(WM_COMMAND);
    // Stops the test here unless exactly one command was logged, so that c[0] exists.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].wparam, MAKEWPARAM(CMD_UNDO, 0));
    // An id that no item has gives -1, which differs from every previous state expected above.
    EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND | MF_GRAYED), BOOL(-1));
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYCOMMAND | MF_GRAYED), BOOL(-1)) << "separators have no command";
}

}  // namespace
