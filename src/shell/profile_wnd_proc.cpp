// The speed profile window ("Profil de vitesse"): the last finished plan of
// the work against time, on the plots of the curvature analysis. At the top
// the path speed with the feed (dashed) and the speed each limit alone
// would allow; below it the velocity, acceleration and jerk of both axes (x
// black, y red) with their limits dashed; while comparing, the reference's
// plan in the reference's colour under them; the stops as vertical lines;
// under the plots the summary of both plans. The wheel zooms the time
// around the pointer, a drag with the left button moves it; the pointer
// over a plot is the cursor, marked on the main window's curve at the arc
// length the plan reaches then and read out below the plots. Redrawn after
// every plan and when resized; closing it only hides it; its "Copier"
// (Ctrl+C while it has the focus) copies its drawing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "eval/eval.h"
#include "shell/plot_paint.h"
#include "shell/shell.h"
#include "work/pen_colour.h"
#include "work/speed_colour.h"

namespace {

constexpr COLORREF Y_COLOR = RGB(208, 0, 0);
constexpr COLORREF STOP_COLOR = RGB(192, 0, 192);
constexpr COLORREF VEL_BOUND_COLOR = RGB(0, 160, 0);
constexpr COLORREF ACC_BOUND_COLOR = RGB(224, 128, 0);
constexpr COLORREF JERK_BOUND_COLOR = RGB(128, 0, 224);
constexpr int TEXT_MARGIN = 10;
constexpr int STOP_GAP = 3;        // pixels between stop lines, at least
constexpr int REFERENCE_STOP = 6;  // height of a reference's stop mark above the box's bottom

// The pens of the profile beside the plots' own.
struct profile_pens {
    HPEN y = nullptr;
    HPEN reference_y = nullptr;
    HPEN stop = nullptr;
    HPEN bound[3] = {nullptr, nullptr, nullptr};
};

profile_pens create_profile_pens()
{
    return {CreatePen(PS_SOLID, 1, Y_COLOR),
            CreatePen(PS_SOLID, 1, plot_colour(pen_rgb(PEN_REFERENCE_COMB))),
            CreatePen(PS_SOLID, 1, STOP_COLOR),
            {CreatePen(PS_SOLID, 1, VEL_BOUND_COLOR), CreatePen(PS_SOLID, 1, ACC_BOUND_COLOR),
             CreatePen(PS_SOLID, 1, JERK_BOUND_COLOR)}};
}

void delete_profile_pens(HDC hdc, profile_pens& pens)
{
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (HPEN p : {pens.y, pens.reference_y, pens.stop, pens.bound[0], pens.bound[1], pens.bound[2]})
        DeleteObject(p);
    pens = profile_pens{};
}

const motion_result* reference_result(const motion_plan& p)
{
    return p.reference.on && p.reference.report.status == MOTION_OK ? &p.reference.result : nullptr;
}

// The times a plan stops at: those of the first station at each stop's
// arc length.
void stop_times(const motion_result& m, std::vector<double>& out)
{
    out.clear();
    std::size_t st = 0;
    for (double s : m.stops) {
        while (st < m.stations.size() && m.stations[st].s < s)
            ++st;
        if (st == m.stations.size())
            break;
        out.push_back(m.stations[st].t);
    }
}

// One plot's values of a plan's samples, in the pen in force.
void draw_samples(HDC hdc, const plot_view& f, const motion_result& m, int kind, int axis)
{
    plot_line line = begin_plot_line(hdc, f);
    for (const motion_sample& q : m.samples)
        plot_line_to(line, q.t, profile_value(q, kind, axis));
}

// A bound of the stations, drawn where it lies within the range shown (no
// arrow heads: a bound far above the speed is no clipped value).
template <class Value>
void draw_bound(HDC hdc, const plot_view& f, const std::vector<motion_bound>& b, Value value)
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    plot_line line = begin_plot_line(hdc, f);
    for (const motion_bound& p : b) {
        const double v = value(p);
        plot_line_to(line, p.t, v <= f.y.hi ? v : none);
    }
}

