// Window classes, creation, messages, mouse input and the message loop.
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "fixture.h"

namespace {

using Window = win32_fixture;

TEST_F(Window, CreationSendsCreateWithTheCreateParametersBeforeReturning)
{
    // Only the address of param matters: it must come back unchanged in the create parameters.
    int param = 0;
    HWND seen = nullptr;
    BOOL alive_in_create = FALSE;
    LPVOID create_param = nullptr;
    g_hook = [&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            seen = h;
            alive_in_create = IsWindow(h);
            // lParam of WM_CREATE points to a structure that is valid during the message, so the
            // hook copies the field out and does not keep the pointer.
            create_param = reinterpret_cast<const CREATESTRUCTA*>(l)->lpCreateParams;
            // Returning 0 lets the creation go on; the next test returns -1 to refuse it.
            return 0;
        }
        return std::nullopt;
    };
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = test_wnd_proc;
    wc.lpszClassName = "Orvanel";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    EXPECT_EQ(RegisterClassExA(&wc), 0) << "a class name is registered once";
    // The class was registered as "Orvanel", so this spelling shows that class names are matched
    // without regard to case.
    HWND h = CreateWindowExA(0, "orvanel", "Fenêtre", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), &param);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(seen, h);
    EXPECT_TRUE(alive_in_create);
    EXPECT_EQ(create_param, &param);
    ASSERT_FALSE(g_log.empty());
    // WM_CREATE has to be the first message logged, ahead of a size or text message.
    EXPECT_EQ(g_log.front().msg, WM_CREATE);
    EXPECT_EQ(qt_window(h)->windowTitle(), QString::fromUtf8("Fenêtre"));
    EXPECT_FALSE(qt_window(h)->isVisible()) << "no WS_VISIBLE: hidden until ShowWindow";
    EXPECT_GT(qt_window(h)->width(), 0);

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Window, CreationRefusedByTheProcedureGivesNoWindow)
{
    g_hook = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The answer -1 to WM_CREATE cancels the window: CreateWindowExA gives null, yet the
        // procedure still receives WM_DESTROY and can release what it had set up.
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    HWND h = make_window();
    EXPECT_EQ(h, nullptr);
    ASSERT_FALSE(messages(WM_DESTROY).empty());
    // The handle in the log is all that is left of the window, and it must no longer be accepted
    // as one.
    EXPECT_FALSE(IsWindow(messages(WM_DESTROY).front().hwnd));
}

TEST_F(Window, SendMessageRunsTheProcedureToCompletionBeforeReturning)
{
    std::vector<int> order;
    // The first message sends the second from inside its own handling, so the order of the three
    // marks shows whether the inner call really finished before the outer one went on.
    g_hook = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            order.push_back(1);
            const LRESULT inner = SendMessageA(h, WM_USER + 2, w + 1, 0);
            order.push_back(3);
            return inner + 10;
        }
        if (m == WM_USER + 2) {
            order.push_back(2);
            return LRESULT(w) * 2;
        }
        return std::nullopt;
    };
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    // The outer call passes on 15 + 1 = 16, the inner one returns 16 * 2 = 32, and adding 10 gives
    // 42.
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 15, 0), 42);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // A message to a null handle reaches no procedure and returns 0.
    EXPECT_EQ(SendMessageA(nullptr, WM_USER + 1, 0, 0), 0);
}

