// Speed and acceleration limits: the backward pass of the controllable sets
// and the forward pass of the largest admissible path acceleration.
#include "motion/va_plan.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

// The geometry at the quarters of an interval (between_geom's cubic Hermite
// interpolation of p' and p''), per quarter and axis.
struct quarter_geom {
    double d1[3][2];
    double d2[3][2];
};

void quarters(const motion_station_geom& a, const motion_station_geom& b, double ds, quarter_geom& q)
{
    for (int qi = 0; qi < 3; ++qi) {
        const double f = QUARTERS[qi];
        const double f2 = f * f, f3 = f2 * f;
        const double h00 = 2 * f3 - 3 * f2 + 1, h10 = (f3 - 2 * f2 + f) * ds;
        const double h01 = 3 * f2 - 2 * f3, h11 = (f3 - f2) * ds;
        for (int i = 0; i < 2; ++i) {
            q.d1[qi][i] = h00 * a.d1[i] + h10 * a.d2[i] + h01 * b.d1[i] + h11 * b.d2[i];
            q.d2[qi][i] = h00 * a.d2[i] + h10 * a.d3[i] + h01 * b.d2[i] + h11 * b.d3[i];
        }
    }
}

// The speed limits as bounds on x along a tangent t: x <= 1 / max(1 / F^2,
// t_i^2 / V_i^2), one division.
struct speed_recips {
    double feed;     // 1 / F^2
    double vmax[2];  // 1 / V_i^2
};

speed_recips recips_of(const motion_limits& lim)
{
    return {1.0 / (lim.feed * lim.feed), {1.0 / (lim.vmax[0] * lim.vmax[0]), 1.0 / (lim.vmax[1] * lim.vmax[1])}};
}

double speed_bound(const double t[2], const speed_recips& v)
{
    return 1.0 / std::max({v.feed, t[0] * t[0] * v.vmax[0], t[1] * t[1] * v.vmax[1]});
}

