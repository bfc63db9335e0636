// Speed and acceleration limits: the backward pass of the controllable sets
// and the forward pass of the largest admissible path acceleration.
#include "motion/va_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// The constraints of one interval as rows alpha x + beta u <= gamma, split by
// the sign of beta: u <= up_c - up_a x, u >= lo_c - lo_a x, and the rows
// without u, alpha x <= gamma, folded into x bounds.
struct interval_rows {
    double up_a[16], up_c[16];
    double lo_a[16], lo_c[16];
    int n_up = 0, n_lo = 0;
    double x_hi = HUGE_VAL;
    double x_lo = 0.0;

    void add(double alpha, double beta, double gamma)
    {
        if (std::fabs(beta) <= 1e-12 * std::fabs(alpha) || beta == 0.0) {
            if (alpha > 0.0)
                x_hi = std::min(x_hi, gamma / alpha);
            else if (alpha < 0.0)
                x_lo = std::max(x_lo, gamma / alpha);
            return;
        }
        const double inv = 1.0 / beta;
        if (beta > 0.0) {
            up_a[n_up] = alpha * inv;
            up_c[n_up] = gamma * inv;
            ++n_up;
        } else {
            lo_a[n_lo] = alpha * inv;
            lo_c[n_lo] = gamma * inv;
            ++n_lo;
        }
    }
    // Both signs of p'_i u + p''_i x within +-A.
    void add_abs(double alpha, double beta, double A)
    {
        add(alpha, beta, A);
        add(-alpha, -beta, A);
    }
};

// Rows of interval k (ds > 0) with next-station bound c_next on x_{k+1}.
void build_rows(const motion_station_geom& a, const motion_station_geom& b, double ds, double c_next,
                const motion_limits& lim, interval_rows& r)
{
    for (int i = 0; i < 2; ++i) {
        r.add_abs(a.d2[i], a.d1[i], lim.amax[i]);
        // At the far end x_{k+1} = x + 2 ds u.
        r.add_abs(b.d2[i], b.d1[i] + 2.0 * ds * b.d2[i], lim.amax[i]);
    }
    // At the quarters x + 2 f ds u, the speed halfway.
    for (double f : {0.25, 0.5, 0.75}) {
        const motion_station_geom m = between_geom(a, b, f);
        for (int i = 0; i < 2; ++i)
            r.add_abs(m.d2[i], m.d1[i] + 2.0 * f * ds * m.d2[i], lim.amax[i]);
        if (f == 0.5)
            r.add(1.0, ds, station_speed_bound(m, lim));
    }
    r.add(1.0, 2.0 * ds, c_next);
    r.add(-1.0, -2.0 * ds, 0.0);
}

// The largest x in [0, hi] for which some u meets every row: the largest
// root of the concave g(x) = min_up (up_c - up_a x) - max_lo (lo_c - lo_a x),
// by Newton steps from hi, each landing on the root of the current pair of
// lines; g(0) >= 0 (standing still is always possible). Exact: after
// finitely many steps the pair is the one that binds.
double largest_x(const interval_rows& r, double hi)
{
    double x = hi;
    for (int it = 0; it < 4 * (r.n_up + r.n_lo) + 4; ++it) {
        int p = 0, m = 0;
        double U = HUGE_VAL, L = -HUGE_VAL;
        for (int j = 0; j < r.n_up; ++j) {
            const double v = r.up_c[j] - r.up_a[j] * x;
            if (v < U) {
                U = v;
                p = j;
            }
        }
        for (int j = 0; j < r.n_lo; ++j) {
            const double v = r.lo_c[j] - r.lo_a[j] * x;
            if (v > L) {
                L = v;
                m = j;
            }
        }
        if (U >= L)
            return x;
        const double coef = r.up_a[p] - r.lo_a[m];
        const double next = coef > 0.0 ? (r.up_c[p] - r.lo_c[m]) / coef : 0.0;
        if (!(next < x))
            return std::max(0.0, std::min(next, x));
        x = next;
        if (!(x > 0.0))
            return 0.0;
    }
    return std::max(0.0, x);
}

}  // namespace

double station_speed_bound(const motion_station_geom& g, const motion_limits& lim)
{
    if (g.rest)
        return 0.0;
    double x = lim.feed * lim.feed;
    for (int i = 0; i < 2; ++i) {
        const double t = std::fabs(g.d1[i]);
        if (t > 0.0)
            x = std::min(x, (lim.vmax[i] / t) * (lim.vmax[i] / t));
    }
    return x;
}

void plan_va(const std::vector<motion_station_geom>& st, const motion_limits& lim, va_plan& out)
{
    const std::size_t n = st.size();
    std::vector<double>& c = out.x;  // the controllable bounds, then the plan
    c.assign(n, 0.0);
    out.u.assign(n - 1, 0.0);
    std::vector<double> bound(n);
    for (std::size_t k = 0; k < n; ++k)
        bound[k] = station_speed_bound(st[k], lim);

    // Backward: c_k, the largest x_k from which rest at the end is reachable.
    c[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;) {
        const double ds = st[k + 1].s - st[k].s;
        if (!(ds > 0.0)) {
            c[k] = std::min(bound[k], c[k + 1]);
            continue;
        }
        interval_rows r;
        build_rows(st[k], st[k + 1], ds, c[k + 1], lim, r);
        const double hi = largest_x(r, std::min(r.x_hi, bound[k]));
        c[k] = std::max(0.0, hi);
    }

    // Forward: from rest, the largest path acceleration that keeps x_{k+1}
    // within its controllable bound.
    std::vector<double>& x = out.x;
    x[0] = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double ds = st[k + 1].s - st[k].s;
        if (!(ds > 0.0)) {
            x[k + 1] = std::min(x[k], c[k + 1]);
            continue;
        }
        interval_rows r;
        build_rows(st[k], st[k + 1], ds, c[k + 1], lim, r);
        double u = HUGE_VAL;
        for (int p = 0; p < r.n_up; ++p)
            u = std::min(u, r.up_c[p] - r.up_a[p] * x[k]);
        const double next = std::clamp(x[k] + 2.0 * ds * u, 0.0, c[k + 1]);
        x[k + 1] = next;
        out.u[k] = (next - x[k]) / (2.0 * ds);
    }
}
