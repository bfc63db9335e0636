// The passes without jerk limits against a plain solution of the same
// programs: per interval, the constraints on (x_k, x_{k+1}) as lines, the
// backward bound as the best vertex of their polygon, the forward step as
// the least upper bound at x_k.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "motion/stations.h"
#include "motion/va_plan.h"
#include "motion_fixture.h"

namespace {

// a x + b y <= c, x = x_k and y = x_{k+1}.
struct line {
    double a, b, c;
};

double speed_bound_of(const motion_station_geom& g, const motion_limits& lim)
{
    if (g.rest)
        return 0.0;
    double x = lim.feed * lim.feed;
    for (int i = 0; i < 2; ++i)
        if (g.d1[i] != 0.0)
            x = std::min(x, lim.vmax[i] * lim.vmax[i] / (g.d1[i] * g.d1[i]));
    return x;
}

// The interval's constraints but x_{k+1} <= c_{k+1}: the speed halfway, and
// per axis at both ends and the quarters |p'_i u + p''_i x_f| <= A_i with u
// = (y - x) / (2 ds) and x_f = x + f (y - x).
std::vector<line> interval_lines(const motion_station_geom& a, const motion_station_geom& b,
                                 const motion_limits& lim)
{
    const double ds = b.s - a.s;
    std::vector<line> out;
    const double mid = speed_bound_of(between_geom(a, b, 0.5), lim);
    out.push_back({0.5, 0.5, mid});
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const motion_station_geom g = f == 0.0 ? a : f == 1.0 ? b : between_geom(a, b, f);
        for (int i = 0; i < 2; ++i) {
            // p'_i (y - x) / (2 ds) + p''_i ((1 - f) x + f y)
            const double ca = -g.d1[i] / (2.0 * ds) + g.d2[i] * (1.0 - f);
            const double cb = g.d1[i] / (2.0 * ds) + g.d2[i] * f;
            out.push_back({ca, cb, lim.amax[i]});
            out.push_back({-ca, -cb, lim.amax[i]});
        }
    }
    return out;
}

bool meets(const std::vector<line>& lines, double x, double y, double tol)
{
    for (const line& l : lines)
        if (l.a * x + l.b * y > l.c + tol * (std::fabs(l.a * x) + std::fabs(l.b * y) + std::fabs(l.c)))
            return false;
    return true;
}

// The largest x over the polygon: the best of its vertices, every pair of
// lines crossed.
double largest_x(std::vector<line> lines, double hi, double y_hi)
{
    lines.push_back({1.0, 0.0, hi});
    lines.push_back({-1.0, 0.0, 0.0});
    lines.push_back({0.0, 1.0, y_hi});
    lines.push_back({0.0, -1.0, 0.0});
    double best = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const line& p = lines[i];
            const line& q = lines[j];
            const double det = p.a * q.b - p.b * q.a;
            if (std::fabs(det) <= 1e-14 * (std::fabs(p.a * q.b) + std::fabs(p.b * q.a)))
                continue;
            const double x = (p.c * q.b - p.b * q.c) / det;
            const double y = (p.a * q.c - p.c * q.a) / det;
            if (x > best && meets(lines, x, y, 1e-12))
                best = x;
        }
    }
    return best;
}

// The largest y at x: the least upper bound the lines give.
double largest_y(const std::vector<line>& lines, double x, double y_hi)
{
    double y = y_hi;
    for (const line& l : lines)
        if (l.b > 0.0)
            y = std::min(y, (l.c - l.a * x) / l.b);
    return std::max(y, 0.0);
}

std::vector<double> plain_plan(const std::vector<motion_station_geom>& st, const motion_limits& lim)
{
    const std::size_t n = st.size();
    std::vector<double> c(n, 0.0);
    for (std::size_t k = n - 1; k-- > 0;) {
        const double hi = speed_bound_of(st[k], lim);
        if (!(st[k + 1].s > st[k].s))
            c[k] = std::min(hi, c[k + 1]);
        else
            c[k] = largest_x(interval_lines(st[k], st[k + 1], lim), hi, c[k + 1]);
    }
    std::vector<double> x(n, 0.0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (!(st[k + 1].s > st[k].s))
            x[k + 1] = std::min(x[k], c[k + 1]);
        else
            x[k + 1] = largest_y(interval_lines(st[k], st[k + 1], lim), x[k], c[k + 1]);
    }
    return x;
}