TEST_F(Window, MouseButtonsBecomeMessagesWithKeyBitsPositionAndKeyState)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    QWidget* client = qt_widget(h);
    struct seen_state {
        UINT msg;
        WPARAM w;
        LPARAM l;
        bool ctrl;
        bool shift;
    };
    std::vector<seen_state> seen;
    g_hook = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        // The range takes in the down, up and double-click messages of the left, right and middle
        // buttons, and leaves out pointer moves and the wheel. The key state is read here because
        // it must already be right while the procedure handles the message.
        if (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONUP)
            seen.push_back({m, w, l, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0});
        return std::nullopt;
    };
    struct row {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        UINT down, up;
        WPARAM button_bit, key_bits;
    };
    // The button's own bit is kept apart from the key bits because the press carries both and the
    // release carries the key bits alone.
    const row rows[] = {
        {Qt::LeftButton, Qt::NoModifier, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0},
        {Qt::LeftButton, Qt::ControlModifier, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, MK_CONTROL},
        {Qt::LeftButton, Qt::ShiftModifier, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, MK_SHIFT},
        {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON,
         MK_CONTROL | MK_SHIFT},
        {Qt::RightButton, Qt::NoModifier, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0},
        {Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON,
         MK_CONTROL | MK_SHIFT},
        {Qt::MiddleButton, Qt::NoModifier, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0},
        {Qt::MiddleButton, Qt::ShiftModifier, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, MK_SHIFT},
    };
    int x = 3;
    for (const row& r : rows) {
        seen.clear();
        // x runs from 3 in steps of 13 up to 94, and y is 2x + 1, up to 189. The two differ in
        // every row, so swapped coordinates would be noticed.
        const QPoint p(x, 2 * x + 1);  // inside the client area for every row
        x += 13;
        send_mouse(client, QEvent::MouseButtonPress, p, r.button, r.button, r.mods);
        // Qt reports the buttons as they are after the event, so the release passes NoButton.
        send_mouse(client, QEvent::MouseButtonRelease, p, r.button, Qt::NoButton, r.mods);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].msg, r.down);
        EXPECT_EQ(seen[0].w, r.button_bit | r.key_bits);
        EXPECT_EQ(seen[1].msg, r.up);
        EXPECT_EQ(seen[1].w, r.key_bits) << "the released button is no longer down";
        for (const seen_state& s : seen) {
            EXPECT_EQ(LOWORD(WPARAM(s.l)), p.x());
            EXPECT_EQ(HIWORD(WPARAM(s.l)), p.y());
            EXPECT_EQ(s.ctrl, bool(r.mods & Qt::ControlModifier));
            EXPECT_EQ(s.shift, bool(r.mods & Qt::ShiftModifier));
        }
    }
    // a double click is a second press
    seen.clear();
    // WM_LBUTTONDBLCLK also falls in the range the hook collects, so the count of one shows that
    // it is not sent in addition to the press.
    send_mouse(client, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, WM_LBUTTONDOWN);
}

TEST_F(Window, KeyStateFollowsTheKeyboard)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    QWidget* client = qt_widget(h);
    auto key = [&](QEvent::Type t, int k, Qt::KeyboardModifiers m) {
        // sendEvent delivers at once, so the key state can be read straight after the call without
        // running the event loop.
        QKeyEvent e(t, k, m);
        QApplication::sendEvent(client, &e);
    };
    struct row {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;  // as the event carries them
        bool ctrl, shift;
    };
    // The rows build on one another. A key event carries the modifiers from before its own key
    // took effect, so pressing Control comes with none and releasing it still shows it. In the
    // last row Shift counts as down from the event's modifiers alone, with no press of Shift just
    // before.
    const row rows[] = {
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, true, false},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier, true, true},
        {QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, true, true},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier, false, true},
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, false, false},
        {QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, false, true},
    };
    for (const row& r : rows) {
        key(r.type, r.key, r.mods);
        // GetKeyState sets the top bit of a SHORT for a key that is down, so a negative value
        // means down.
        EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, r.ctrl) << std::hex << r.key;
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, r.shift) << std::hex << r.key;
    }
}

// Space is followed through presses and the final release; a held key's
// auto-repeat release does not count.
TEST_F(Window, KeyStateOfTheSpaceBar)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    QWidget* client = qt_widget(h);
    struct row {
        QEvent::Type type;
        int key;
        bool autorepeat;
        bool space;
    };
    // State carries over from row to row. The auto-repeat release in the second row leaves Space
    // down, A and B do not change it, and only the release without auto-repeat lets it up.
    const row rows[] = {
        {QEvent::KeyPress, Qt::Key_Space, false, true},    {QEvent::KeyRelease, Qt::Key_Space, true, true},
        {QEvent::KeyPress, Qt::Key_Space, true, true},     {QEvent::KeyPress, Qt::Key_A, false, true},
        {QEvent::KeyRelease, Qt::Key_Space, false, false}, {QEvent::KeyPress, Qt::Key_B, false, false},
    };
    for (const row& r : rows) {
        QKeyEvent e(r.type, r.key, Qt::NoModifier, QString(), r.autorepeat);
        QApplication::sendEvent(client, &e);
        EXPECT_EQ(GetKeyState(VK_SPACE) < 0, r.space) << std::hex << r.key << " repeat " << r.autorepeat;
        // Following Space must not disturb Control, which is up throughout.
        EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0);
    }
}

