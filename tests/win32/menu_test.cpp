// Menus from menu tables: the menu bar, check marks by command, commands.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "fixture.h"

namespace {

using Menu = win32_fixture;

// The table has two popups, then "Aide", which carries a command id where the others carry items.
// The space at the end of "Continuité C2 " belongs to the text, so a lookup by text has to include
// it.
const MENU_RESOURCE table = {
    {"Fenêtre", {{"Copier", 40001}, {"Fin", 1}}},
    {"Type continuité", {{"Continuité C2 ", 13}, {"C2 lissante", 14}, {"Continuité C3", 15}}},
    {"Aide", 100},
};

// The cast is unchecked, so h must stand for a window whose Qt widget is a QMainWindow. menuBar()
// makes an empty bar when there is none, so a non-null result does not prove that the window has a
// menu.
QMenuBar* bar_of(HWND h)
{
    return static_cast<QMainWindow*>(qt_window(h))->menuBar();
}

// findChildren searches all levels, so items inside popups are found as well as entries on the
// bar. The text must match exactly; the first match wins, and null means no match.
QAction* action(HWND h, const QString& text)
{
    for (QAction* a : bar_of(h)->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST_F(Menu, ClassMenuBecomesTheMenuBarInTableOrder)
{
    ASSERT_TRUE(RegisterMenuResource("MenuTest", table));
    HMENU seen_in_create = nullptr;
    // The hook has to be in place before make_window, because WM_CREATE arrives while the window
    // is still being created.
    g_hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            seen_in_create = GetMenu(h);
        return std::nullopt;
    };
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "MenuTest");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(seen_in_create, nullptr) << "the menu exists when WM_CREATE runs";
    EXPECT_EQ(GetMenu(h), seen_in_create);

    // actions() gives the bar's own entries in order, without the popup items that findChildren
    // would add.
    const QList<QAction*> top = bar_of(h)->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), QString::fromUtf8("Fenêtre"));
    EXPECT_EQ(top[1]->text(), QString::fromUtf8("Type continuité"));
    EXPECT_EQ(top[2]->text(), QString::fromUtf8("Aide"));
    EXPECT_EQ(top[2]->menu(), nullptr) << "a top-level command";
    ASSERT_NE(top[1]->menu(), nullptr);
    QStringList items;
    for (QAction* a : top[1]->menu()->actions())
        items << a->text();
    EXPECT_EQ(items,
              (QStringList{QString::fromUtf8("Continuité C2 "), "C2 lissante", QString::fromUtf8("Continuité C3")}));
    for (QAction* a : bar_of(h)->findChildren<QAction*>())
        EXPECT_FALSE(a->isChecked());
}

TEST_F(Menu, CheckMarksAreSetByCommandAndReportThePreviousState)
{
    RegisterMenuResource("MenuTest", table);
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "MenuTest");
    ASSERT_NE(h, nullptr);
    HMENU m = GetMenu(h);
    ASSERT_NE(m, nullptr);
    QAction* c2 = action(h, QString::fromUtf8("Continuité C2 "));
    QAction* c3 = action(h, QString::fromUtf8("Continuité C3"));
    ASSERT_TRUE(c2 && c3);

    // CheckMenuItem returns the state before the call, so the expected values follow from the
    // calls above them: the first check of 13 returns unchecked, the repeat returns checked.
    EXPECT_EQ(CheckMenuItem(m, 13, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_TRUE(c2->isChecked());
    EXPECT_EQ(GetMenuState(m, 13, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 13, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 15, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    // Item 13 still reports checked after 15 was checked, so checking one item does not clear its
    // neighbour.
    EXPECT_EQ(CheckMenuItem(m, 13, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_FALSE(c2->isChecked());
    EXPECT_TRUE(c3->isChecked());
    EXPECT_EQ(GetMenuState(m, 13, MF_BYCOMMAND), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(m, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu) << "no such command";
    // By position, 2 is an index from zero along the bar: "Fenêtre" is 0, "Type continuité" 1 and
    // "Aide" 2.
    EXPECT_EQ(CheckMenuItem(m, 2, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_TRUE(action(h, "Aide")->isChecked());
}

TEST_F(Menu, ChoosingAnItemSendsItsCommandAndLeavesTheCheckMarks)
{
    RegisterMenuResource("MenuTest", table);
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW, "MenuTest");
    ASSERT_NE(h, nullptr);
    HMENU m = GetMenu(h);
    // The mark is set before the items are chosen, so the checks after the loop can show that
    // choosing 13 does not toggle its mark off and choosing 14 does not put one on.
    CheckMenuItem(m, 13, MF_BYCOMMAND | MF_CHECKED);
    struct row {
        const char* text;
        UINT id;
    };
    // 40001 is above 32767, so the id must be read back as an unsigned word; as a signed one it
    // would come out as -25535.
    for (const row r : {row{"Copier", 40001}, row{"Continuité C2 ", 13}, row{"C2 lissante", 14}, row{"Aide", 100}}) {
        g_log.clear();
        QAction* a = action(h, QString::fromUtf8(r.text));
        ASSERT_NE(a, nullptr) << r.text;
        a->trigger();
        const auto c = messages(WM_COMMAND);
        ASSERT_EQ(c.size(), 1u) << r.text;
        EXPECT_EQ(LOWORD(c[0].wparam), r.id);
        // A zero high word and a zero lParam are how WM_COMMAND tells a menu choice from an
        // accelerator or a control's notification.
        EXPECT_EQ(HIWORD(c[0].wparam), 0);
        EXPECT_EQ(c[0].lparam, 0);
    }
    EXPECT_EQ(GetMenuState(m, 13, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_TRUE(action(h, QString::fromUtf8("Continuité C2 "))->isChecked());
    EXPECT_EQ(GetMenuState(m, 14, MF_BYCOMMAND), MF_UNCHECKED);
    EXPECT_FALSE(action(h, "C2 lissante")->isChecked());
}

TEST_F(Menu, LoadedMenuGivenAtCreationAndUnknownNames)
{
    // MAKEINTRESOURCEA packs the number 7 into a pointer value. It is not the address of a string
    // and must not be read as one.
    RegisterMenuResource(MAKEINTRESOURCEA(7), table);
    EXPECT_EQ(LoadMenuA(nullptr, "NoSuchMenu"), nullptr);
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(7));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, "#7") != nullptr, true) << "#7 names integer resource 7";
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = test_wnd_proc;
    // No lpszMenuName is set, so the window can get its menu only from the handle passed to
    // CreateWindowExA.
    wc.lpszClassName = "NoMenuClass";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND h = CreateWindowExA(0, "NoMenuClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, m, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetMenu(h), m);
    EXPECT_EQ(bar_of(h)->actions().size(), 3);
}

}  // namespace
