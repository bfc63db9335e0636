// The curvature analysis window: kappa and dkappa/ds against arc length,
// redrawn after every recomputation of the main window and when resized.
// Closing it only hides it; its "Copier" (Ctrl+C while it has the focus)
// copies its drawing to the clipboard.
#include <algorithm>

#include "shell/shell.h"

namespace {

constexpr COLORREF GRID_COLOR = RGB(192, 192, 192);
constexpr int TICK = 4;  // half height of a joint tick
constexpr int TEXT_MARGIN = 10;
constexpr int MIN_SAMPLES = 200;

void text_out(HDC hdc, int x, int y, const std::string& text)
{
#ifdef _WIN32
    // The ANSI code page has no κ: on Windows these texts stay UTF-8 and are
    // drawn wide.
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    TextOutW(hdc, x, y, wide.data(), n);
#else
    TextOutA(hdc, x, y, text.c_str(), int(text.size()));
#endif
}

// Box and zero line in the grid pen, joint ticks and the curve in black, the
// extremes above the box.
void draw_plot(HDC hdc, HPEN grid, const plot_frame& f, const curv_view& v, bool derivative, const char* name)
{
    draw_plot_box(hdc, grid, f.left, f.top, f.right, f.bottom);
    const int y0 = plot_y(f, 0.0);
    MoveToEx(hdc, f.left, y0, nullptr);
    LineTo(hdc, f.right, y0);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (const curv_joint& j : v.joints) {
        const int x = plot_x(f, j.s);
        MoveToEx(hdc, x, y0 - TICK, nullptr);
        LineTo(hdc, x, y0 + TICK + 1);
    }
    bool pen_down = false;
    bool any = false;
    for (const curv_sample& p : v.points) {
        if (!p.c.defined) {
            pen_down = false;
            continue;
        }
        const int x = plot_x(f, p.s);
        const int y = plot_y(f, derivative ? p.c.dkappa_ds : p.c.kappa);
        if (pen_down)
            LineTo(hdc, x, y);
        else
            MoveToEx(hdc, x, y, nullptr);
        pen_down = true;
        any = true;
    }
    text_out(hdc, f.left, f.label_y, any ? curv_extremes_text(name, f) : std::string(name) + " : aucune valeur");
}

void draw_analysis_window(HDC hdc)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(shell().analysis, &r);
    draw_analysis(hdc, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void draw_plot_box(HDC hdc, HPEN pen, int left, int top, int right, int bottom)
{
    SelectObject(hdc, pen);
    MoveToEx(hdc, left, top, nullptr);
    LineTo(hdc, right, top);
    LineTo(hdc, right, bottom);
    LineTo(hdc, left, bottom);
    LineTo(hdc, left, top);
}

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
        window = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                 nullptr, nullptr, sh.instance, nullptr);
        ShowWindow(window, SW_SHOW);
    } else {
        ShowWindow(window, SW_RESTORE);
    }
    InvalidateRect(window, nullptr, TRUE);
    SetFocus(window);
}

void draw_analysis(HDC hdc, int width, int height)
{
    shell_state& sh = shell();
    curv_view& v = sh.analysis_view;
    // About two samples per pixel of the plots.
    fill_curv_view(sh.ed.traj, std::max(MIN_SAMPLES, 2 * width), v);
    plot_frame kappa;
    plot_frame dkappa;
    layout_curv_plots(width, height, v, kappa, dkappa);
    HPEN grid = CreatePen(PS_SOLID, 1, GRID_COLOR);
    draw_plot(hdc, grid, kappa, v, false, "κ");
    draw_plot(hdc, grid, dkappa, v, true, "dκ/ds");
    DeleteObject(grid);
    text_out(hdc, TEXT_MARGIN, dkappa.bottom + TEXT_MARGIN,
             v.slen > 0.0 ? curv_jump_text(v.jump) : std::string("Aucune courbe : placer au moins deux points"));
}

void show_analysis()
{
    show_plot_window(shell().analysis, ANALYSIS_CLASS, ANALYSIS_TITLE, ANALYSIS_WIDTH, ANALYSIS_HEIGHT,
                     analysis_wnd_proc);
}

void invalidate_views()
{
    shell_state& sh = shell();
    InvalidateRect(sh.main, nullptr, TRUE);
    plan_in_background();
    if (IsWindow(sh.analysis) && IsWindowVisible(sh.analysis))
        InvalidateRect(sh.analysis, nullptr, TRUE);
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

LRESULT CALLBACK analysis_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return plot_window_message(hwnd, msg, wparam, lparam, draw_analysis, draw_analysis_window);
}