// The wheel becomes WM_MOUSEWHEEL: the rotation in the high word of wParam,
// the key bits in its low word, the pointer's screen position in lParam.
TEST_F(Window, WheelBecomesAMessageWithRotationKeysAndScreenPosition)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    QWidget* client = qt_widget(h);
    struct row {
        QPoint p;
        QPoint angle;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        bool reported;
        WPARAM keys;
    };
    // One notch is 120, so -240 is two notches the other way. The rotation of 15 is passed on as
    // it is, not saved up until it makes a full notch. The horizontal turn has no vertical part
    // and gives no message.
    const row rows[] = {
        {{10, 20}, {0, 120}, Qt::NoButton, Qt::NoModifier, true, 0},
        {{30, 5}, {0, -240}, Qt::LeftButton, Qt::ControlModifier, true, MK_LBUTTON | MK_CONTROL},
        {{7, 9}, {0, 15}, Qt::NoButton, Qt::ShiftModifier, true, MK_SHIFT},
        {{7, 9}, {120, 0}, Qt::NoButton, Qt::NoModifier, false, 0},  // a horizontal wheel
    };
    for (const row& r : rows) {
        g_log.clear();
        // The event takes both the local and the screen position. They have to agree, because the
        // message is checked against the screen one.
        QWheelEvent e(QPointF(r.p), client->mapToGlobal(QPointF(r.p)), QPoint(), r.angle, r.buttons, r.mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(client, &e);
        const std::vector<logged> got = messages(WM_MOUSEWHEEL);
        if (!r.reported) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        // The macro reads the high word as signed, so -240 comes back as a negative rotation.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wparam), r.angle.y());
        EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wparam), r.keys);
        const QPoint g = client->mapToGlobal(r.p);
        // Screen positions can be negative on a monitor left of or above the main one, so the
        // words are widened through SHORT to keep the sign.
        EXPECT_EQ(SHORT(LOWORD(WPARAM(got[0].lparam))), g.x());
        EXPECT_EQ(SHORT(HIWORD(WPARAM(got[0].lparam))), g.y());
        POINT c{SHORT(LOWORD(WPARAM(got[0].lparam))), SHORT(HIWORD(WPARAM(got[0].lparam)))};
        // This is the conversion a window procedure makes itself, as the wheel message, unlike the
        // button messages, does not carry client coordinates.
        ScreenToClient(h, &c);
        EXPECT_EQ(c.x, r.p.x());
        EXPECT_EQ(c.y, r.p.y());
    }
}

TEST_F(Window, PointerMovesInsideTheClientAreaOnlyAreReported)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    QWidget* client = qt_widget(h);
    // The size is the first coordinate outside: x is valid from 0 to w - 1 and y from 0 to ht - 1.
    // The rows below test both sides of these edges.
    const int w = client->width(), ht = client->height();
    struct row {
        QEvent::Type type;
        QPoint p;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        bool reported;
        UINT msg;
        WPARAM keys;
    };
    // The rejected rows lie one pixel past the left, right and bottom edges, also with a button
    // held, so a drag out of the window is not followed. A release outside is dropped as well,
    // while one at w - 1 is still reported.
    const row rows[] = {
        {QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoModifier, true, WM_MOUSEMOVE, 0},
        {QEvent::MouseMove, {11, 21}, Qt::LeftButton, Qt::ShiftModifier, true, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT},
        {QEvent::MouseMove,
         {0, ht - 1},
         Qt::RightButton,
         Qt::ControlModifier,
         true,
         WM_MOUSEMOVE,
         MK_RBUTTON | MK_CONTROL},
        {QEvent::MouseMove, {-1, 5}, Qt::LeftButton, Qt::NoModifier, false, 0, 0},
        {QEvent::MouseMove, {w, 5}, Qt::LeftButton, Qt::NoModifier, false, 0, 0},
        {QEvent::MouseMove, {5, ht}, Qt::NoButton, Qt::NoModifier, false, 0, 0},
        {QEvent::MouseButtonRelease, {w + 4, 5}, Qt::NoButton, Qt::NoModifier, false, 0, 0},
        {QEvent::MouseButtonRelease, {w - 1, 5}, Qt::NoButton, Qt::NoModifier, true, WM_LBUTTONUP, 0},
    };
    for (const row& r : rows) {
        g_log.clear();
        // In Qt a move has no button of its own and the held ones are in the button set; a release
        // names the button that was let go.
        send_mouse(client, r.type, r.p, r.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, r.buttons, r.mods);
        if (!r.reported) {
            // The whole log is checked, so a point outside must cause no message of any kind.
            EXPECT_TRUE(g_log.empty()) << "at " << r.p.x() << "," << r.p.y();
            continue;
        }
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0].msg, r.msg);
        EXPECT_EQ(g_log[0].wparam, r.keys);
        EXPECT_EQ(LOWORD(WPARAM(g_log[0].lparam)), WORD(r.p.x()));
        EXPECT_EQ(HIWORD(WPARAM(g_log[0].lparam)), WORD(r.p.y()));
    }
}

