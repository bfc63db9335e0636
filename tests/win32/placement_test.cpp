// Where top-level windows and dialogs open: the default place and size of
// CW_USEDEFAULT windows, a dialog at its template position or beside the
// last window, and no size hints asked of the platform.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <string>

#include "fixture.h"

namespace {

// Returning 0 tells the dialog code that the message was not handled, which leaves it to the
// default processing.
INT_PTR quiet_dlg_proc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// The area leaves out space taken by panels or task bars and need not start at 0,0, so the
// expected positions are built from its top left corner.
QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A dialog template of the given size and position, in dialog units.
DIALOG_RESOURCE sized_template(int x, int y, int cx, int cy)
{
    DIALOG_RESOURCE t;
    t.caption = "Placement";
    t.font_size = 8;
    t.font_name = "MS Sans Serif";
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    // DS_SETFONT makes the font fields count, and dialog units are measured in that font.
    t.style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {{"static", "Texte", 1, 4, 4, 40, 8, SS_LEFT}};
    return t;
}

class Placement : public win32_fixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The class is registered again for each test, and since
        // a name can be registered only once, the assertion also shows that no registration was
        // left over.
        win32_fixture::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = test_wnd_proc;
        wc.lpszClassName = "PlaceWnd";
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    static HWND top_level(int x, int y, int cx, int cy)
    {
        return CreateWindowExA(0, "PlaceWnd", "Fenêtre", WS_OVERLAPPEDWINDOW, x, y, cx, cy, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static HWND dialog(int id, HWND owner = nullptr)
    {
        return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(id), owner, quiet_dlg_proc, 0);
    }
    static QRect frame(HWND h) { return qt_window(h)->frameGeometry(); }
};

TEST_F(Placement, DefaultWindowsCascadeInsideTheAvailableArea)
{
    const QRect a = area();
    // The margin and the default size scale with the screen. An area of 1280 by 1024 gives a
    // margin of 32 and a window of 800 by 768.
    const int margin = a.height() / 32;
    HWND first = top_level(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qt_window(first)->size(), QSize(a.width() * 5 / 8, a.height() * 3 / 4));
    EXPECT_EQ(frame(first).topLeft(), a.topLeft() + QPoint(margin, margin));
    EXPECT_TRUE(a.contains(frame(first)));

    // a default position with a given size, then an explicit position: only
    // default positions take the next cascade place
    HWND second = top_level(CW_USEDEFAULT, 0, 200, 100);
    // This window is created between two cascading ones on purpose: if it used up a place, the
    // third window would be 48 pixels from the second and not 24.
    HWND fixed = top_level(300, 200, 150, 120);
    HWND third = top_level(CW_USEDEFAULT, 0, 200, 100);
    ASSERT_TRUE(second && fixed && third);
    EXPECT_EQ(qt_window(second)->size(), QSize(200, 100));
    EXPECT_EQ(frame(second).topLeft(), frame(first).topLeft() + QPoint(24, 24));
    // The frame has exactly the size asked for, so this expects no borders added around the
    // window.
    EXPECT_EQ(frame(fixed), QRect(300, 200, 150, 120));
    EXPECT_EQ(frame(third).topLeft(), frame(second).topLeft() + QPoint(24, 24));

    // a window that would leave the area at the next place starts over
    const QSize big(a.width() - 2 * margin, a.height() - 2 * margin);
    // With an area of 1280 by 1024 the next place would be 32 + 3 * 24 = 104, and 104 + 1216 =
    // 1320 runs past the right edge. Back at 32 the window ends at 1248 and fits.
    HWND wide = top_level(CW_USEDEFAULT, 0, big.width(), big.height());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(frame(wide).topLeft(), frame(first).topLeft());
    EXPECT_TRUE(a.contains(frame(wide)));
}

TEST_F(Placement, AnUnownedDialogAtTheOriginOpensBesideTheLastWindowOrAtTheRight)
{
    // The template position 0,0 is treated as no position at all, which leaves the place to be
    // chosen from the last window.
    RegisterDialogResource(301, sized_template(0, 0, 100, 60));
    const QRect a = area();
    struct row {
        const char* name;
        int width;    // of the window created before the dialog
        bool beside;  // the dialog fits to its right
    };
    // A window a third as wide as the area leaves room at its right. One just 60 pixels narrower
    // than the area does not, and the dialog then goes to the area's top right corner.
    const row rows[] = {
        {"narrow window", a.width() / 3, true},
        {"wide window", a.width() - 60, false},
    };
    for (const row& r : rows) {
        HWND main = top_level(CW_USEDEFAULT, 0, r.width, a.height() / 2);
        HWND d = dialog(301);
        ASSERT_TRUE(main && d) << r.name;
        const QRect m = frame(main);
        const QRect g = frame(d);
        EXPECT_TRUE(a.contains(g)) << r.name;
        if (r.beside) {
            EXPECT_FALSE(g.intersects(m)) << r.name;
            EXPECT_GT(g.left(), m.right()) << r.name;
            // right() is the last column inside a rectangle, so a difference of 1 means that the
            // two frames touch.
            EXPECT_LE(g.left() - m.right(), 16) << r.name << ": next to the window";
            EXPECT_EQ(g.top(), m.top()) << r.name;
        } else {
            EXPECT_EQ(g.right(), a.right()) << r.name;
            EXPECT_EQ(g.top(), a.top()) << r.name;
        }
        // Both are destroyed before the next row, so that row's dialog is placed against its own
        // window.
        DestroyWindow(d);
        DestroyWindow(main);
    }
}

TEST_F(Placement, ADialogPositionIsInDialogUnitsFromTheAreaOrTheOwner)
{
    RegisterDialogResource(302, sized_template(20, 16, 100, 60));
    HWND alone = dialog(302);
    ASSERT_NE(alone, nullptr);
    // dialog units of the dialog font: its size gives the base units back
    const QSize s = qt_window(alone)->size();
    // This reverses the conversion from dialog units, where 4 horizontal and 8 vertical units make
    // one base unit. A dialog of 150 by 98 pixels gives 150 * 4 / 100 = 6 and 98 * 8 / 60 = 13.
    const int bx = s.width() * 4 / 100, by = s.height() * 8 / 60;
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    // Adding half the divisor rounds to the nearest pixel. With base units 6 and 13 the offset is
    // 122 / 4 = 30 and 212 / 8 = 26.
    const QPoint offset((20 * bx + 2) / 4, (16 * by + 4) / 8);
    EXPECT_EQ(frame(alone).topLeft(), area().topLeft() + offset);

    HWND owner = top_level(120, 90, 300, 200);
    ASSERT_NE(owner, nullptr);
    HWND owned = dialog(302, owner);
    ASSERT_NE(owned, nullptr);
    POINT origin{0, 0};
    // An owned dialog is placed from the owner's client area, not from the corner of its frame, so
    // the client origin is converted to screen coordinates.
    ClientToScreen(owner, &origin);
    EXPECT_EQ(frame(owned).topLeft(), QPoint(origin.x, origin.y) + offset);
}

// The text is global because Qt takes a plain function as message handler, which cannot capture a
// local variable.
std::string g_qt_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_qt_messages += text.toStdString() + "\n";
}