void draw_stops(HDC hdc, const profile_pens& pens, const plot_pens& plot, const plot_view& f)
{
    profile_plots& pp = shell().profile_plot;
    const motion_plan& plan = shell().plan;
    std::vector<double>& times = pp.stops;
    if (const motion_result* r = reference_result(plan)) {
        stop_times(*r, times);
        thin_marks(times, f.x, STOP_GAP, pp.marks);
        SelectObject(hdc, plot.reference);
        for (int x : pp.marks) {
            MoveToEx(hdc, x, f.bottom - REFERENCE_STOP, nullptr);
            LineTo(hdc, x, f.bottom);
        }
    }
    stop_times(plan.result, times);
    thin_marks(times, f.x, STOP_GAP, pp.marks);
    SelectObject(hdc, pens.stop);
    for (int x : pp.marks) {
        MoveToEx(hdc, x, f.top + 1, nullptr);
        LineTo(hdc, x, f.bottom);
    }
    SelectObject(hdc, GetStockObject(BLACK_PEN));
}

// One plot: its frame, the stops, its reference's values, its bounds or
// limits and its values, the cursor, its title.
void draw_plot(HDC hdc, const plot_pens& plot, const profile_pens& pens, int kind)
{
    shell_state& sh = shell();
    profile_plots& pp = sh.profile_plot;
    const plot_view& f = pp.view.plot[kind];
    const motion_plan& plan = sh.plan;
    const motion_limits& lim = plan.limits;
    draw_plot_frame(hdc, plot, f, PROFILE_T_UNIT, profile_unit(kind), pp.ticks);
    draw_stops(hdc, pens, plot, f);
    const int axes = kind == PROFILE_SPEED ? 1 : 2;
    if (const motion_result* r = reference_result(plan))
        for (int i = 0; i < axes; ++i) {
            SelectObject(hdc, i == 0 ? plot.reference : pens.reference_y);
            draw_samples(hdc, f, *r, kind, i);
        }
    if (kind == PROFILE_SPEED) {
        SelectObject(hdc, pens.bound[0]);
        draw_bound(hdc, f, plan.bounds, [](const motion_bound& b) { return b.vel; });
        SelectObject(hdc, pens.bound[1]);
        draw_bound(hdc, f, plan.bounds, [](const motion_bound& b) { return b.acc; });
        SelectObject(hdc, pens.bound[2]);
        draw_bound(hdc, f, plan.bounds, [](const motion_bound& b) { return b.jerk; });
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        draw_plot_level(hdc, f, lim.feed);
    } else {
        const double* limit = kind == PROFILE_VEL   ? lim.vmax
                              : kind == PROFILE_ACC ? lim.amax
                              : lim.jerk_limited    ? lim.jmax
                                                    : nullptr;
        for (int i = 0; i < 2 && limit != nullptr; ++i) {
            SelectObject(hdc, i == 0 ? GetStockObject(BLACK_PEN) : pens.y);
            draw_plot_level(hdc, f, limit[i]);
            draw_plot_level(hdc, f, -limit[i]);
        }
    }
    for (int i = axes - 1; i >= 0; --i) {
        SelectObject(hdc, i == 0 ? GetStockObject(BLACK_PEN) : pens.y);
        draw_samples(hdc, f, plan.result, kind, i);
    }
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    if (pp.cursor.on)
        draw_plot_cursor(hdc, plot, f, pp.cursor.t);
    plot_text(hdc, f.left, f.label_y, profile_title(kind, lim, reference_result(plan) != nullptr));
}

void draw_profile_window(HDC hdc)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(shell().profile, &r);
    draw_profile(hdc, r.right - r.left, r.bottom - r.top);
}

// The plots as an array, for the shared plot messages.
struct plot_list {
    plot_view* p[PROFILE_PLOTS];
};

plot_list plots()
{
    profile_view& v = shell().profile_plot.view;
    return {{&v.plot[0], &v.plot[1], &v.plot[2], &v.plot[3]}};
}