TEST_F(Window, CloseBoxSendsCloseWhoseDefaultProcessingDestroys)
{
    struct row {
        bool handle_close;
        bool destroyed;
    };
    // Without a handler the default processing of WM_CLOSE destroys the window. A procedure that
    // answers 0 itself keeps it open.
    for (const row r : {row{false, true}, row{true, false}}) {
        win32_reset();
        g_log.clear();
        g_hook = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_CLOSE && r.handle_close)
                return 0;
            return std::nullopt;
        };
        HWND h = make_window();
        ASSERT_NE(h, nullptr);
        ShowWindow(h, SW_SHOW);
        QWidget* frame = qt_window(h);
        // close() takes the same path as the close box and returns after the messages have been
        // handled, so the checks can follow directly.
        frame->close();
        EXPECT_EQ(messages(WM_CLOSE).size(), 1u);
        EXPECT_EQ(!IsWindow(h), r.destroyed);
        EXPECT_EQ(messages(WM_DESTROY).size(), r.destroyed ? 1u : 0u);
        if (r.destroyed) {
            // The old handle no longer leads to a widget, and messages sent to it get 0 without
            // reaching the procedure.
            EXPECT_EQ(qt_widget(h), nullptr);
            EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
            EXPECT_FALSE(DestroyWindow(h)) << "a destroyed window is not destroyed twice";
        } else {
            // Qt hides a widget whose close event is accepted, so a visible frame shows that the
            // event was refused. The pointer is used in this branch only, where the window still
            // exists.
            EXPECT_TRUE(frame->isVisible());
        }
    }
}

