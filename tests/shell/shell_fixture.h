// Shared fixture of the shell's tests: the program's main window and scheme
// dialog created as at start-up, message helpers, synthetic input, and the
// count of trajectory computations.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compute/compute.h"
#include "shell/shell.h"
#include "win32/win32.h"
#include "win32/win32_qt.h"
#include "work/pen_colour.h"

// Trajectory computations since the last reset_calcs.
inline unsigned long g_calcs_before = 0;
inline void reset_calcs()
{
    g_calcs_before = calc_trajlist_calls();
}
inline int calcs()
{
    return static_cast<int>(calc_trajlist_calls() - g_calcs_before);
}

// Posts a quit request behind the events already posted: the message loop
// ends once it has handled them.
struct quit_after_queue : QObject {
    quit_after_queue() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool event(QEvent*) override
    {
        PostQuitMessage(0);
        return true;
    }
};

inline void pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

struct point {
    double x;
    double y;
    bool operator==(const point&) const = default;
};

inline std::vector<point> points()
{
    std::vector<point> out;
    const trajlist* t = shell().ed.traj;
    if (t == nullptr)
        return out;
    for (const segtraj* s = t->head; s != nullptr; s = s->next)
        out.push_back({s->pt[0], s->pt[1]});
    return out;
}

inline std::string dlg_text(int id)
{
    char buf[256];
    GetDlgItemTextA(shell().dialog, id, buf, sizeof buf);
    return buf;
}

// The text of a dialog's control.
inline std::string item_text(HWND dlg, int id)
{
    char buf[256];
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

inline std::string window_text(HWND hwnd)
{
    std::string s(std::size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
    const int n = GetWindowTextA(hwnd, s.data(), int(s.size()));
    s.resize(std::size_t(n));
    return s;
}

// A menu item's text without its mnemonic marks ("&Fenêtre" is "Fenêtre").
inline QString plain_text(const QAction* a)
{
    return a->text().remove(QLatin1Char('&'));
}

// What the main window shows of the drawing: its client area above the
// status line.
inline QImage drawing_image()
{
    const RECT r = drawing_rect();
    return qt_widget(shell().main)->grab(QRect(0, 0, r.right, r.bottom)).toImage();
}

// Resizes the main window so that its drawing area is at least width x
// height pixels: on the tests' small screen the main window leaves room for
// the scheme dialog, and a drawing beyond its area is not drawn.
inline void make_room(int width, int height)
{
    RECT w{};
    GetWindowRect(shell().main, &w);
    const RECT d = drawing_rect();
    const int grow_x = std::max(0, width - int(d.right));
    const int grow_y = std::max(0, height - int(d.bottom));
    MoveWindow(shell().main, w.left, w.top, w.right - w.left + grow_x, w.bottom - w.top + grow_y, TRUE);
    QApplication::processEvents();
}

inline bool visible(int id)
{
    return IsWindowVisible(GetDlgItem(shell().dialog, id)) != FALSE;
}

inline bool menu_checked(int id)
{
    return (GetMenuState(GetMenu(shell().main), UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

inline bool radio_checked(int id)
{
    return IsDlgButtonChecked(shell().dialog, id) == BST_CHECKED;
}

// The checked ids among first..last.
inline std::vector<int> checked_radios(int first, int last)
{
    std::vector<int> out;
    for (int id = first; id <= last; ++id)
        if (radio_checked(id))
            out.push_back(id);
    return out;
}

// The enhanced metafile and the PNG picture on the clipboard.
inline std::vector<std::uint8_t> clipboard_emf()
{
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    if (!md || !md->hasFormat(QStringLiteral("image/emf")))
        return {};
    const QByteArray b = md->data(QStringLiteral("image/emf"));
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

inline QImage clipboard_png()
{
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    QImage img;
    if (md)
        img.loadFromData(md->data(QStringLiteral("image/png")), "PNG");
    return img;
}

// The pixels of a picture in a colour.
inline int pixels_of(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The colour of the reference curve.
inline QRgb reference_rgb()
{
    return QRgb(0xff000000u | pen_rgb(PEN_REFERENCE));
}

// Lets the planner finish, then runs the message loop over what it posted.
inline void settle_plan()
{
    shell().planner.wait_idle();
    pump();
    quit_after_queue q;
    run_message_loop();
}

inline POINT screen_of(int x, int y)
{
    POINT p{x, y};
    ClientToScreen(shell().main, &p);
    return p;
}

// The keyboard state GetKeyState reports, as after a key event.
inline void set_keys(bool ctrl, bool shift)
{
    Qt::KeyboardModifiers m;
    if (ctrl)
        m |= Qt::ControlModifier;
    if (shift)
        m |= Qt::ShiftModifier;
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, m);
    QApplication::sendEvent(qt_widget(shell().main), &e);
}

inline LRESULT send_command(HWND hwnd, int id)
{
    return SendMessageA(hwnd, WM_COMMAND, WPARAM(id), 0);
}

// A press as the window sees it: the key bits in wParam and, for the
// Ctrl + Shift rows, the keyboard state.
inline LRESULT press(UINT msg, int x, int y, WPARAM keys = 0)
{
    set_keys((keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
    return SendMessageA(shell().main, msg, keys, MAKELPARAM(WORD(x), WORD(y)));
}

inline LRESULT vscroll(int bar_id, WORD request, WORD thumb = 0)
{
    return SendMessageA(shell().dialog, WM_VSCROLL, MAKEWPARAM(request, thumb),
                        reinterpret_cast<LPARAM>(GetDlgItem(shell().dialog, bar_id)));
}

class shell_fixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start()
    {
        stop();
        win32_set_sound_output(false);
        main = create_main_window(GetModuleHandleA(nullptr));
        ASSERT_NE(main, nullptr);
        ShowWindow(main, SW_SHOW);
        dialog = shell().dialog;
        ASSERT_NE(dialog, nullptr);
        pump();
        reset_calcs();
    }
    void stop()
    {
        // what the last window handed to the session writer, written before
        // its folder goes
        flush_session();
        win32_reset();
        // The layer forgot the windows and fonts without messages.
        shell().help = nullptr;
        shell().help_font = nullptr;
        shell().analysis = nullptr;
        shell().limits = nullptr;
    }
    // Appends points with Ctrl + right presses, then forgets their computations.
    void add_points(const std::vector<std::pair<int, int>>& pts)
    {
        for (auto [x, y] : pts) {
            press(WM_RBUTTONDOWN, x, y, MK_CONTROL);
            SendMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
        }
        reset_calcs();
    }
    std::size_t sounds() const { return win32_sound_requests().size(); }

    HWND main = nullptr;
    HWND dialog = nullptr;
};
