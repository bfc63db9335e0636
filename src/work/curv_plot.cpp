// What the curvature analysis window shows, apart from the window itself:
// the points of its two plots, their frames in the client area, the
// coordinates of a value, and the texts.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "work/curv_plot.h"

#include "request/calc_request.h"

namespace {

constexpr int MARGIN = 10;
constexpr int TEXT_LINE = 18;  // room of one line of text
constexpr double RANGE_PAD = 0.05;

std::string number_text(double v, std::chars_format format, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    return std::string(buf, r.ptr);
}

// The value range of a plot: the values and zero, padded; a flat plot gets
// a unit range around zero.
void fit_range(plot_frame& f, double lo, double hi)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!(hi > lo)) {
        lo = -1.0;
        hi = 1.0;
    }
    const double pad = (hi - lo) * RANGE_PAD;
    f.vmin = lo - pad;
    f.vmax = hi + pad;
}

}  // namespace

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

void fill_curv_view(trajlist* traj, int resolution, curv_view& v)
{
    v.slen = 0.0;
    v.samples.clear();
    v.joints.clear();
    v.points.clear();
    v.jump = curv_jump{};
    if (traj == nullptr || traj->count < 2)
        return;
    v.slen = gens_trajlist(traj);
    curvs_trajlist(traj, std::max(resolution, 1), v.samples);
    joint_curv_trajlist(traj, v.joints);
    merge_curv_plot(v.samples, v.joints, v.points);
    v.jump = max_curv_jump(v.samples, v.joints);
}

void layout_curv_plots(int width, int height, const curv_view& v, plot_frame& kappa, plot_frame& dkappa)
{
    const int left = MARGIN;
    const int right = std::max(left + 1, width - MARGIN);
    // label, plot, label, plot, summary line
    const int plot_h = std::max(1, (height - 2 * MARGIN - 3 * TEXT_LINE - MARGIN) / 2);
    kappa.label_y = MARGIN;
    kappa.top = kappa.label_y + TEXT_LINE;
    kappa.bottom = kappa.top + plot_h;
    dkappa.label_y = kappa.bottom + MARGIN;
    dkappa.top = dkappa.label_y + TEXT_LINE;
    dkappa.bottom = dkappa.top + plot_h;
    for (plot_frame* f : {&kappa, &dkappa}) {
        f->left = left;
        f->right = right;
        f->smax = v.slen;
    }
    double lo[2] = {0.0, 0.0};
    double hi[2] = {0.0, 0.0};
    for (const curv_sample& p : v.points) {
        if (!p.c.defined)
            continue;
        lo[0] = std::min(lo[0], p.c.kappa);
        hi[0] = std::max(hi[0], p.c.kappa);
        lo[1] = std::min(lo[1], p.c.dkappa_ds);
        hi[1] = std::max(hi[1], p.c.dkappa_ds);
    }
    kappa.lo = lo[0];
    kappa.hi = hi[0];
    dkappa.lo = lo[1];
    dkappa.hi = hi[1];
    fit_range(kappa, lo[0], hi[0]);
    fit_range(dkappa, lo[1], hi[1]);
}

int plot_x(const plot_frame& f, double s)
{
    const double t = f.smax > 0.0 ? std::clamp(s / f.smax, 0.0, 1.0) : 0.0;
    return f.left + int(t * (f.right - f.left));
}

int plot_y(const plot_frame& f, double v)
{
    const double t = std::clamp((v - f.vmin) / (f.vmax - f.vmin), 0.0, 1.0);
    return f.bottom - int(t * (f.bottom - f.top));
}

std::string curv_value_text(double v)
{
    return number_text(v, std::chars_format::general, 3);
}

std::string curv_extremes_text(const char* name, const plot_frame& f)
{
    return std::string(name) + " max = " + curv_value_text(f.hi) + "   " + name + " min = " + curv_value_text(f.lo);
}

std::string curv_jump_text(const curv_jump& j)
{
    return "saut κ max " + number_text(j.kappa, std::chars_format::scientific, 1) + " · saut dκ/ds max " +
           number_text(j.dkappa_ds, std::chars_format::scientific, 1);
}