TEST_F(Window, DestroyingAParentDestroysItsChildrenAfterIt)
{
    HWND parent = make_window();
    ASSERT_NE(parent, nullptr);
    // For a child window the menu argument carries the control id, here 77, which GetDlgCtrlID
    // gives back.
    HWND child = CreateWindowExA(0, "TestWnd", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, parent,
                                 reinterpret_cast<HMENU>(std::intptr_t(77)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    EXPECT_EQ(qt_widget(child)->parentWidget(), qt_widget(parent));
    // The child's position counts from the parent's client area, since its widget is a direct
    // child of the parent's.
    EXPECT_EQ(qt_widget(child)->geometry(), QRect(5, 6, 50, 40));
    // Clearing the log drops the messages from creation, so what follows comes from the
    // destruction.
    g_log.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    const auto d = messages(WM_DESTROY);
    ASSERT_EQ(d.size(), 2u);
    // The parent hears of its end before the child does, so its procedure can still reach the
    // child window while handling WM_DESTROY. The handles are compared as plain values here.
    EXPECT_EQ(d[0].hwnd, parent);
    EXPECT_EQ(d[1].hwnd, child);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Window, MessageLoopReturnsPostedMessagesThenTheQuitCode)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    // The quit is requested first on purpose: it is a flag that GetMessageA reports once the
    // posted messages are used up, not an entry in the queue.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(h, WM_USER + 5, 11, 12));
    MSG msg{};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE) << "posted messages come before the quit";
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 12);
    // The message is not a key message, so there is nothing to translate and the result is false.
    EXPECT_FALSE(TranslateMessage(&msg));
    g_log.clear();
    // Taking a message out of the queue does not run the procedure; DispatchMessageA does, which
    // gives the single log entry.
    DispatchMessageA(&msg);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].msg, WM_USER + 5);
    // FALSE is what ends a usual message loop. The structure is still filled in, and its wParam
    // holds the exit code.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Window, ClosingTheWindowDuringTheLoopEndsItWithTheDestroyCode)
{
    g_hook = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) {
            // This is the usual way for a main window to end its program: the code given here
            // becomes wParam of the final message.
            PostQuitMessage(9);
            return 0;
        }
        return std::nullopt;
    };
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    // A QPointer turns null when its widget is deleted, so it can be asked about the frame after
    // the loop, where a plain pointer would dangle.
    QPointer<QWidget> frame = qt_window(h);
    // A timer of 0 fires when events are next processed, which here is inside GetMessageA. The
    // close therefore happens while the loop is already waiting. Naming frame as context cancels
    // the call if the widget goes first.
    QTimer::singleShot(0, frame, [frame] { frame->close(); });
    MSG msg{};
    int dispatched = 0;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.wParam, 9u);
    // WM_CLOSE and WM_DESTROY are sent straight to the procedure and not posted, so the first
    // thing GetMessageA returns is the quit and the loop body does not run.
    EXPECT_EQ(dispatched, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(frame.isNull()) << "the loop releases the widgets of destroyed windows";
}

TEST_F(Window, ClientToScreenAndSetCursorPosMoveThePointer)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    // Moving the window away from the corner makes client and screen coordinates differ, so a
    // conversion that did nothing would be noticed.
    qt_window(h)->move(40, 30);
    pump();
    POINT p{12, 34};
    ASSERT_TRUE(ClientToScreen(h, &p));
    const QPoint g = qt_widget(h)->mapToGlobal(QPoint(12, 34));
    EXPECT_EQ(p.x, g.x());
    EXPECT_EQ(p.y, g.y());
    // ScreenToClient changes the point in place, so a copy is converted and p keeps the screen
    // position for the cursor calls.
    POINT back = p;
    ScreenToClient(h, &back);
    EXPECT_EQ(back.x, 12);
    EXPECT_EQ(back.y, 34);
    ASSERT_TRUE(SetCursorPos(p.x, p.y));
    // The request is checked on its own as well as Qt's cursor and GetCursorPos, so a failure
    // shows at which stage the position was lost.
    EXPECT_EQ(win32_last_cursor_request().x, p.x);
    EXPECT_EQ(win32_last_cursor_request().y, p.y);
    EXPECT_EQ(QCursor::pos(), QPoint(p.x, p.y));
    POINT c{};
    GetCursorPos(&c);
    EXPECT_EQ(c.x, p.x);
    EXPECT_EQ(c.y, p.y);
}

TEST_F(Window, ShowWindowCommands)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    QWidget* f = qt_window(h);
    // ShowWindow returns whether the window was visible before, not whether the call worked. The
    // first call therefore gives false although it succeeds.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWDEFAULT));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(ShowWindow(h, SW_MINIMIZE));
    EXPECT_TRUE(f->isMinimized());
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(f->isMinimized());
    EXPECT_TRUE(f->isVisible());
    // The result is true because the window was still visible when the call was made.
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(Window, WindowTextRoundTripsThroughTheProcedure)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    g_log.clear();
    ASSERT_TRUE(SetWindowTextA(h, "Tous modes opérants"));
    // SetWindowTextA goes through the window procedure as WM_SETTEXT, so a procedure can see or
    // replace the text.
    ASSERT_EQ(messages(WM_SETTEXT).size(), 1u);
    EXPECT_EQ(qt_window(h)->windowTitle(), QString::fromUtf8("Tous modes opérants"));
    char buf[64];
    const int n = GetWindowTextA(h, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "Tous modes opérants");
    // The length is in bytes: "é" takes two in UTF-8, so these 19 characters count as 20.
    EXPECT_EQ(n, int(std::string("Tous modes opérants").size()));
    // The size given includes the terminator, so 5 leaves room for the four bytes of "Tous", and
    // the returned length leaves the terminator out.
    EXPECT_EQ(GetWindowTextA(h, buf, 5), 4);
    EXPECT_EQ(std::string(buf), "Tous");
}

