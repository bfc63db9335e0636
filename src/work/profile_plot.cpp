// What the speed profile window shows, apart from the window itself: the
// frames of its four plots, the place of a time on the curve, the cursor's
// values and the texts.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "work/profile_plot.h"

#include "eval/eval.h"
#include "work/curv_plot.h"

namespace {

// Turns a motion plan into four plots over time, and into the values and texts of one moment.
// layout_profile_plots stacks the boxes, fits the span to profile_duration, and only then takes
// each vertical range from the values within that span. profile_cursor_at gets the arc length from
// the stations through plan_arc_at, the point there from curv_cursor_at and the rest by
// interpolating the samples; the text functions format the cursor it fills.
constexpr int TEXT_LINES = 3;  // the summary and the cursor's two lines

std::string number_text(double v, std::chars_format format, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    return std::string(buf, r.ptr);
}

// The values of one plot over the time shown, of the plan and its reference.
void fit_profile_values(plot_view& f, const motion_plan& p, int kind, std::vector<double>& values)
{
    // Reads the horizontal range, so the caller must have set f.x already.
    span_values in = begin_span_values(f.x.lo, f.x.hi, values);
    const bool ok = p.made && p.report.status == MOTION_OK;
    const bool ref = ok && p.reference.on && p.reference.report.status == MOTION_OK;
    // The path speed is one series; the other kinds have one per axis, each ended on its own so
    // that it keeps its own neighbours outside the span.
    const int axes = kind == PROFILE_SPEED ? 1 : 2;
    bool any = false;
    double lo = 0.0;
    double hi = 0.0;
    for (const motion_result* m : {ok ? &p.result : nullptr, ref ? &p.reference.result : nullptr}) {
        if (m == nullptr)
            continue;
        for (int i = 0; i < axes; ++i) {
            for (const motion_sample& q : m->samples) {
                const double v = profile_value(q, kind, i);
                if (!std::isfinite(v))
                    continue;
                // These extremes run over all finite samples, in the span or not, unlike the
                // values gathered for the range.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
                add_span_value(in, q.t, v);
            }
            end_span_series(in);
        }
    }
    // the feed and the limits: shown when they lie near the values, left
    // out by the range like any outlier otherwise
    const motion_limits& lim = p.limits;
    const double* limit = kind == PROFILE_VEL   ? lim.vmax
                          : kind == PROFILE_ACC ? lim.amax
                          : kind == PROFILE_JERK && lim.jerk_limited ? lim.jmax
                                                                     : nullptr;
    // The feed and the limits go straight into values: they have no time of their own, and they
    // must not count in lo and hi.
    if (kind == PROFILE_SPEED && ok)
        values.push_back(lim.feed);
    for (int i = 0; i < 2 && ok && limit != nullptr; ++i) {
        values.push_back(limit[i]);
        // A limit bounds both directions of an axis, hence the mirrored value.
        values.push_back(-limit[i]);
    }
    set_plot_range(f, robust_range(values, true));
    // Replaces the extremes set_plot_range has just stored, which cover the shown span only and
    // include the feed or the limits.
    f.lo = any ? lo : 0.0;
    f.hi = any ? hi : 0.0;
}

}  // namespace

const char* profile_unit(int kind)
{
    switch (kind) {
    case PROFILE_ACC: return "mm/s²";
    case PROFILE_JERK: return "mm/s³";
    default: return "mm/s";
    }
}

double profile_value(const motion_sample& q, int kind, int axis)
{
    switch (kind) {
    case PROFILE_SPEED: return std::hypot(q.vel[0], q.vel[1]);
    case PROFILE_VEL: return q.vel[axis];
    case PROFILE_ACC: return q.acc[axis];
    default: return q.jerk[axis];
    }
}

double profile_duration(const motion_plan& p)
{
    if (!p.made || p.report.status != MOTION_OK)
        return 0.0;
    double t = p.result.time;
    if (p.reference.on && p.reference.report.status == MOTION_OK)
        t = std::max(t, p.reference.result.time);
    // A duration that is not a positive finite number counts as no plan, so callers get 0 or a
    // usable length.
    return std::isfinite(t) && t > 0.0 ? t : 0.0;
}

void layout_profile_plots(int width, int height, const motion_plan& p, plot_span& span, profile_view& v)
{
    plot_view* plots[PROFILE_PLOTS];
    for (int k = 0; k < PROFILE_PLOTS; ++k)
        plots[k] = &v.plot[k];
    stack_plots(width, height, TEXT_LINES, plots, PROFILE_PLOTS);
    // The fit comes before the loop because the time axes, and through them the values gathered,
    // depend on the fitted span.
    fit_span(span, 0.0, profile_duration(p));
    for (int k = 0; k < PROFILE_PLOTS; ++k) {
        v.plot[k].x.lo = span.lo;
        // An empty span, as without a plan, is shown as one second so that the axis keeps a width
        // to divide by.
        v.plot[k].x.hi = span.hi > span.lo ? span.hi : span.lo + 1.0;
        fit_profile_values(v.plot[k], p, k, v.values);
    }
}

