// What the curvature analysis window shows, apart from the window itself:
// the points of its two plots, their frames in the client area, the
// cursor's values, and the texts.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "work/curv_plot.h"

#include "request/calc_request.h"

namespace {

// The text depends on format and precision alone, never on the locale: 0.01234 in general format
// at precision 3 gives "0.0123". The callers pass general or scientific with a small precision,
// which fits buf for any double; fixed would not, since 1e300 needs over 300 characters.
std::string number_text(double v, std::chars_format format, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    return std::string(buf, r.ptr);
}

// The robust range of one quantity over the arc length shown, of the curve
// and of the reference when there is one, and its extremes over the whole
// curve.
template <class Value>
void fit_values(plot_view& f, curv_view& v, const curv_view* ref, Value value)
{
    span_values in = begin_span_values(f.x.lo, f.x.hi, v.values);
    // The first defined value seeds both extremes. Starting from 0 instead would report a minimum
    // of 0 for a curve whose values run from 0.2 to 0.5.
    bool any = false;
    double lo = 0.0;
    double hi = 0.0;
    for (const curv_sample& p : v.points) {
        if (!p.c.defined)
            continue;
        const double x = value(p.c);
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
        add_span_value(in, p.s, x);
    }
    // Ends the curve's series before the reference's values go in, so the two are not taken as one
    // run.
    end_span_series(in);
    if (ref != nullptr)
        for (const curv_sample& p : ref->points)
            if (p.c.defined)
                add_span_value(in, p.s, value(p.c));
    end_span_series(in);
    set_plot_range(f, robust_range(v.values, true));
    // The reference widens the plotted range but never these extremes, which stay the curve's own.
    f.lo = any ? lo : 0.0;
    f.hi = any ? hi : 0.0;
}

// Goes through the equal arc-length samples, not the joint sides in points; the result is 0 when
// no sample is defined.
double largest_kappa(const curv_view& v)
{
    double m = 0.0;
    for (const curv_sample& p : v.samples)
        if (p.c.defined)
            m = std::max(m, std::fabs(p.c.kappa));
    return m;
}

std::string jump_text(double v)
{
    return number_text(v, std::chars_format::scientific, 1);
}

}  // namespace

// A single forward pass, so samples and joints must both be in ascending s. Samples at 0, 1, 2
// with a joint at 1 give 0, 1, 1 (left), 1 (right), 2. out is cleared first and must not be the
// samples vector itself.
void merge_curv_plot(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints,
                     std::vector<curv_sample>& out)
{
    out.clear();
    std::size_t i = 0;
    for (const curv_joint& j : joints) {
        // A sample at the joint itself belongs to the earlier segment.
        for (; i < samples.size() && samples[i].s <= j.s; ++i)
            out.push_back(samples[i]);
        out.push_back({j.s, j.left});
        out.push_back({j.s, j.right});
    }
    for (; i < samples.size(); ++i)
        out.push_back(samples[i]);
}

// Everything but the values storage is reset before the early return, so no earlier curve's data
// remains in an empty view.
void fill_curv_view(trajlist* traj, int resolution, curv_view& v)
{
    v.slen = 0.0;
    v.samples.clear();
    v.joints.clear();
    v.joint_s.clear();
    v.points.clear();
    v.jump = curv_jump{};
    if (traj == nullptr || traj->count < 2)
        return;
    v.slen = gens_trajlist(traj);
    // A resolution of 0 or less counts as 1, which still gives two samples.
    curvs_trajlist(traj, std::max(resolution, 1), v.samples);
    joint_curv_trajlist(traj, v.joints);
    for (const curv_joint& j : v.joints)
        v.joint_s.push_back(j.s);
    merge_curv_plot(v.samples, v.joints, v.points);
    v.jump = max_curv_jump(v.samples, v.joints);
}

