// The plot windows (the curvature analysis, the speed profile): their
// class, placement beside the main window, the messages they share, and the
// wheel's zoom and the drag along their horizontal axis.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shell/shell.h"

namespace {

// Opens or reshows a plot window, answers the messages plot windows treat alike, and turns the
// wheel and the drag into a new plot_span. A window's own procedure takes what it treats in its
// own way and hands the rest to plot_window_message. plot_press keeps the span as it was when the
// button went down and plot_drag_to reckons from that copy, so the press must come first. Window
// handle, span and drag belong to the caller.
constexpr double ZOOM_STEP = 1.25;  // per notch of the wheel

}  // namespace

void show_plot_window(HWND& window, const char* cls, const char* title, int width, int height, WNDPROC proc)
{
    shell_state& sh = shell();
    if (!IsWindow(window)) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = sh.instance;
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = cls;
        wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
        // Fails harmlessly when the class is registered already.
        RegisterClassExA(&wc);
        // owned by the main window, beside it
        window = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                 sh.main, nullptr, sh.instance, nullptr);
        ShowWindow(window, SW_SHOW);
        place_beside_main(window);
    } else {
        // A closed plot window is only hidden, so its handle still holds; SW_RESTORE shows it
        // again, also when it was minimized.
        ShowWindow(window, SW_RESTORE);
    }
    InvalidateRect(window, nullptr, TRUE);
    SetFocus(window);
}

LRESULT plot_window_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, void (*draw)(HDC, int, int),
                            void (*draw_window)(HDC))
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd, &r);
        draw(hdc, r.right - r.left, r.bottom - r.top);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == CMD_COPY) {
            copy_drawing(hwnd, draw_window);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

int message_x(LPARAM lparam)
{
    // Through SHORT the sign survives: a low word of 0xFFF6 is -10, left of the origin, not 65526.
    return SHORT(LOWORD(std::uintptr_t(lparam)));
}

int message_y(LPARAM lparam)
{
    return SHORT(HIWORD(std::uintptr_t(lparam)));
}

const plot_view* plot_under(const plot_view* const* plots, int count, int x, int y)
{
    for (int k = 0; k < count; ++k)
        if (plots[k]->right > plots[k]->left && plot_contains(*plots[k], x, y))
            return plots[k];
    return nullptr;
}

bool plot_wheel(HWND hwnd, WPARAM wparam, LPARAM lparam, const plot_view* const* plots, int count, plot_span& span,
                double whole)
{
    // The wheel's message carries screen coordinates, unlike the button and move messages, so they
    // are converted before the plots are searched.
    POINT p{message_x(lparam), message_y(lparam)};
    ScreenToClient(hwnd, &p);
    const plot_view* f = plot_under(plots, count, p.x, p.y);
    if (f == nullptr || !(whole > 0.0))
        return false;
    const double notches = double(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
    // One notch forward gives 1.25^-1 = 0.8, one back 1.25; a fine wheel may send part of a notch,
    // which the power takes as well.
    zoom_span(span, 0.0, whole, axis_value(f->x, p.x), std::pow(ZOOM_STEP, -notches));
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

void plot_press(plot_drag& drag, bool on_plot, int x, const plot_span& span)
{
    drag.on = on_plot;
    drag.x = x;
    drag.from = span;
}

void plot_drag_to(HWND hwnd, WPARAM wparam, int x, plot_drag& drag, plot_span& span, double whole,
                  plot_view* const* plots, int count)
{
    // A button released outside the window may not be reported here, so the first move without it
    // ends the drag.
    if (!drag.on || (wparam & MK_LBUTTON) == 0 || count < 1) {
        drag.on = false;
        return;
    }
    const plot_view& f = *plots[0];
    const double per_pixel = (f.x.hi - f.x.lo) / double(std::max(1, f.right - f.left));
    // Starting again from the span at the press keeps rounding from adding up over the moves. With
    // 10 units over 500 pixels, 50 pixels to the right pan by -1, so the curve follows the
    // pointer.
    span = drag.from;
    pan_span(span, 0.0, whole, -double(x - drag.x) * per_pixel);
    // a cursor set after this reads the plots as they will be drawn
    for (int k = 0; k < count; ++k) {
        plots[k]->x.lo = span.lo;
        plots[k]->x.hi = span.hi;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}
