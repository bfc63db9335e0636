// Jerk limits: the sequence of linear programs around the previous plan,
// each solved by the banded interior-point method.
#include "motion/jerk_plan.h"

#include <algorithm>
#include <cmath>

#include "motion/banded_lp.h"
#include "motion/time_law.h"
#include "motion/va_plan.h"

namespace {

// Slack under which a row is in the first solve of a program (see
// motion/banded_lp.h): the first program starts from the plan without jerk
// limits, far from its solution; the next ones from the previous solution,
// near theirs.
constexpr double FIRST_SCREEN = 0.3;
constexpr double NEXT_SCREEN = 0.05;

// Columns: x_k at 2k, a_k at 2k + 1.
int col_x(std::size_t k)
{
    return static_cast<int>(2 * k);
}
int col_a(std::size_t k)
{
    return static_cast<int>(2 * k + 1);
}

// Largest x at the far station of a rest piece: the constant path jerk
// (2/9) x^(3/2) / ds^2 along the rest station's tangent, and the jerk at the
// far station, x^(3/2) |coef|, coef = p' (2/9) / ds^2 +- 2 p'' / ds + p'''.
double rest_piece_bound(const motion_station_geom& rest, const motion_station_geom& far, double ds, double sign,
                        const double* J)
{
    double x = HUGE_VAL;
    for (int i = 0; i < 2; ++i) {
        const double t = std::fabs(rest.d1[i]);
        if (t > 0.0)
            x = std::min(x, std::pow(9.0 * J[i] * ds * ds / (2.0 * t), 2.0 / 3.0));
        const double coef = std::fabs(far.d1[i] * (2.0 / 9.0) / (ds * ds) + sign * 2.0 * far.d2[i] / ds + far.d3[i]);
        if (coef > 0.0)
            x = std::min(x, std::pow(J[i] / coef, 2.0 / 3.0));
    }
    return x;
}

void build(const std::vector<motion_station_geom>& st, const std::vector<motion_station_geom>& inner,
           const motion_limits& lim, const double* J, const std::vector<double>& xbar, const std::vector<double>& abar,
           double xfloor, banded_lp& m)
{
    const std::size_t n = st.size();
    m.clear_rows();
    m.vars_per_station = 2;
    m.ncols = static_cast<int>(2 * n);
    m.col_lo.assign(2 * n, 0.0);
    m.col_hi.assign(2 * n, 0.0);
    m.obj.assign(2 * n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        m.col_hi[col_x(k)] = station_speed_bound(st[k], lim);
        m.col_lo[col_a(k)] = st[k].rest ? 0.0 : -HUGE_VAL;
        m.col_hi[col_a(k)] = st[k].rest ? 0.0 : HUGE_VAL;
        const double left = k > 0 ? st[k].s - st[k - 1].s : 0.0;
        const double right = k + 1 < n ? st[k + 1].s - st[k].s : 0.0;
        m.obj[col_x(k)] = 0.5 * (left + right);
        if (st[k].rest)
            continue;
        for (int i = 0; i < 2; ++i) {
            m.add_row(-lim.amax[i], lim.amax[i]);
            m.put(col_a(k), st[k].d1[i]);
            m.put(col_x(k), st[k].d2[i]);
        }
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const motion_station_geom& A = st[k];
        const motion_station_geom& B = st[k + 1];
        const double ds = B.s - A.s;
        if (!(ds > 0.0)) {
            if (A.rest || B.rest)
                continue;
            m.add_row(0.0, 0.0);
            m.put(col_x(k + 1), 1.0);
            m.put(col_x(k), -1.0);
            m.add_row(0.0, 0.0);
            m.put(col_a(k + 1), 1.0);
            m.put(col_a(k), -1.0);
            continue;
        }
        if (A.rest && B.rest)
            continue;
        if (A.rest || B.rest) {
            // a at the far station = +-2 x / (3 ds).
            const std::size_t f = A.rest ? k + 1 : k;
            const double sign = A.rest ? -1.0 : 1.0;
            m.add_row(0.0, 0.0);
            m.put(col_a(f), 1.0);
            m.put(col_x(f), sign * 2.0 / (3.0 * ds));
            const double cap = rest_piece_bound(A.rest ? A : B, st[f], ds, -sign, J);
            m.col_hi[col_x(f)] = std::min(m.col_hi[col_x(f)], cap);
            continue;
        }
        m.add_row(0.0, 0.0);
        m.put(col_x(k + 1), 1.0);
        m.put(col_x(k), -1.0);
        m.put(col_a(k), -ds);
        m.put(col_a(k + 1), -ds);
        // Each bound as a linear form in (x_k, x_k+1, a_k, a_k+1): x at sigma
        // into the interval is x_k + 2 a_k sigma + (a_k+1 - a_k) sigma^2 / ds.
        const int cols[4] = {col_x(k), col_x(k + 1), col_a(k), col_a(k + 1)};
        auto put_form = [&](int, const double* f) {
            for (int q = 0; q < 4; ++q)
                m.put(cols[q], f[q]);
        };
        auto x_form = [ds](double f, double* out) {
            out[0] = 1.0;
            out[1] = 0.0;
            out[2] = (2.0 * f - f * f) * ds;
            out[3] = f * f * ds;
        };
        auto a_form = [](double f, double* out) {
            out[0] = out[1] = 0.0;
            out[2] = 1.0 - f;
            out[3] = f;
        };
        // Speed, acceleration and jerk at the quarters, jerk at both ends.
        const double* xbar_at = &xbar[k];
        const double* abar_at = &abar[k];
        for (int e = 0; e < 5; ++e) {
            const double fr = 0.25 * e;
            const motion_station_geom& g = e == 0 ? A : e == 4 ? B : inner[3 * k + (e - 1)];
            double xf[4], af[4];
            x_form(fr, xf);
            a_form(fr, af);
            if (e > 0 && e < 4) {
                put_form(m.add_row(-HUGE_VAL, station_speed_bound(g, lim)), xf);
                for (int i = 0; i < 2; ++i) {
                    double f[4];
                    for (int c = 0; c < 4; ++c)
                        f[c] = g.d1[i] * af[c] + g.d2[i] * xf[c];
                    put_form(m.add_row(-lim.amax[i], lim.amax[i]), f);
                }
            }
            // x of the previous plan there, where the tangent is taken.
            const double xb = xbar_at[0] + (2.0 * fr - fr * fr) * ds * abar_at[0] + fr * fr * ds * abar_at[1];
            const double xt = std::max(e == 0 ? xbar_at[0] : e == 4 ? xbar_at[1] : xb, xfloor);
            const double rs = 1.0 / std::sqrt(xt);
            for (int i = 0; i < 2; ++i) {
                // |g| <= J / sqrt(xt) (1.5 - 0.5 x / xt), both signs of g,
                // g = p' (a_k+1 - a_k) / ds + 3 p'' a + p''' x.
                const double c = 1.5 * J[i] * rs;
                const double beta = 0.5 * J[i] * rs / xt;
                for (double sg : {1.0, -1.0}) {
                    m.add_row(-HUGE_VAL, c);
                    double f[4];
                    for (int q = 0; q < 4; ++q)
                        f[q] = sg * (3.0 * g.d2[i] * af[q] + g.d3[i] * xf[q]) + beta * xf[q];
                    f[2] -= sg * g.d1[i] / ds;
                    f[3] += sg * g.d1[i] / ds;
                    put_form(0, f);
                }
            }
        }
    }
}

double plan_time(const std::vector<motion_station_geom>& st, const std::vector<double>& x, const std::vector<double>& a)
{
    std::vector<time_piece> pieces;
    if (make_time_law(st, x, a, true, pieces) != MOTION_OK || pieces.empty())
        return HUGE_VAL;
    return pieces.back().t0 + pieces.back().dt;
}

}  // namespace