void layout_curv_plots(int width, int height, curv_view& v, const curv_view* ref, plot_span& span,
                       plot_view& kappa, plot_view& dkappa)
{
    // two plots, then the line of jumps and the line of the cursor
    plot_view* plots[] = {&kappa, &dkappa};
    stack_plots(width, height, 2, plots, 2);
    // With lengths of 10 and 12 the span is fitted to 0..12, so the longer reference is not cut
    // off.
    fit_span(span, 0.0, ref != nullptr ? std::max(v.slen, ref->slen) : v.slen);
    // Both plots share one arc length range, and it has to be in place before fit_values filters
    // by it.
    for (plot_view* f : plots) {
        f->x.lo = span.lo;
        f->x.hi = span.hi;
    }
    fit_values(kappa, v, ref, [](const curv_value& c) { return c.kappa; });
    fit_values(dkappa, v, ref, [](const curv_value& c) { return c.dkappa_ds; });
}

void layout_curv_plots(int width, int height, curv_view& v, plot_span& span, plot_view& kappa, plot_view& dkappa)
{
    layout_curv_plots(width, height, v, nullptr, span, kappa, dkappa);
}

void layout_curv_plots(int width, int height, curv_view& v, plot_view& kappa, plot_view& dkappa)
{
    // A fresh span on each call, so no zoom or scroll is carried over to the next layout.
    plot_span whole;
    layout_curv_plots(width, height, v, whole, kappa, dkappa);
}

int curv_summary_line(const plot_view& dkappa)
{
    return plot_text_line(dkappa, 0);
}

int curv_cursor_line(const plot_view& dkappa)
{
    return plot_text_line(dkappa, 1);
}

int plot_x(const plot_view& f, double s)
{
    return axis_pixel(f.x, s);
}

int plot_y(const plot_view& f, double v)
{
    return axis_pixel(f.y, v);
}

void curv_cursor_at(trajlist* traj, double s, curv_cursor& out)
{
    out = curv_cursor{};
    // NaN would pass through the clamp below unchanged, and an infinite s turns the cursor off
    // instead of moving it to an end.
    if (traj == nullptr || traj->count < 2 || !std::isfinite(s))
        return;
    s = std::clamp(s, 0.0, traj->slen);
    const segtraj* seg = locs_trajlist(s, traj);
    // Takes the arc length from the segment's start and returns the parameter u, which both the
    // point and the curvature are evaluated at.
    const double u = u2s_segtraj(s - seg->s0, seg);
    double pt[2] = {0.0, 0.0};
    ptu_segtraj(pt, u, seg);
    out.on = true;
    out.s = s;
    out.x = pt[0];
    out.y = pt[1];
    out.c = curv_segtraj(u, seg);
}

std::string curv_value_text(double v)
{
    return number_text(v, std::chars_format::general, 3);
}

// Prints f.hi and f.lo, the whole curve's extremes left by fit_values, not the range of the value
// axis.
std::string curv_extremes_text(const char* name, const plot_view& f)
{
    return std::string(name) + " max = " + curv_value_text(f.hi) + "   " + name + " min = " + curv_value_text(f.lo);
}

std::string curv_jump_text(const curv_jump& j)
{
    return "saut κ max " + jump_text(j.kappa) + " · saut dκ/ds max " + jump_text(j.dkappa_ds);
}

std::string curv_compare_text(const curv_view& v, const curv_view& ref)
{
    return "|κ| max " + curv_value_text(largest_kappa(v)) + " / " + curv_value_text(largest_kappa(ref)) +
           " · saut κ max " + jump_text(v.jump.kappa) + " / " + jump_text(ref.jump.kappa) + " · saut dκ/ds max " +
           jump_text(v.jump.dkappa_ds) + " / " + jump_text(ref.jump.dkappa_ds);
}

std::string curv_cursor_text(const curv_cursor& c)
{
    const std::string at = "s = " + number_text(c.s, std::chars_format::general, 6) + " u";
    if (!c.c.defined)
        return at + " · courbure non définie";
    return at + " · κ = " + curv_value_text(c.c.kappa) + " " + CURV_KAPPA_UNIT +
           " · dκ/ds = " + curv_value_text(c.c.dkappa_ds) + " " + CURV_DKAPPA_UNIT;
}
