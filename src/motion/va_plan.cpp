// Speed and acceleration limits: the backward pass of the controllable sets
// and the forward pass of the largest admissible path acceleration.
#include "motion/va_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// Acceleration rows of one interval: per axis at both ends and the three
// quarters, |beta u + alpha x| <= A, kept as the band |u + q x| <= p (p =
// A / |beta|, q = sign(beta) alpha / |beta|). A row with no u term (|beta|
// at most 1e-12 |alpha|) bounds x alone: its band is unbounded (p huge, q 0)
// and its bound goes to x_hi.
constexpr int ACC_ROWS = 10;
constexpr double QUARTERS[3] = {0.25, 0.5, 0.75};

struct interval_rows {
    double p[ACC_ROWS];
    double q[ACC_ROWS];
    double x_hi = HUGE_VAL;
    double inv_ds = 0.0;   // 1 / ds: the speed bound halfway, x + ds u <= mid_c / inv_ds
    double inv_2ds = 0.0;  // 1 / (2 ds): x_{k+1} = x + 2 ds u
    double mid_c = 0.0;    // the speed bound halfway over ds
};

// Rows of interval k (ds > 0) between stations a and b; the geometry at the
// quarters by between_geom's interpolation of p' and p''. The rows are
// gathered first and normalised in one loop over flat arrays.
void build_rows(const motion_station_geom& a, const motion_station_geom& b, double ds, const motion_limits& lim,
                interval_rows& r)
{
    double alpha[ACC_ROWS], beta[ACC_ROWS], A[ACC_ROWS];
    for (int i = 0; i < 2; ++i) {
        alpha[i] = a.d2[i];
        beta[i] = a.d1[i];
        // At the far end x_{k+1} = x + 2 ds u.
        alpha[2 + i] = b.d2[i];
        beta[2 + i] = b.d1[i] + 2.0 * ds * b.d2[i];
    }
    double mid_d1[2] = {0.0, 0.0};
    for (int qi = 0; qi < 3; ++qi) {
        const double f = QUARTERS[qi];
        const double f2 = f * f, f3 = f2 * f;
        const double h00 = 2 * f3 - 3 * f2 + 1, h10 = (f3 - 2 * f2 + f) * ds;
        const double h01 = 3 * f2 - 2 * f3, h11 = (f3 - f2) * ds;
        for (int i = 0; i < 2; ++i) {
            const double d1 = h00 * a.d1[i] + h10 * a.d2[i] + h01 * b.d1[i] + h11 * b.d2[i];
            const double d2 = h00 * a.d2[i] + h10 * a.d3[i] + h01 * b.d2[i] + h11 * b.d3[i];
            alpha[4 + 2 * qi + i] = d2;
            beta[4 + 2 * qi + i] = d1 + 2.0 * f * ds * d2;
            if (qi == 1)
                mid_d1[i] = d1;
        }
    }
    for (int j = 0; j < ACC_ROWS; ++j)
        A[j] = lim.amax[j & 1];
    for (int j = 0; j < ACC_ROWS; ++j) {
        const double inv = 1.0 / std::fabs(beta[j]);
        r.p[j] = A[j] * inv;
        r.q[j] = alpha[j] * std::copysign(1.0, beta[j]) * inv;
    }
    int flat = 0;  // rows without a u term
    for (int j = 0; j < ACC_ROWS; ++j)
        flat |= static_cast<int>(std::fabs(beta[j]) <= 1e-12 * std::fabs(alpha[j])) | static_cast<int>(beta[j] == 0.0);
    r.x_hi = HUGE_VAL;
    if (flat) {
        for (int j = 0; j < ACC_ROWS; ++j) {
            if (std::fabs(beta[j]) <= 1e-12 * std::fabs(alpha[j]) || beta[j] == 0.0) {
                if (alpha[j] != 0.0)
                    r.x_hi = std::min(r.x_hi, A[j] / std::fabs(alpha[j]));
                r.p[j] = HUGE_VAL;
                r.q[j] = 0.0;
            }
        }
    }
    // The speed halfway: path speed and per-axis speed at p' there.
    double bmid = lim.feed * lim.feed;
    for (int i = 0; i < 2; ++i) {
        const double t = std::fabs(mid_d1[i]);
        if (t > 0.0)
            bmid = std::min(bmid, (lim.vmax[i] / t) * (lim.vmax[i] / t));
    }
    r.inv_ds = 1.0 / ds;
    r.inv_2ds = 0.5 * r.inv_ds;
    r.mid_c = bmid * r.inv_ds;
}