// plan_va's squared speeds within 1e-9 of the plain solution's, and its
// path accelerations those of its squared speeds.
void expect_plain(const std::vector<motion_station_geom>& st, const motion_limits& lim, const std::string& where)
{
    va_plan va;
    plan_va(st, lim, va);
    const std::vector<double> want = plain_plan(st, lim);
    ASSERT_EQ(va.x.size(), want.size()) << where;
    ASSERT_EQ(va.u.size(), want.size() - 1) << where;
    const double top = *std::max_element(want.begin(), want.end());
    double worst = 0.0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (std::fabs(va.x[k] - want[k]) > worst) {
            worst = std::fabs(va.x[k] - want[k]);
            at = k;
        }
    }
    EXPECT_LE(worst, 1e-9 * top) << where << " at station " << at << " of " << want.size();
    for (std::size_t k = 0; k + 1 < want.size(); ++k) {
        const double ds = st[k + 1].s - st[k].s;
        const double u = ds > 0.0 ? (va.x[k + 1] - va.x[k]) / (2.0 * ds) : 0.0;
        ASSERT_NEAR(va.u[k], u, 1e-12 * top / std::max(ds, 1e-3)) << where << " at interval " << k;
    }
}

// Computed documents where the acceleration binds nearly everywhere, at
// some places and nowhere, with per-axis limits apart, at three scales.
TEST(VaPlan, SameAsThePlainSolutionOfEachInterval)
{
    struct doc_case {
        int cont;
        unsigned seed;
        double scale;
    };
    const doc_case docs[] = {{CONT_C2, 1, 1.0}, {CONT_C3, 2, 1.0}, {CONT_C3_SMOOTH, 3, 0.25}, {CONT_C3, 4, 3.0}};
    for (const doc_case& dc : docs) {
        motion_doc d(wandering_points(14, dc.seed), dc.cont);
        for (double A : {20.0, 400.0, 3000.0, 1e6}) {
            motion_limits lim = limits(150.0, 110.0, A);
            lim.vmax[1] = 80.0;
            lim.amax[1] = 0.7 * A;
            lim.scale = dc.scale;
            motion_stations st;
            ASSERT_EQ(make_stations(d.traj, lim, st), MOTION_OK);
            expect_plain(st.st, lim,
                         std::to_string(dc.cont) + " seed " + std::to_string(dc.seed) + " A " + std::to_string(A));
        }
    }
}

// Stations along x with the same curvature at each, bulging between every
// other pair (p''' of opposite signs at the two ends): the normal
// acceleration at the feed is within the limit at every station and beyond
// it between them. A small bulge is met by slowing down over the interval
// (its middle sees the mean of the ends' x), a large one near its start
// only by a lower x there. A joint in the middle.
TEST(VaPlan, CurvatureThatBulgesBetweenStations)
{
    struct bulge_case {
        double d3;  // p''' at the ends, 1/mm^2
        double ay;  // mm/s^2
    };
    for (const bulge_case& bc : {bulge_case{0.02, 150.0}, bulge_case{0.02, 250.0}, bulge_case{0.1, 150.0}}) {
        std::vector<motion_station_geom> st;
        for (int k = 0; k < 40; ++k) {
            motion_station_geom g;
            g.s = 2.0 * (k < 20 ? k : k - 1);
            g.d1[0] = 1.0;
            g.d2[1] = 0.01;
            g.d3[1] = k % 2 == 0 ? bc.d3 : -bc.d3;
            st.push_back(g);
        }
        st.front().rest = st.back().rest = true;
        motion_limits lim = limits(100.0, 1e4, 1e4);
        lim.amax[1] = bc.ay;
        expect_plain(st, lim, "p''' " + std::to_string(bc.d3) + " A_y " + std::to_string(bc.ay));
    }
}

}  // namespace