TEST_F(Placement, WindowsAndDialogsAskThePlatformForNoSizeHints)
{
    ASSERT_TRUE(RegisterMenuResource("PlaceMenu", MENU_RESOURCE{{"Fenêtre", {{"Fin", 1}}}, {"Aide", 100}}));
    RegisterDialogResource(303, sized_template(0, 0, 100, 60));
    g_qt_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    HWND h = CreateWindowExA(0, "PlaceWnd", "Fenêtre", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                             LoadMenuA(nullptr, "PlaceMenu"), nullptr, nullptr);
    HWND d = dialog(303);
    // A plain if stands here in place of an assertion: a failed ASSERT returns at once and would
    // leave collect installed for the tests that follow.
    if (h && d) {
        ShowWindow(h, SW_SHOW);
        ShowWindow(d, SW_SHOW);
        // Pumping lets the show and resize events run while the messages are still being
        // collected.
        pump();
        qt_window(h)->resize(500, 300);
        pump();
    }
    qInstallMessageHandler(previous);
    ASSERT_TRUE(h && d);
    ASSERT_NE(GetMenu(h), nullptr);
    // Qt platform plugins without support for size hints print a message with this name when they
    // are asked for them, so its absence shows that none were asked for.
    EXPECT_EQ(g_qt_messages.find("propagateSizeHints"), std::string::npos) << g_qt_messages;
}

}  // namespace