// Rows of interval k (ds > 0) between stations a and b, q its quarters,
// bmid its bound halfway. The rows are gathered first and normalised in one
// loop over flat arrays.
void build_rows(const motion_station_geom& a, const motion_station_geom& b, double ds, const quarter_geom& q,
                double bmid, const motion_limits& lim, interval_rows& r)
{
    double alpha[ACC_ROWS], beta[ACC_ROWS], A[ACC_ROWS];
    for (int i = 0; i < 2; ++i) {
        alpha[i] = a.d2[i];
        beta[i] = a.d1[i];
        // At the far end x_{k+1} = x + 2 ds u.
        alpha[2 + i] = b.d2[i];
        beta[2 + i] = b.d1[i] + 2.0 * ds * b.d2[i];
    }
    for (int qi = 0; qi < 3; ++qi) {
        for (int i = 0; i < 2; ++i) {
            alpha[4 + 2 * qi + i] = q.d2[qi][i];
            beta[4 + 2 * qi + i] = q.d1[qi][i] + 2.0 * QUARTERS[qi] * ds * q.d2[qi][i];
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
    r.inv_ds = 1.0 / ds;
    r.inv_2ds = 0.5 * r.inv_ds;
    r.mid_c = bmid * r.inv_ds;
}

// Bounds over an interval of |p'_i| and |p''_i| at its ends and quarters,
// from the ends alone: the cubic Hermite weights of the end values, h00 and
// h01, are at least 0 and sum to 1 on [0, 1], and those of the end
// derivatives times ds, h10 and h11, are at most 4/27 in size, so |p'_i(f)|
// <= max(|p'_i(0)|, |p'_i(1)|) + 0.3 ds max(|p''_i(0)|, |p''_i(1)|), and
// the same for p'' from p'''.
struct geom_bounds {
    double d1[2];
    double d2[2];
};

geom_bounds bounds_of(const motion_station_geom& a, const motion_station_geom& b, double ds)
{
    geom_bounds m;
    const double h = 0.3 * ds;
    for (int i = 0; i < 2; ++i) {
        const double m1 = std::max(std::fabs(a.d1[i]), std::fabs(b.d1[i]));
        const double m2 = std::max(std::fabs(a.d2[i]), std::fabs(b.d2[i]));
        const double m3 = std::max(std::fabs(a.d3[i]), std::fabs(b.d3[i]));
        m.d1[i] = m1 + h * m2;
        m.d2[i] = m2 + h * m3;
    }
    return m;
}

// rows_reach (below) by the bounds alone: each row's value d1 (y - x) + 2 ds
// d2 x_f, x_f between x >= 0 and y >= 0, is at most B1 |y - x| + 2 ds B2
// max(x, y) in size, and over a move of t along (-1, dy) it changes by t
// (d1 (1 + dy) + 2 ds d2 (f (1 + dy) - 1)), at most t (2 B1 + 2 ds B2) in
// size. True only when that proves every row met; it may fail where the
// rows hold.
bool rows_reach_bounded(const geom_bounds& m, double ds, double x, double y, const motion_limits& lim, double& reach)
{
    const double w = std::fabs(y - x), two_ds = 2.0 * ds, top = std::max(x, y);
    bool ok = true;
    double slack = HUGE_VAL, grow = 0.0;
    for (int i = 0; i < 2; ++i) {
        const double bound = two_ds * lim.amax[i];
        const double r = m.d1[i] * w + two_ds * m.d2[i] * top;
        ok &= r <= bound;
        slack = std::min(slack, bound - r);
        grow = std::max(grow, 2.0 * m.d1[i] + two_ds * m.d2[i]);
    }
    reach = slack / grow;
    return ok;
}

// Whether the pair (x, y), x_k = x and x_{k+1} = y, meets every acceleration
// row of the interval, without solving for u: 2 ds times the acceleration
// along axis i at the fraction f of the interval is r = d1 (y - x) + 2 ds d2
// x_f, x_f = x + f (y - x), and it must lie within 2 ds A_i (the rows of
// build_rows multiplied by 2 ds |beta|; a NaN fails). Also how far the pair
// may move along any (-1, dy), 0 <= dy <= 1 (x_k down, x_{k+1} up by at
// most as much), and still meet every row: over a move of t a row's r
// changes by t g, g = d1 (1 + dy) + 2 ds d2 (f (1 + dy) - 1), linear in dy
// and so at most its size at dy = 0 or 1; |r| + t |g| <= 2 ds A holds for
// every t up to the least slack 2 ds A - |r| over the largest |g|, the
// reach (meaningful only when the pair meets the rows).
bool rows_reach(const motion_station_geom& a, const motion_station_geom& b, double ds, const quarter_geom& q,
                double x, double y, const motion_limits& lim, double& reach)
{
    const double w = y - x, two_ds = 2.0 * ds;
    bool ok = true;
    double slack = HUGE_VAL, grow = 0.0;
    for (int i = 0; i < 2; ++i) {
        const double bound = two_ds * lim.amax[i];
        double r[5], g0[5], g1[5];
        r[0] = a.d1[i] * w + two_ds * a.d2[i] * x;
        g0[0] = a.d1[i] - two_ds * a.d2[i];
        g1[0] = 2.0 * a.d1[i] - two_ds * a.d2[i];
        r[4] = b.d1[i] * w + two_ds * b.d2[i] * y;
        g0[4] = b.d1[i];
        g1[4] = 2.0 * b.d1[i] + two_ds * b.d2[i];
        for (int qi = 0; qi < 3; ++qi) {
            const double f = QUARTERS[qi];
            r[1 + qi] = q.d1[qi][i] * w + two_ds * q.d2[qi][i] * (x + f * w);
            g0[1 + qi] = q.d1[qi][i] + two_ds * q.d2[qi][i] * (f - 1.0);
            g1[1 + qi] = 2.0 * q.d1[qi][i] + two_ds * q.d2[qi][i] * (2.0 * f - 1.0);
        }
        for (int j = 0; j < 5; ++j) {
            ok &= std::fabs(r[j]) <= bound;
            slack = std::min(slack, bound - std::fabs(r[j]));
            grow = std::max({grow, std::fabs(g0[j]), std::fabs(g1[j])});
        }
    }
    reach = slack / grow;
    return ok;
}

// rows_reach without the reach.
bool meets_rows(const motion_station_geom& a, const motion_station_geom& b, double ds, const quarter_geom& q,
                double x, double y, const motion_limits& lim)
{
    double reach = 0.0;
    return rows_reach(a, b, ds, q, x, y, lim, reach);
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
    return g.rest ? 0.0 : speed_bound(g.d1, recips_of(lim));
}

void plan_va(const std::vector<motion_station_geom>& st, const motion_limits& lim, va_plan& out)
{
    const std::size_t n = st.size();
    std::vector<double>& c = out.x;  // the controllable bounds, then the plan
    c.resize(n);
    out.u.resize(n - 1);
    // Per interval, from the backward pass to the forward one: twice the
    // bound on x halfway, and how far below c_k the forward pass may start
    // and keep the backward pass's proof (see there; -1 without one); out.u
    // holds 2 ds meanwhile.
    struct kept {
        double mid2;
        double reach;
    };
    const std::unique_ptr<kept[]> keep = std::make_unique_for_overwrite<kept[]>(n - 1);

    // Backward: c_k, the largest x_k from which rest at the end is reachable,
    // at most the station's speed bound X. Nearly everywhere it is X, and a
    // single pair proves it: when (X, y) with 0 <= y <= c_{k+1} and (X + y) / 2
    // within the bound halfway meets every acceleration row, X is reachable.
    // The pair tried first is y = min(c_{k+1}, 2 bmid - X), the largest x_{k+1}
    // the speed bounds allow from X, then y = min(that, X); only when both
    // fail is the interval's program solved.
    const speed_recips rv = recips_of(lim);
    interval_rows r;
    quarter_geom q;
    c[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;) {
        const motion_station_geom& a = st[k];
        const motion_station_geom& b = st[k + 1];
        const double bound = a.rest ? 0.0 : speed_bound(a.d1, rv);
        const double ds = b.s - a.s;
        kept& o = keep[k];
        o.reach = -1.0;
        out.u[k] = 0.0;
        if (!(ds > 0.0)) {
            o.mid2 = 0.0;
            c[k] = std::min(bound, c[k + 1]);
            continue;
        }
        out.u[k] = 2.0 * ds;
        double mid_d1[2];  // p' halfway, as quarters gives it
        for (int i = 0; i < 2; ++i)
            mid_d1[i] = 0.5 * a.d1[i] + 0.125 * ds * a.d2[i] + 0.5 * b.d1[i] + -0.125 * ds * b.d2[i];
        o.mid2 = 2.0 * speed_bound(mid_d1, rv);
        const double y = std::min(c[k + 1], o.mid2 - bound);
        bool have_quarters = false;
        if (y >= 0.0) {
            double t = 0.0;
            bool met = rows_reach_bounded(bounds_of(a, b, ds), ds, bound, y, lim, t);
            if (!met) {
                quarters(a, b, ds, q);
                have_quarters = true;
                met = rows_reach(a, b, ds, q, bound, y, lim, t);
            }
            if (met) {
                c[k] = bound;
                o.reach = t;
                continue;
            }
        }
        if (!have_quarters)
            quarters(a, b, ds, q);
        const double y2 = std::min(y, bound);
        if (y2 >= 0.0 && y2 < y && meets_rows(a, b, ds, q, bound, y2, lim)) {
            c[k] = bound;
            continue;
        }
        build_rows(a, b, ds, q, 0.5 * o.mid2, lim, r);
        c[k] = std::max(0.0, largest_x(r, c[k + 1], std::min(r.x_hi, bound)));
    }

    // Forward: from rest, the largest path acceleration that keeps x_{k+1}
    // within its controllable bound. Without acceleration rows that is y =
    // min(c_{k+1}, 2 bmid - x_k). The backward pass's pair (c_k, y_c), y_c =
    // min(c_{k+1}, 2 bmid - c_k), met the rows, and so does every pair within
    // its reach along (-1, dy), 0 <= dy <= 1; (x_k, y) is c_k - x_k along
    // such a way, y - y_c being between 0 and c_k - x_k. So it is the answer
    // when c_k - x_k is within the reach. Else (x_k, y) is checked against
    // the rows, and when it fails they are built and the least of their tops
    // taken. x overwrites c as it goes: c_k is kept aside.
    std::vector<double>& x = out.x;
    double c_k = c[0];
    x[0] = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double two_ds = out.u[k];
        const double c_next = c[k + 1];
        const double x_k = x[k];
        if (!(two_ds > 0.0)) {
            x[k + 1] = std::min(x_k, c_next);
            c_k = c_next;
            continue;
        }
        const kept& o = keep[k];
        double next = std::min(c_next, o.mid2 - x_k);
        if (!(c_k - x_k <= o.reach)) {
            const motion_station_geom& a = st[k];
            const motion_station_geom& b = st[k + 1];
            const double ds = b.s - a.s;
            double t = 0.0;
            bool met = next >= 0.0 && rows_reach_bounded(bounds_of(a, b, ds), ds, x_k, next, lim, t);
            if (!met)
                quarters(a, b, ds, q);
            if (!met && next >= 0.0)
                met = meets_rows(a, b, ds, q, x_k, next, lim);
            if (!met) {
                build_rows(a, b, ds, q, 0.5 * o.mid2, lim, r);
                next = std::clamp(x_k + 2.0 * ds * largest_u(r, x_k, c_next), 0.0, c_next);
            }
        }
        x[k + 1] = next;
        out.u[k] = (next - x_k) / two_ds;
        c_k = c_next;
    }
}
