// The speed profile window ("Profil de vitesse"): the last finished plan of
// the work against time. At the top the path speed with the feed and the
// speed each limit alone would allow; below it the velocity, acceleration
// and jerk of both axes (x blue, y red) with their limits as dashed lines;
// the stops as vertical lines; under the plots the plan's duration, stops
// and binding limit. Redrawn after every plan and when resized; closing it
// only hides it; its "Copier" (Ctrl+C while it has the focus) copies its
// drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/shell.h"

namespace {

constexpr COLORREF GRID_COLOR = RGB(192, 192, 192);
constexpr COLORREF X_COLOR = RGB(0, 64, 224);
constexpr COLORREF Y_COLOR = RGB(208, 0, 0);
constexpr COLORREF STOP_COLOR = RGB(192, 0, 192);
constexpr COLORREF FEED_COLOR = RGB(0, 0, 0);
constexpr COLORREF VEL_BOUND_COLOR = RGB(0, 160, 0);
constexpr COLORREF ACC_BOUND_COLOR = RGB(224, 128, 0);
constexpr COLORREF JERK_BOUND_COLOR = RGB(128, 0, 224);
constexpr int MARGIN = 10;
constexpr int LEFT = 60;   // room for the value labels
constexpr int LABEL = 16;  // height of a plot's title line
constexpr int DASH = 5;    // pixels drawn, then as many skipped
constexpr int PLOTS = 4;

struct frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    double t1 = 1.0;  // time at the right edge, s
    double lo = 0.0, hi = 1.0;
};

int fx(const frame& f, double t)
{
    return f.left + int(std::lround((f.right - f.left) * std::clamp(t / f.t1, 0.0, 1.0)));
}

int fy(const frame& f, double v)
{
    const double r = std::isfinite(v) ? (v - f.lo) / (f.hi - f.lo) : (v > 0 ? 1.0 : 0.0);
    return f.bottom - int(std::lround((f.bottom - f.top) * std::clamp(r, 0.0, 1.0)));
}

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Box, zero line, value labels at the top and bottom, title above.
void draw_box(HDC hdc, HPEN grid, const frame& f, const std::string& title)
{
    draw_plot_box(hdc, grid, f.left, f.top, f.right, f.bottom);
    if (f.lo < 0.0 && f.hi > 0.0) {
        MoveToEx(hdc, f.left, fy(f, 0.0), nullptr);
        LineTo(hdc, f.right, fy(f, 0.0));
    }
    const std::string hi = number(f.hi);
    const std::string lo = number(f.lo);
    TextOutA(hdc, MARGIN / 2, f.top, hi.c_str(), int(hi.size()));
    TextOutA(hdc, MARGIN / 2, f.bottom - LABEL + 2, lo.c_str(), int(lo.size()));
    TextOutA(hdc, f.left, f.top - LABEL, title.c_str(), int(title.size()));
}

void dashed_level(HDC hdc, const frame& f, double v)
{
    if (!(v > f.lo && v < f.hi))
        return;
    const int y = fy(f, v);
    for (int x = f.left; x < f.right; x += 2 * DASH) {
        MoveToEx(hdc, x, y, nullptr);
        LineTo(hdc, std::min(x + DASH, f.right), y);
    }
}

// One value of every sample as a polyline.
template <class Value>
void draw_series(HDC hdc, const frame& f, const std::vector<motion_sample>& q, Value value)
{
    for (std::size_t i = 0; i < q.size(); ++i) {
        const int x = fx(f, q[i].t);
        const int y = fy(f, value(q[i]));
        if (i == 0)
            MoveToEx(hdc, x, y, nullptr);
        else
            LineTo(hdc, x, y);
    }
}

// A bound of the stations as a polyline, drawn where it lies inside the plot.
template <class Value>
void draw_bound(HDC hdc, const frame& f, const std::vector<motion_bound>& b, Value value)
{
    bool down = false;
    for (const motion_bound& p : b) {
        const double v = value(p);
        if (!(v < f.hi)) {
            down = false;
            continue;
        }
        const int x = fx(f, p.t);
        const int y = fy(f, v);
        if (down)
            LineTo(hdc, x, y);
        else
            MoveToEx(hdc, x, y, nullptr);
        down = true;
    }
}

// The symmetric range of a per-axis quantity: its limit with a margin, or
// without limit the largest value the samples reach.
double axis_range(const std::vector<motion_sample>& q, double limit, double (*value)(const motion_sample&, int))
{
    double m = limit;
    for (const motion_sample& s : q)
        for (int i = 0; i < 2; ++i)
            m = std::max(m, std::fabs(value(s, i)));
    return m > 0.0 && std::isfinite(m) ? 1.1 * m : 1.0;
}

double vel_of(const motion_sample& s, int i)
{
    return s.vel[i];
}
double acc_of(const motion_sample& s, int i)
{
    return s.acc[i];
}
double jerk_of(const motion_sample& s, int i)
{
    return s.jerk[i];
}