int profile_text_line(const profile_view& v, int i)
{
    return plot_text_line(v.plot[PROFILE_PLOTS - 1], i);
}

double plan_arc_at(const motion_result& m, double scale, double t)
{
    const std::vector<motion_station>& st = m.stations;
    if (st.empty() || !(scale > 0.0))
        return 0.0;
    // Written as a negation so that a NaN time also ends here. With both ends handled, upper_bound
    // below finds neither the first station nor the end, so the station before it and the one at
    // it both exist.
    if (!(t > st.front().t))
        return st.front().s / scale;
    if (!(t < st.back().t))
        return st.back().s / scale;
    // the last station at or before t
    const auto after = std::upper_bound(st.begin(), st.end(), t,
                                        [](double v, const motion_station& a) { return v < a.t; });
    const motion_station& a = *(after - 1);
    const double dt = t - a.t;
    // Constant acceleration from the earlier station: s = 10, speed 20, accel 4 and dt = 0.5 give
    // 10 + 10 + 0.5 = 20.5.
    double s = a.s + a.speed * dt + 0.5 * a.accel * dt * dt;
    // Keeps rounding from carrying the arc past the next station, where it would jump back.
    s = std::clamp(s, a.s, after->s);
    // The scale is in millimetres per unit, so 50 mm at scale 0.1 are 500 units.
    return s / scale;
}

void profile_cursor_at(const motion_plan& p, trajlist* traj, double t, profile_cursor& out)
{
    // Reset first, so that each early return leaves the cursor off and no values of an earlier
    // time behind.
    out = profile_cursor{};
    const std::vector<motion_sample>& q = p.result.samples;
    if (!p.made || p.report.status != MOTION_OK || q.empty() || traj == nullptr || traj->count < 2 ||
        !std::isfinite(t))
        return;
    t = std::clamp(t, 0.0, p.result.time);
    out.on = true;
    out.t = t;
    out.s = plan_arc_at(p.result, p.limits.scale, t);
    curv_cursor c;
    curv_cursor_at(traj, out.s, c);
    out.x = c.x;
    out.y = c.y;
    // the samples either side of t, and the share of the way between them
    const auto after =
        std::lower_bound(q.begin(), q.end(), t, [](const motion_sample& a, double v) { return a.t < v; });
    // At or before the first sample, and past the last, a and b are the same sample.
    const motion_sample& b = after == q.end() ? q.back() : *after;
    const motion_sample& a = after == q.begin() || after == q.end() ? b : *(after - 1);
    // Samples at 1.0 and 1.2 with t = 1.05 give 0.25. When a and b are the same sample, the share
    // is 0 and nothing is divided by zero.
    const double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 0.0;
    auto at = [f](double u, double v) { return u + f * (v - u); };
    for (int i = 0; i < 2; ++i) {
        out.vel[i] = at(a.vel[i], b.vel[i]);
        out.acc[i] = at(a.acc[i], b.acc[i]);
        out.jerk[i] = at(a.jerk[i], b.jerk[i]);
    }
    // Taken from the interpolated components, so the speed agrees with the axis velocities shown
    // beside it.
    out.speed = std::hypot(out.vel[0], out.vel[1]);
}

std::string profile_cursor_text(const profile_cursor& c)
{
    return "t = " + number_text(c.t, std::chars_format::general, 6) + " s · s = " +
           number_text(c.s, std::chars_format::general, 6) + " u · v = " + curv_value_text(c.speed) + " mm/s";
}

std::string profile_axes_text(const profile_cursor& c)
{
    auto pair = [](const char* name, const double* v, const char* unit) {
        return std::string(name) + "x = " + curv_value_text(v[0]) + " " + name + "y = " + curv_value_text(v[1]) +
               " " + unit;
    };
    return pair("v", c.vel, "mm/s") + " · " + pair("a", c.acc, "mm/s²") + " · " + pair("j", c.jerk, "mm/s³");
}

std::string profile_title(int kind, const motion_limits& lim, bool compared)
{
    switch (kind) {
    case PROFILE_SPEED:
        return "vitesse : avance, limites de vitesse, d'accélération, de jerk · 1 u = " +
               number_text(lim.scale, std::chars_format::general, 6) + " mm";
    case PROFILE_VEL:
        return compared ? "vitesse par axe (x noir, y rouge ; la référence en bleu)" : "vitesse par axe (x noir, y rouge)";
    case PROFILE_ACC: return "accélération par axe";
    default: return "jerk par axe";
    }
}
