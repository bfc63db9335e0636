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

// The bound on x halfway: path speed and per-axis speed at p' there.
double mid_bound(const quarter_geom& q, const motion_limits& lim)
{
    double bmid = lim.feed * lim.feed;
    for (int i = 0; i < 2; ++i) {
        const double t = std::fabs(q.d1[1][i]);
        if (t > 0.0)
            bmid = std::min(bmid, (lim.vmax[i] / t) * (lim.vmax[i] / t));
    }
    return bmid;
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

// Whether the pair (x, y), x_k = x and x_{k+1} = y, meets every acceleration
// row of the interval, without solving for u: 2 ds times the acceleration
// along axis i at the fraction f of the interval is d1 (y - x) + 2 ds d2 x_f,
// x_f = x + f (y - x), and it must lie within 2 ds A_i. The same rows as
// build_rows, multiplied by 2 ds |beta|; a NaN fails.
bool meets_rows(const motion_station_geom& a, const motion_station_geom& b, double ds, const quarter_geom& q,
                double x, double y, const motion_limits& lim)
{
    const double w = y - x, two_ds = 2.0 * ds;
    double xf[3];
    for (int qi = 0; qi < 3; ++qi)
        xf[qi] = x + QUARTERS[qi] * w;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        const double bound = two_ds * lim.amax[i];
        ok &= std::fabs(a.d1[i] * w + two_ds * a.d2[i] * x) <= bound;
        ok &= std::fabs(b.d1[i] * w + two_ds * b.d2[i] * y) <= bound;
        for (int qi = 0; qi < 3; ++qi)
            ok &= std::fabs(q.d1[qi][i] * w + two_ds * q.d2[qi][i] * xf[qi]) <= bound;
    }
    return ok;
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

    // Backward: c_k, the largest x_k from which rest at the end is reachable,
    // at most the station's speed bound X. Nearly everywhere it is X, and a
    // single pair proves it: when (X, y) with 0 <= y <= c_{k+1} and (X + y) / 2
    // within the bound halfway meets every acceleration row, X is reachable.
    // The pair tried first is y = min(c_{k+1}, 2 bmid - X), the largest x_{k+1}
    // the speed bounds allow from X, then y = min(that, X); only when both
    // fail is the interval's program solved. A proven y is kept in out.u for
    // the forward pass (NaN when none).
    c[n - 1] = 0.0;
    interval_rows r;
    quarter_geom q;
    for (std::size_t k = n - 1; k-- > 0;) {
        const double bound = station_speed_bound(st[k], lim);
        const double ds = st[k + 1].s - st[k].s;
        if (!(ds > 0.0)) {
            c[k] = std::min(bound, c[k + 1]);
            continue;
        }
        quarters(st[k], st[k + 1], ds, q);
        const double bmid = mid_bound(q, lim);
        const double y = std::min(c[k + 1], 2.0 * bmid - bound);
        out.u[k] = NAN;
        if (y >= 0.0 && meets_rows(st[k], st[k + 1], ds, q, bound, y, lim)) {
            c[k] = bound;
            out.u[k] = y;
            continue;
        }
        const double y2 = std::min(y, bound);
        if (y2 >= 0.0 && y2 < y && meets_rows(st[k], st[k + 1], ds, q, bound, y2, lim)) {
            c[k] = bound;
            continue;
        }
        build_rows(st[k], st[k + 1], ds, q, bmid, lim, r);
        c[k] = std::max(0.0, largest_x(r, c[k + 1], std::min(r.x_hi, bound)));
    }

    // Forward: from rest, the largest path acceleration that keeps x_{k+1}
    // within its controllable bound. Without acceleration rows that is y =
    // min(c_{k+1}, 2 bmid - x_k); when (x_k, y) meets them (proven already
    // when x_k = c_k and the backward pass kept y) it is the answer, else the
    // rows are built and the least of their tops taken.
    // x overwrites c as it goes: c_k is kept aside.
    std::vector<double>& x = out.x;
    double c_k = c[0];
    x[0] = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double ds = st[k + 1].s - st[k].s;
        const double c_next = c[k + 1];
        if (!(ds > 0.0)) {
            x[k + 1] = std::min(x[k], c_next);
            c_k = c_next;
            continue;
        }
        double next = out.u[k];
        if (!(x[k] == c_k && next >= 0.0)) {
            quarters(st[k], st[k + 1], ds, q);
            const double bmid = mid_bound(q, lim);
            next = std::min(c_next, 2.0 * bmid - x[k]);
            if (!(next >= 0.0 && meets_rows(st[k], st[k + 1], ds, q, x[k], next, lim))) {
                build_rows(st[k], st[k + 1], ds, q, bmid, lim, r);
                next = std::clamp(x[k] + 2.0 * ds * largest_u(r, x[k], c_next), 0.0, c_next);
            }
        }
        x[k + 1] = next;
        c_k = c_next;
        out.u[k] = (next - x[k]) / (2.0 * ds);
    }
}
