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
    SelectObject(hdc, grid);
    MoveToEx(hdc, f.left, f.top, nullptr);
    LineTo(hdc, f.right, f.top);
    LineTo(hdc, f.right, f.bottom);
    LineTo(hdc, f.left, f.bottom);
    LineTo(hdc, f.left, f.top);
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

void register_analysis_class()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = analysis_wnd_proc;
    wc.hInstance = shell().instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = ANALYSIS_CLASS;
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    // Fails harmlessly when the class is registered already.
    RegisterClassExA(&wc);
}

}  // namespace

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
    shell_state& sh = shell();
    if (!IsWindow(sh.analysis)) {
        register_analysis_class();
        sh.analysis = CreateWindowExA(0, ANALYSIS_CLASS, ANALYSIS_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, ANALYSIS_WIDTH, ANALYSIS_HEIGHT, nullptr, nullptr, sh.instance,
                                      nullptr);
        ShowWindow(sh.analysis, SW_SHOW);
    } else {
        ShowWindow(sh.analysis, SW_RESTORE);
    }
    InvalidateRect(sh.analysis, nullptr, TRUE);
    SetFocus(sh.analysis);
}

void invalidate_views()
{
    shell_state& sh = shell();
    InvalidateRect(sh.main, nullptr, TRUE);
    plan_in_background();
    if (IsWindow(sh.analysis) && IsWindowVisible(sh.analysis))
        InvalidateRect(sh.analysis, nullptr, TRUE);
}

LRESULT CALLBACK analysis_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd, &r);
        draw_analysis(hdc, r.right - r.left, r.bottom - r.top);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == CMD_COPY) {
            copy_drawing(hwnd, draw_analysis_window);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