// WM_SIZE carries the new client size, after creation and on every resize,
// and the client rectangle agrees with it.
TEST_F(Window, ResizingSendsTheClientSize)
{
    HWND h = make_window();
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    pump();
    ASSERT_FALSE(messages(WM_SIZE).empty()) << "a size when first shown";
    QWidget* f = qt_window(h);
    for (QSize size : {QSize(420, 300), QSize(300, 200)}) {
        g_log.clear();
        f->resize(size);
        pump();
        // One resize may give several WM_SIZE messages, so only the last is compared with the
        // final client rectangle.
        const std::vector<logged> sizes = messages(WM_SIZE);
        ASSERT_FALSE(sizes.empty());
        RECT c{};
        GetClientRect(h, &c);
        EXPECT_EQ(sizes.back().wparam, SIZE_RESTORED);
        // A client rectangle starts at 0,0, so right and bottom are the width and height that the
        // message packs into its two words.
        EXPECT_EQ(LOWORD(std::uintptr_t(sizes.back().lparam)), c.right);
        EXPECT_EQ(HIWORD(std::uintptr_t(sizes.back().lparam)), c.bottom);
        // The client width may equal the window's but not exceed it, and more than half must be
        // left. The exact share is not fixed, so borders would be allowed for.
        EXPECT_LT(c.right, size.width() + 1);
        EXPECT_GT(c.right, size.width() / 2);
    }
}

// A top-level window without a title shows a blank caption, as the platform
// does (Qt would put the program's name there); its text stays empty.
TEST_F(Window, AnEmptyTitleIsABlankCaption)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = test_wnd_proc;
    wc.lpszClassName = "Untitled";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    // `title` is what the caption shows: the window's text, but for an edit window
    const auto expect_caption = [](HWND h, const std::string& text, const std::string& what, const std::string& title) {
        // The buffer starts with other text, so a GetWindowTextA that wrote nothing could not pass
        // for an empty title.
        char buf[64] = "unchanged";
        GetWindowTextA(h, buf, sizeof buf);
        EXPECT_EQ(std::string(buf), text) << what;
        const QString caption = qt_window(h)->windowTitle();
        if (title.empty()) {
            // An empty Qt title would bring in the program's name, so the caption must hold at
            // least one character, and that must be white space.
            EXPECT_FALSE(caption.isEmpty()) << what;
            EXPECT_TRUE(caption.trimmed().isEmpty()) << what << ": " << caption.toStdString();
        } else {
            EXPECT_EQ(caption, QString::fromStdString(title)) << what;
        }
    };
    for (LPCSTR title : {static_cast<LPCSTR>(nullptr), "", "Aide"}) {
        // The label for failure messages treats null apart, since a null pointer cannot be added
        // to a std::string.
        const std::string what = title ? std::string("\"") + title + "\"" : "null";
        HWND h = CreateWindowExA(0, "Untitled", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        expect_caption(h, title ? title : "", what, title ? title : "");
        // Emptying and then setting the title runs for all three starting titles, so the blank
        // caption is tested both appearing and giving way to real text.
        SetWindowTextA(h, "");
        expect_caption(h, "", what + " then emptied", "");
        SetWindowTextA(h, "Titre");
        expect_caption(h, "Titre", what + " then titled", "Titre");
    }
    // an edit window's text is its content: its caption stays blank
    HWND e = CreateWindowExA(0, "edit", "contenu", WS_OVERLAPPEDWINDOW | ES_MULTILINE, CW_USEDEFAULT, CW_USEDEFAULT,
                             200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    expect_caption(e, "contenu", "edit window", "");
    // New content must not reach the caption either, so the blank title is checked again after the
    // edit window is refilled.
    SetWindowTextA(e, "autre contenu");
    expect_caption(e, "autre contenu", "edit window refilled", "");
}

}  // namespace