// The largest u at x: the least of the bands' tops, the speed halfway and
// x_{k+1} <= c_next.
double largest_u(const interval_rows& r, double x, double c_next)
{
    double u = std::min(r.mid_c - r.inv_ds * x, c_next * r.inv_2ds - r.inv_2ds * x);
    for (int j = 0; j < ACC_ROWS; ++j)
        u = std::min(u, r.p[j] - r.q[j] * x);
    return u;
}

// The largest x in [0, hi] for which some u meets every row (with x_{k+1}
// within [0, c_next]): the largest root of the concave g(x) = min_up (up_c -
// up_a x) - max_lo (lo_c - lo_a x), by Newton steps from hi, each landing on
// the root of the current pair of lines; g(0) >= 0 (standing still is always
// possible). Exact: after finitely many steps the pair is the one that binds.
double largest_x(const interval_rows& r, double c_next, double hi)
{
    double x = hi;
    for (int it = 0; it < 4 * (2 * ACC_ROWS + 3) + 4; ++it) {
        // Upper lines: the bands' tops, the speed halfway, x_{k+1} <= c_next;
        // lower: the bands' bottoms, x_{k+1} >= 0.
        double U = r.mid_c - r.inv_ds * x, up_c = r.mid_c, up_a = r.inv_ds;
        const double v_next = c_next * r.inv_2ds - r.inv_2ds * x;
        if (v_next < U) {
            U = v_next;
            up_c = c_next * r.inv_2ds;
            up_a = r.inv_2ds;
        }
        double L = -(r.inv_2ds * x), lo_c = 0.0, lo_a = r.inv_2ds;
        for (int j = 0; j < ACC_ROWS; ++j) {
            const double top = r.p[j] - r.q[j] * x;
            if (top < U) {
                U = top;
                up_c = r.p[j];
                up_a = r.q[j];
            }
            const double bottom = -r.p[j] - r.q[j] * x;
            if (bottom > L) {
                L = bottom;
                lo_c = -r.p[j];
                lo_a = r.q[j];
            }
        }
        if (U >= L)
            return x;
        const double coef = up_a - lo_a;
        const double next = coef > 0.0 ? (up_c - lo_c) / coef : 0.0;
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

    // Backward: c_k, the largest x_k from which rest at the end is reachable.
    c[n - 1] = 0.0;
    interval_rows r;
    for (std::size_t k = n - 1; k-- > 0;) {
        const double bound = station_speed_bound(st[k], lim);
        const double ds = st[k + 1].s - st[k].s;
        if (!(ds > 0.0)) {
            c[k] = std::min(bound, c[k + 1]);
            continue;
        }
        build_rows(st[k], st[k + 1], ds, lim, r);
        c[k] = std::max(0.0, largest_x(r, c[k + 1], std::min(r.x_hi, bound)));
        // The least of the largest u over 0 <= x <= c_k, but for x_{k+1} <=
        // c_{k+1}: the tops are lines, so their least is concave in x and
        // least at an end. Kept in out.u until the forward pass.
        double at0 = r.mid_c, atc = r.mid_c - r.inv_ds * c[k];
        for (int j = 0; j < ACC_ROWS; ++j) {
            at0 = std::min(at0, r.p[j]);
            atc = std::min(atc, r.p[j] - r.q[j] * c[k]);
        }
        out.u[k] = std::min(at0, atc);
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
        // When even the least acceleration the interval allows from x_k
        // reaches c_{k+1}, x_{k+1} is c_{k+1} without the rows.
        double next = c[k + 1];
        if (x[k] + 2.0 * ds * out.u[k] < c[k + 1]) {
            build_rows(st[k], st[k + 1], ds, lim, r);
            next = std::clamp(x[k] + 2.0 * ds * largest_u(r, x[k], c[k + 1]), 0.0, c[k + 1]);
        }
        x[k + 1] = next;
        out.u[k] = (next - x[k]) / (2.0 * ds);
    }
}