// The cursor at time t, or off: its mark on the main curve follows, and
// both windows are redrawn when it changed.
void set_cursor(bool on, double t)
{
    shell_state& sh = shell();
    profile_cursor& c = sh.profile_plot.cursor;
    if (!on && !c.on)
        return;
    if (on && !c.on && sh.ed.traj != nullptr && sh.ed.traj->count >= 2)
        gens_trajlist(sh.ed.traj);  // the place on the curve is read by arc length
    if (on)
        profile_cursor_at(sh.plan, sh.ed.traj, t, c);
    else
        c = profile_cursor{};
    sh.mark = {c.on, c.x, c.y};
    InvalidateRect(sh.main, nullptr, TRUE);
    InvalidateRect(sh.profile, nullptr, TRUE);
}

void pointer_moved(HWND hwnd, WPARAM wparam, int x, int y)
{
    shell_state& sh = shell();
    profile_plots& pp = sh.profile_plot;
    plot_list l = plots();
    plot_drag_to(hwnd, wparam, x, pp.drag, pp.span, profile_duration(sh.plan), l.p, PROFILE_PLOTS);
    const plot_view* f = plot_under(l.p, PROFILE_PLOTS, x, y);
    if (f != nullptr && profile_duration(sh.plan) > 0.0)
        set_cursor(true, axis_value(f->x, x));
    else
        set_cursor(false, 0.0);
}

}  // namespace

void draw_profile(HDC hdc, int width, int height)
{
    shell_state& sh = shell();
    profile_plots& pp = sh.profile_plot;
    const motion_plan& plan = sh.plan;
    if (!(profile_duration(plan) > 0.0) || plan.result.samples.empty()) {
        for (plot_view& f : pp.view.plot)
            f = plot_view{};  // nothing under the pointer
        plot_text(hdc, TEXT_MARGIN, TEXT_MARGIN, plan_summary(plan));
        return;
    }
    layout_profile_plots(width, height, plan, pp.span, pp.view);
    plot_pens plot = create_plot_pens();
    profile_pens pens = create_profile_pens();
    for (int k = 0; k < PROFILE_PLOTS; ++k)
        draw_plot(hdc, plot, pens, k);
    delete_profile_pens(hdc, pens);
    delete_plot_pens(hdc, plot);
    plot_text(hdc, TEXT_MARGIN, profile_text_line(pp.view, 0), plan_summary(plan));
    if (pp.cursor.on) {
        plot_text(hdc, TEXT_MARGIN, profile_text_line(pp.view, 1), profile_cursor_text(pp.cursor));
        plot_text(hdc, TEXT_MARGIN, profile_text_line(pp.view, 2), profile_axes_text(pp.cursor));
    }
}

void clear_profile_cursor()
{
    shell_state& sh = shell();
    if (!sh.profile_plot.cursor.on)
        return;
    sh.profile_plot.cursor = profile_cursor{};
    sh.mark = curve_mark{};
    InvalidateRect(sh.main, nullptr, TRUE);
}

void show_profile()
{
    show_plot_window(shell().profile, PROFILE_CLASS, PROFILE_TITLE, PROFILE_WIDTH, PROFILE_HEIGHT, profile_wnd_proc);
}

LRESULT CALLBACK profile_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    shell_state& sh = shell();
    profile_plots& pp = sh.profile_plot;
    // its own: the cursor, the zoom and the drag; painting, resizing,
    // hiding and the copy as in every plot window
    switch (msg) {
    case WM_CLOSE:
        pp.drag.on = false;
        set_cursor(false, 0.0);
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_MOUSEWHEEL: {
        plot_list l = plots();
        const plot_view* const* shown = l.p;
        if (plot_wheel(hwnd, wparam, lparam, shown, PROFILE_PLOTS, pp.span, profile_duration(sh.plan)))
            return 0;
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    case WM_LBUTTONDOWN: {
        plot_list l = plots();
        const bool on = plot_under(l.p, PROFILE_PLOTS, message_x(lparam), message_y(lparam)) != nullptr;
        plot_press(pp.drag, on, message_x(lparam), pp.span);
        return 0;
    }
    case WM_LBUTTONUP: pp.drag.on = false; return 0;
    case WM_MOUSEMOVE: pointer_moved(hwnd, wparam, message_x(lparam), message_y(lparam)); return 0;
    default: return plot_window_message(hwnd, msg, wparam, lparam, draw_profile, draw_profile_window);
    }
}
