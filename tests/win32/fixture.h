// Shared fixture of the layer's tests: a recording window procedure whose
// behaviour a test can extend, and synthetic mouse input.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "win32/win32.h"
#include "win32/win32_qt.h"

// Supplies a window procedure that logs its messages, helpers that search the log and send Qt
// events, and a base class that resets this state around each test. Messages of a window from
// make_window() go to test_wnd_proc, which appends them to g_log, asks g_hook and falls back to
// default processing. Log and hook are shared by the windows of a test, so a test that counts from
// a certain point has to clear the log there.
struct logged {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
};

inline std::vector<logged> g_log;
// A test's own handling; no value means default processing.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_hook;

// Logs before the hook runs, so messages sent while this one is handled stand after it in g_log.
inline LRESULT test_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    g_log.push_back({hwnd, msg, wparam, lparam});
    if (g_hook)
        if (std::optional<LRESULT> r = g_hook(hwnd, msg, wparam, lparam))
            return *r;
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

inline std::vector<logged> messages(UINT msg)
{
    std::vector<logged> out;
    for (const logged& l : g_log)
        if (l.msg == msg)
            out.push_back(l);
    return out;
}

inline void send_mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    // sendEvent delivers before it returns, so the event can live on the stack and its effects can
    // be checked at once.
    QApplication::sendEvent(w, &e);
}

inline void pump()
{
    // Handling one event may queue others, such as a repaint after a resize; the repeated passes
    // let those run too.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class win32_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32_reset();
        g_log.clear();
        g_hook = nullptr;
    }
    void TearDown() override
    {
        win32_reset();
        g_log.clear();
        g_hook = nullptr;
    }
    // Registers a main-window class with the given styles and menu and creates it.
    HWND make_window(UINT cls_style = CS_HREDRAW | CS_VREDRAW, LPCSTR menu = nullptr, LPCSTR cls = "TestWnd")
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = cls_style;
        wc.lpfnWndProc = test_wnd_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = menu;
        wc.lpszClassName = cls;
        wc.hIconSm = wc.hIcon;
        // A name that is already registered is refused, so a second window in the same test needs
        // another cls.
        if (!RegisterClassExA(&wc))
            return nullptr;
        return CreateWindowExA(0, cls, "Fenêtre de test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
};
