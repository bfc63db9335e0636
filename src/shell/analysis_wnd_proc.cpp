// The curvature analysis window: kappa and dkappa/ds against arc length,
// redrawn after every recomputation of the main window and when resized.
// The wheel zooms the arc length around the pointer, a drag with the left
// button moves it; the pointer over a plot is the cursor, marked on the
// main window's curve and read out below the plots. Closing the window
// only hides it; its "Copier" (Ctrl+C while it has the focus) copies its
// drawing.
#include <algorithm>
#include <cmath>

#include "shell/plot_paint.h"
#include "shell/shell.h"

namespace {

constexpr int TEXT_MARGIN = 10;
constexpr int MIN_SAMPLES = 200;
constexpr int MAX_SAMPLES = 20000;  // however deep the zoom
constexpr int JOINT_TICK = 4;       // half height of a joint tick
constexpr int JOINT_GAP = 5;        // pixels between joint ticks, at least
constexpr double ZOOM_STEP = 1.25;  // per notch of the wheel

// Box and zero line, ticks and labels while there is a curve, joint ticks
// (thinned) and the curve in black, the cursor, the extremes above the box.
void draw_plot(HDC hdc, const plot_pens& pens, const plot_view& f, const char* name, const char* unit, bool derivative)
{
    shell_state& sh = shell();
    const curv_view& v = sh.analysis_view;
    analysis_plots& a = sh.analysis_plot;
    if (v.slen > 0.0)
        draw_plot_frame(hdc, pens, f, CURV_S_UNIT, unit, a.ticks);
    else
        draw_plot_box(hdc, pens, f);
    const int y0 = plot_y(f, 0.0);
    thin_marks(v.joint_s, f.x, JOINT_GAP, a.marks);
    for (int x : a.marks) {
        MoveToEx(hdc, x, y0 - JOINT_TICK, nullptr);
        LineTo(hdc, x, y0 + JOINT_TICK + 1);
    }
    bool any = false;
    plot_line line = begin_plot_line(hdc, f);
    for (const curv_sample& p : v.points) {
        if (!p.c.defined) {
            plot_line_gap(line);
            continue;
        }
        plot_line_to(line, p.s, derivative ? p.c.dkappa_ds : p.c.kappa);
        any = true;
    }
    if (a.cursor.on)
        draw_plot_cursor(hdc, pens, f, a.cursor.s);
    plot_text(hdc, f.left, f.label_y, any ? curv_extremes_text(name, f) : std::string(name) + " : aucune valeur");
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

// About two samples per pixel of the span shown.
int resolution_for(int width)
{
    const shell_state& sh = shell();
    const plot_span& span = sh.analysis_plot.span;
    double n = std::max(MIN_SAMPLES, 2 * width);
    const double shown = span.hi - span.lo;
    if (span.zoomed && shown > 0.0 && sh.analysis_view.slen > 0.0)
        n *= sh.analysis_view.slen / shown;
    return int(std::min(n, double(MAX_SAMPLES)));
}

// The plot under client point (x, y), or none.
const plot_view* plot_at(int x, int y)
{
    const analysis_plots& a = shell().analysis_plot;
    for (const plot_view* f : {&a.kappa, &a.dkappa})
        if (f->right > f->left && plot_contains(*f, x, y))
            return f;
    return nullptr;
}

// The cursor at arc length s, or off: its mark on the main curve follows,
// and both windows are redrawn when it changed.
void set_cursor(bool on, double s)
{
    shell_state& sh = shell();
    analysis_plots& a = sh.analysis_plot;
    if (!on && !a.cursor.on)
        return;
    if (on && !a.fresh) {
        // the trajectory changed since the last drawing: its table first
        fill_curv_view(sh.ed.traj, a.resolution, sh.analysis_view);
        a.fresh = true;
    }
    if (on)
        curv_cursor_at(sh.ed.traj, s, a.cursor);
    else
        a.cursor = curv_cursor{};
    sh.mark = {a.cursor.on, a.cursor.x, a.cursor.y};
    InvalidateRect(sh.main, nullptr, TRUE);
    InvalidateRect(sh.analysis, nullptr, TRUE);
}

int client_x(LPARAM lparam)
{
    return SHORT(LOWORD(std::uintptr_t(lparam)));
}

int client_y(LPARAM lparam)
{
    return SHORT(HIWORD(std::uintptr_t(lparam)));
}

LRESULT wheel(HWND hwnd, WPARAM wparam, LPARAM lparam)
{
    POINT p{client_x(lparam), client_y(lparam)};
    ScreenToClient(hwnd, &p);
    const plot_view* f = plot_at(p.x, p.y);
    shell_state& sh = shell();
    if (f == nullptr || !(sh.analysis_view.slen > 0.0))
        return DefWindowProcA(hwnd, WM_MOUSEWHEEL, wparam, lparam);
    const double notches = double(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
    zoom_span(sh.analysis_plot.span, 0.0, sh.analysis_view.slen, axis_value(f->x, p.x), std::pow(ZOOM_STEP, -notches));
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

void pointer_moved(HWND hwnd, WPARAM wparam, int x, int y)
{
    shell_state& sh = shell();
    analysis_plots& a = sh.analysis_plot;
    if (a.dragging && (wparam & MK_LBUTTON) != 0) {
        const plot_view& f = a.kappa;
        const double per_pixel = (f.x.hi - f.x.lo) / double(std::max(1, f.right - f.left));
        a.span = a.drag_from;
        pan_span(a.span, 0.0, sh.analysis_view.slen, -double(x - a.drag_x) * per_pixel);
        // the cursor below reads the plots as they will be drawn
        for (plot_view* p : {&a.kappa, &a.dkappa}) {
            p->x.lo = a.span.lo;
            p->x.hi = a.span.hi;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
    } else {
        a.dragging = false;
    }
    const plot_view* f = plot_at(x, y);
    if (f != nullptr && sh.analysis_view.slen > 0.0)
        set_cursor(true, axis_value(f->x, x));
    else
        set_cursor(false, 0.0);
}

}  // namespace

void draw_analysis(HDC hdc, int width, int height)
{
    shell_state& sh = shell();
    curv_view& v = sh.analysis_view;
    analysis_plots& a = sh.analysis_plot;
    a.resolution = resolution_for(width);
    fill_curv_view(sh.ed.traj, a.resolution, v);
    a.fresh = true;
    layout_curv_plots(width, height, v, a.span, a.kappa, a.dkappa);
    plot_pens pens = create_plot_pens();
    draw_plot(hdc, pens, a.kappa, "κ", CURV_KAPPA_UNIT, false);
    draw_plot(hdc, pens, a.dkappa, "dκ/ds", CURV_DKAPPA_UNIT, true);
    delete_plot_pens(hdc, pens);
    plot_text(hdc, TEXT_MARGIN, curv_summary_line(a.dkappa),
              v.slen > 0.0 ? curv_jump_text(v.jump) : std::string("Aucune courbe : placer au moins deux points"));
    if (a.cursor.on)
        plot_text(hdc, TEXT_MARGIN, curv_cursor_line(a.dkappa), curv_cursor_text(a.cursor));
}

void show_analysis()
{
    shell_state& sh = shell();
    if (!IsWindow(sh.analysis)) {
        register_analysis_class();
        // owned by the main window, beside it
        sh.analysis = CreateWindowExA(0, ANALYSIS_CLASS, ANALYSIS_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, ANALYSIS_WIDTH, ANALYSIS_HEIGHT, sh.main, nullptr, sh.instance,
                                      nullptr);
        sh.analysis_plot = analysis_plots{};
        ShowWindow(sh.analysis, SW_SHOW);
        place_beside_main(sh.analysis);
    } else {
        ShowWindow(sh.analysis, SW_RESTORE);
    }
    InvalidateRect(sh.analysis, nullptr, TRUE);
    SetFocus(sh.analysis);
}

void invalidate_views()
{
    shell_state& sh = shell();
    // The trajectory may have changed: the cursor's place on it is gone.
    sh.analysis_plot.fresh = false;
    sh.analysis_plot.cursor = curv_cursor{};
    sh.mark = curve_mark{};
    // the comparison's figures follow every change, measured once here
    // rather than at every pointer move, on the length the status line shows
    sh.arc_known = false;
    sh.reference_shown = sh.ed.reference_on ? shown_text(reference_summary(sh.ed, work_arc_length())) : "";
    InvalidateRect(sh.main, nullptr, TRUE);
    // the motion of the new trajectory, planned off this thread
    plan_in_background();
    if (IsWindow(sh.status))
        InvalidateRect(sh.status, nullptr, TRUE);
    if (IsWindow(sh.analysis) && IsWindowVisible(sh.analysis))
        InvalidateRect(sh.analysis, nullptr, TRUE);
}

LRESULT CALLBACK analysis_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    analysis_plots& a = shell().analysis_plot;
    // its own: the cursor, the zoom and the drag; painting, resizing,
    // hiding and the copy as in every plot window
    switch (msg) {
    case WM_CLOSE:
        a.dragging = false;
        set_cursor(false, 0.0);
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_MOUSEWHEEL: return wheel(hwnd, wparam, lparam);
    case WM_LBUTTONDOWN:
        a.dragging = plot_at(client_x(lparam), client_y(lparam)) != nullptr;
        a.drag_x = client_x(lparam);
        a.drag_from = a.span;
        return 0;
    case WM_LBUTTONUP: a.dragging = false; return 0;
    case WM_MOUSEMOVE: pointer_moved(hwnd, wparam, client_x(lparam), client_y(lparam)); return 0;
    default: return plot_window_message(hwnd, msg, wparam, lparam, draw_analysis, draw_analysis_window);
    }
}