motion_status plan_jerk(const motion_stations& stations, const motion_limits& lim, const std::vector<double>& x_start,
                        jerk_plan& out)
{
    const std::vector<motion_station_geom>& st = stations.st;
    const std::size_t n = st.size();
    const double J[2] = {lim.jmax[0], lim.jmax[1]};
    double xmax = 0.0;
    for (double v : x_start)
        xmax = std::max(xmax, v);
    const double xfloor = std::max(xmax * 1e-12, 1e-300);

    std::vector<double> xbar = x_start;
    std::vector<double> abar(n, 0.0);
    banded_lp m;
    const double amax = std::max(lim.amax[0], lim.amax[1]);
    std::vector<double> scale(2 * n), z(2 * n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        scale[col_x(k)] = std::max(xmax, 1e-300);
        scale[col_a(k)] = amax;
        // The first program starts from the plan without jerk limits.
        z[col_x(k)] = x_start[k];
    }
    double best_time = HUGE_VAL;
    bool have = false;
    bool solved = false;
    for (int round = 0; round < MOTION_JERK_ROUNDS; ++round) {
        build(st, stations.inner, lim, J, xbar, abar, xfloor, m);
        m.screen = round == 0 ? FIRST_SCREEN : NEXT_SCREEN;
        if (solve_banded_lp(m, scale, z) != BANDED_LP_OPTIMAL)
            break;
        solved = true;
        std::vector<double> x(n), a(n);
        for (std::size_t k = 0; k < n; ++k) {
            x[k] = std::clamp(z[col_x(k)], 0.0, m.col_hi[col_x(k)]);
            a[k] = st[k].rest ? 0.0 : z[col_a(k)];
        }
        const double T = plan_time(st, x, a);
        const bool gain = T < best_time * (1.0 - MOTION_JERK_GAIN);
        if (T < best_time) {
            best_time = T;
            out.x = x;
            out.a = a;
            have = true;
        }
        if (!gain)
            break;
        xbar = x;
        abar = a;
    }
    if (!have)
        return solved ? MOTION_NOT_PLANNABLE : MOTION_SOLVER_FAILED;
    return std::isfinite(best_time) ? MOTION_OK : MOTION_NOT_PLANNABLE;
}
