// The curvature analysis window: kappa and dkappa/ds against arc length,
// the reference's in its colour under them while comparing, redrawn after
// every recomputation of the main window and when resized.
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

// Box and zero line, ticks and labels while there is a curve, joint ticks
// One curve's values as a polyline in the pen in force; false when none is
// defined.
bool draw_curv_line(HDC hdc, const plot_view& f, const curv_view& v, bool derivative)
{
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
    return any;
}

// The reference's view while comparing and it could be computed, or none.
const curv_view* reference_view()
{
    const shell_state& sh = shell();
    return sh.ed.reference_on && sh.ed.reference_ok ? &sh.analysis_reference : nullptr;
}

// (thinned), the reference's curve in its colour and the curve in black over
// it, the cursor, the extremes above the box.
void draw_plot(HDC hdc, const plot_pens& pens, const plot_view& f, const char* name, const char* unit, bool derivative)
{
    shell_state& sh = shell();
    const curv_view& v = sh.analysis_view;
    analysis_plots& a = sh.analysis_plot;
    const curv_view* ref = reference_view();
    if (v.slen > 0.0 || ref != nullptr)
        draw_plot_frame(hdc, pens, f, CURV_S_UNIT, unit, a.ticks);
    else
        draw_plot_box(hdc, pens, f);
    const int y0 = plot_y(f, 0.0);
    thin_marks(v.joint_s, f.x, JOINT_GAP, a.marks);
    for (int x : a.marks) {
        MoveToEx(hdc, x, y0 - JOINT_TICK, nullptr);
        LineTo(hdc, x, y0 + JOINT_TICK + 1);
    }
    if (ref != nullptr) {
        SelectObject(hdc, pens.reference);
        draw_curv_line(hdc, f, *ref, derivative);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
    }
    const bool any = draw_curv_line(hdc, f, v, derivative);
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
    const plot_view* plots[] = {&a.kappa, &a.dkappa};
    return plot_under(plots, 2, x, y);
}

// The arc length the plots span: the curve's, or the longer of it and the
// reference's.
double whole_span()
{
    const shell_state& sh = shell();
    const curv_view* ref = reference_view();
    return ref != nullptr ? std::max(sh.analysis_view.slen, ref->slen) : sh.analysis_view.slen;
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

void pointer_moved(HWND hwnd, WPARAM wparam, int x, int y)
{
    shell_state& sh = shell();
    analysis_plots& a = sh.analysis_plot;
    plot_view* plots[] = {&a.kappa, &a.dkappa};
    plot_drag_to(hwnd, wparam, x, a.drag, a.span, whole_span(), plots, 2);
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
    const bool compared = sh.ed.reference_on && sh.ed.reference_ok;
    fill_curv_view(compared ? sh.ed.reference : nullptr, a.resolution, sh.analysis_reference);
    const curv_view* ref = reference_view();
    layout_curv_plots(width, height, v, ref, a.span, a.kappa, a.dkappa);
    plot_pens pens = create_plot_pens();
    draw_plot(hdc, pens, a.kappa, "κ", CURV_KAPPA_UNIT, false);
    draw_plot(hdc, pens, a.dkappa, "dκ/ds", CURV_DKAPPA_UNIT, true);
    delete_plot_pens(hdc, pens);
    std::string summary = "Aucune courbe : placer au moins deux points";
    if (v.slen > 0.0)
        summary = ref != nullptr ? curv_compare_text(v, *ref) : curv_jump_text(v.jump);
    if (v.slen > 0.0 && sh.ed.reference_on && ref == nullptr)
        summary += " · référence non calculable";
    plot_text(hdc, TEXT_MARGIN, curv_summary_line(a.dkappa), summary);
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
    clear_profile_cursor();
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
        a.drag.on = false;
        set_cursor(false, 0.0);
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_MOUSEWHEEL: {
        const plot_view* plots[] = {&a.kappa, &a.dkappa};
        if (plot_wheel(hwnd, wparam, lparam, plots, 2, a.span, whole_span()))
            return 0;
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    case WM_LBUTTONDOWN:
        plot_press(a.drag, plot_at(message_x(lparam), message_y(lparam)) != nullptr, message_x(lparam), a.span);
        return 0;
    case WM_LBUTTONUP: a.drag.on = false; return 0;
    case WM_MOUSEMOVE: pointer_moved(hwnd, wparam, message_x(lparam), message_y(lparam)); return 0;
    default: return plot_window_message(hwnd, msg, wparam, lparam, draw_analysis, draw_analysis_window);
    }
}