void draw_profile_window(HDC hdc)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(shell().profile, &r);
    draw_profile(hdc, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void draw_profile(HDC hdc, int width, int height)
{
    const motion_plan& plan = shell().plan;
    if (!plan.made || plan.report.status != MOTION_OK || plan.result.samples.empty()) {
        const std::string text = !plan.made || plan.report.message == nullptr
                                     ? std::string("Aucun mouvement : placer au moins deux points")
                                     : "Aucun mouvement : " + shown_text(plan.report.message);
        TextOutA(hdc, MARGIN, MARGIN, text.c_str(), int(text.size()));
        return;
    }
    const motion_limits& lim = plan.limits;
    const motion_result& m = plan.result;
    const std::vector<motion_sample>& q = m.samples;
    const int plot_h = std::max(20, (height - 2 * MARGIN - 2 * LABEL - PLOTS * LABEL) / PLOTS);
    frame f[PLOTS];
    for (int k = 0; k < PLOTS; ++k) {
        f[k].left = LEFT;
        f[k].right = std::max(LEFT + 20, width - MARGIN);
        f[k].top = MARGIN + LABEL + k * (plot_h + LABEL);
        f[k].bottom = f[k].top + plot_h - 4;
        f[k].t1 = m.time > 0.0 ? m.time : 1.0;
    }
    double top_speed = lim.feed;
    for (const motion_sample& s : q)
        top_speed = std::max(top_speed, std::hypot(s.vel[0], s.vel[1]));
    f[0].hi = 1.1 * top_speed;
    const double ranges[3] = {axis_range(q, lim.vmax[0] > lim.vmax[1] ? lim.vmax[0] : lim.vmax[1], vel_of),
                              axis_range(q, std::max(lim.amax[0], lim.amax[1]), acc_of),
                              axis_range(q, lim.jerk_limited ? std::max(lim.jmax[0], lim.jmax[1]) : 0.0, jerk_of)};
    for (int k = 1; k < PLOTS; ++k) {
        f[k].hi = ranges[k - 1];
        f[k].lo = -ranges[k - 1];
    }
    HPEN grid = CreatePen(PS_SOLID, 1, GRID_COLOR);
    HPEN pen_x = CreatePen(PS_SOLID, 1, X_COLOR);
    HPEN pen_y = CreatePen(PS_SOLID, 1, Y_COLOR);
    HPEN stop = CreatePen(PS_SOLID, 1, STOP_COLOR);
    HPEN bound_pens[3] = {CreatePen(PS_SOLID, 1, VEL_BOUND_COLOR), CreatePen(PS_SOLID, 1, ACC_BOUND_COLOR),
                          CreatePen(PS_SOLID, 1, JERK_BOUND_COLOR)};
    const char* titles[PLOTS] = {"vitesse (mm/s) : avance, limites de vitesse, d'accélération, de jerk",
                                 "vitesse par axe (mm/s)", "accélération par axe (mm/s²)", "jerk par axe (mm/s³)"};
    for (int k = 0; k < PLOTS; ++k)
        draw_box(hdc, grid, f[k], titles[k]);
    // the stops, at the times their stations are passed
    SelectObject(hdc, stop);
    std::size_t st = 0;
    for (double s : m.stops) {
        while (st < m.stations.size() && m.stations[st].s < s)
            ++st;
        if (st == m.stations.size())
            break;
        for (const frame& g : f) {
            MoveToEx(hdc, fx(g, m.stations[st].t), g.top, nullptr);
            LineTo(hdc, fx(g, m.stations[st].t), g.bottom);
        }
    }
    // path speed, the feed dashed, and what each limit alone allows
    SelectObject(hdc, bound_pens[0]);
    draw_bound(hdc, f[0], plan.bounds, [](const motion_bound& b) { return b.vel; });
    SelectObject(hdc, bound_pens[1]);
    draw_bound(hdc, f[0], plan.bounds, [](const motion_bound& b) { return b.acc; });
    SelectObject(hdc, bound_pens[2]);
    draw_bound(hdc, f[0], plan.bounds, [](const motion_bound& b) { return b.jerk; });
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    dashed_level(hdc, f[0], lim.feed);
    draw_series(hdc, f[0], q, [](const motion_sample& s) { return std::hypot(s.vel[0], s.vel[1]); });
    // per axis, the limits dashed in the axis's colour
    const double* limits[3] = {lim.vmax, lim.amax, lim.jerk_limited ? lim.jmax : nullptr};
    double (*values[3])(const motion_sample&, int) = {vel_of, acc_of, jerk_of};
    for (int k = 1; k < PLOTS; ++k)
        for (int i = 0; i < 2; ++i) {
            SelectObject(hdc, i == 0 ? pen_x : pen_y);
            if (limits[k - 1] != nullptr) {
                dashed_level(hdc, f[k], limits[k - 1][i]);
                dashed_level(hdc, f[k], -limits[k - 1][i]);
            }
            auto value = values[k - 1];
            draw_series(hdc, f[k], q, [value, i](const motion_sample& s) { return value(s, i); });
        }
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    const std::string summary = shown_text(motion_summary(lim, m));
    TextOutA(hdc, MARGIN, f[PLOTS - 1].bottom + MARGIN, summary.c_str(), int(summary.size()));
    for (HPEN p : {grid, pen_x, pen_y, stop, bound_pens[0], bound_pens[1], bound_pens[2]})
        DeleteObject(p);
}

void show_profile()
{
    show_plot_window(shell().profile, PROFILE_CLASS, PROFILE_TITLE, PROFILE_WIDTH, PROFILE_HEIGHT, profile_wnd_proc);
}

LRESULT CALLBACK profile_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return plot_window_message(hwnd, msg, wparam, lparam, draw_profile, draw_profile_window);
}
