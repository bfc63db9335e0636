#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"
#include "run_blocks.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"
#include "schemes/tol_system.h"

// The tolerance schemes of both families checked from the returned curves
// alone: the bounds, the curve through the moved points, and optimality
// measured on the criterion of the interpolating scheme of the same family
// (which is quadratic in the displacements, so central differences give
// its gradient exactly up to rounding).

namespace {

// One family and degree pattern with its end codes.
struct family_case {
    const char* name;
    int family;   // TOL_C2 or TOL_C3
    int pattern;  // TOL_C3: OPT_PAT_*
    int s, e;     // TOL_C2: end codes 0, 1 (tangent) or 2
    double cmuc;  // TOL_C3
};

const family_case kFamilies[] = {
    {"C2 natural", TOL_C2, 0, 0, 0, 0.0},   {"C2 tangent start", TOL_C2, 0, 1, 0, 0.0},
    {"C2 tangent ends", TOL_C2, 0, 1, 1, 0.0}, {"C3 6 minL-C", TOL_C3, OPT_PAT_6, 0, 0, 0.5},
    {"C3 5 minL-C", TOL_C3, OPT_PAT_5, 0, 0, 0.3}, {"C3 65..6 minL-C", TOL_C3, OPT_PAT_656, 0, 0, 0.8},
};

// A wavy run of n segments with radii in [rmin, rmax], some of them 0.
struct doc {
    std::vector<std::vector<double>> pts;
    std::vector<double> precs;
};

doc wavy(std::mt19937& gen, int n, double rmin, double rmax, double zero_share)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    doc d;
    for (int k = 0; k <= n; ++k) {
        const double x = 40.0 * k + 10.0 * u(gen);
        const double y = 200.0 + 60.0 * std::sin(0.7 * k) + 25.0 * u(gen);
        d.pts.push_back({x, y});
        d.precs.push_back(u(gen) < zero_share ? 0.0 : rmin + (rmax - rmin) * u(gen));
    }
    return d;
}

int degree_of(const family_case& f, int n, int k)
{
    if (f.family == TOL_C2)
        return degree(k, n, f.s, f.e);
    const nseg_opt_params o = nseg_opt_setup(f.pattern, OPT_MIX, nullptr, 0, f.cmuc, 0.0);
    return c3_degree(o.deg, n, k);
}

// End data as the computation prepares it: C2 imposes rows for codes 1 and
// 2; C3 takes the chords as tangents with zero higher rows.
void prepare_ends(const family_case& f, run_blocks& rb)
{
    const int n = rb.segs();
    if (f.family == TOL_C2) {
        impose(rb, 0, f.s, 1.0);
        impose(rb, n, f.e, -1.0);
        return;
    }
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < rb.dim; ++c) {
            rb.at(0, r, c) = r == 1 ? (rb.at(1, 0, c) - rb.at(0, 0, c)) / rb.lens[0] : 0.0;
            rb.at(n, r, c) = r == 1 ? (rb.at(n, 0, c) - rb.at(n - 1, 0, c)) / rb.lens[n - 1] : 0.0;
        }
}

int solve_tol(const family_case& f, run_blocks& rb, const std::vector<double>& precs, tol_stats* st = nullptr)
{
    const int n = rb.segs();
    if (f.family == TOL_C2) {
        auto orders = [](int code) { return code == 1 ? 1 : code == 2 ? 2 : 0; };
        const tol_problem p{TOL_C2, {f.s == 2 ? 4 : 3, 3, f.e == 2 ? 4 : 3}, orders(f.s), orders(f.e), 0.0, 0.0};
        return tol_solve(p, rb.ptr.data(), rb.lens.data(), n, rb.dim, precs.data(), st);
    }
    const nseg_opt_params o = nseg_opt_setup(f.pattern, OPT_MIX, rb.lens.data(), n, f.cmuc, 0.0);
    const tol_problem p{TOL_C3, o.deg, 3, 3, o.W, o.Lsq};
    return tol_solve(p, rb.ptr.data(), rb.lens.data(), n, rb.dim, precs.data(), st);
}

// The interpolating scheme of the family through row 0 as it stands.
void interpolate(const family_case& f, run_blocks& rb)
{
    const int n = rb.segs();
    if (f.family == TOL_C2) {
        // Free ends are natural, trisplin's code -1 (its code 0 is not-a-knot).
        trisplin(rb.ptr.data(), rb.lens.data(), f.s == 0 ? -1 : f.s, f.e == 0 ? -1 : f.e, n, rb.dim);
        return;
    }
    int status = SCHEME_OK;
    switch (f.pattern) {
    case OPT_PAT_6: status = nseg_6minLC(rb.ptr.data(), rb.lens.data(), n, rb.dim, f.cmuc); break;
    case OPT_PAT_5: status = nseg_5minLC(rb.ptr.data(), rb.lens.data(), n, rb.dim, f.cmuc); break;
    default: status = nseg_656minLC(rb.ptr.data(), rb.lens.data(), n, rb.dim, f.cmuc); break;
    }
    ASSERT_EQ(status, SCHEME_OK);
}

// Integral over [0, L] of the product of two polynomials given by their
// monomial coefficients.
double integral_product(const std::vector<double>& p, const std::vector<double>& q, double L)
{
    double s = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j)
            s += p[i] * q[j] * std::pow(L, static_cast<double>(i + j + 1)) / static_cast<double>(i + j + 1);
    return s;
}

// Monomial coefficients of the r-th derivative of coordinate c of segment k.
std::vector<double> derivative_poly(const run_blocks& rb, int k, int deg, int r, int c)
{
    std::vector<double> out;
    for (int i = r; i <= deg; ++i) {
        double f = 1.0;
        for (int t = 0; t < r; ++t)
            f *= i - t;
        out.push_back(f * rb.at(k, i, c));
    }
    return out;
}

// The criterion of the family: the integral of |P''|^2 (C2), or the sum of
// (1 - W) times the integral of |P'|^2 and W Lsq times that of |P''/2|^2
// (C3), over the run.
double criterion(const family_case& f, const run_blocks& rb)
{
    const int n = rb.segs();
    double Lsq = 0.0;
    for (double L : rb.lens)
        Lsq += L * L;
    Lsq /= n;
    const double W = std::clamp(f.cmuc, 0.0, 1.0);
    double J = 0.0;
    for (int k = 0; k < n; ++k) {
        const int deg = degree_of(f, n, k);
        for (int c = 0; c < rb.dim; ++c) {
            const std::vector<double> d2 = derivative_poly(rb, k, deg, 2, c);
            const double curv = integral_product(d2, d2, rb.lens[k]);
            if (f.family == TOL_C2) {
                J += curv;
            } else {
                const std::vector<double> d1 = derivative_poly(rb, k, deg, 1, c);
                J += (1 - W) * integral_product(d1, d1, rb.lens[k]) + W * Lsq * curv / 4;
            }
        }
    }
    return J;
}

// Criterion of the interpolating curve through base's points moved by D.
double criterion_at(const family_case& f, const run_blocks& base, const std::vector<double>& D)
{
    run_blocks rb = base;
    for (int j = 0; j <= rb.segs(); ++j)
        for (int c = 0; c < rb.dim; ++c)
            rb.at(j, 0, c) += D[j * rb.dim + c];
    interpolate(f, rb);
    return criterion(f, rb);
}

// Factor between the criterion above and the quadratic form 1/2 a'Ba in
// which the solver reports its multipliers.
double multiplier_factor(const family_case& f)
{
    return f.family == TOL_C2 ? 8.0 : 2.0;
}

// Largest difference of the segment coefficients of two runs, each row r
// weighted by L^r (in the units of the points).
double coefficient_diff(const family_case& f, const run_blocks& x, const run_blocks& y)
{
    double diff = 0.0;
    const int n = x.segs();
    for (int k = 0; k < n; ++k)
        for (int r = 0; r <= degree_of(f, n, k); ++r)
            for (int c = 0; c < x.dim; ++c)
                diff = std::max(diff, std::fabs(x.at(k, r, c) - y.at(k, r, c)) * std::pow(x.lens[k], r));
    return diff;
}

// Largest distance of a moved point beyond its radius.
double worst_excess(const run_blocks& before, const run_blocks& after, const std::vector<double>& precs)
{
    double worst = -1e300;
    for (int j = 0; j <= before.segs(); ++j) {
        const double d = std::hypot(after.at(j, 0, 0) - before.at(j, 0, 0), after.at(j, 0, 1) - before.at(j, 0, 1));
        worst = std::max(worst, d - precs[j]);
    }
    return worst;
}

// Each segment ends where the next starts; the last ends at the last moved point.
double worst_gap(const family_case& f, const run_blocks& rb)
{
    double worst = 0.0;
    const int n = rb.segs();
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < rb.dim; ++c)
            worst = std::max(worst, std::fabs(d(rb, k, degree_of(f, n, k), 0, rb.lens[k], c) - rb.at(k + 1, 0, c)));
    return worst;
}

TEST(Tolerance, RandomRunsKeepEveryPointInItsCircleAndAreOptimal)
{
    std::mt19937 gen(20261225);
    for (const family_case& f : kFamilies) {
        for (int trial = 0; trial < 6; ++trial) {
            const int n = 4 + trial * 3;
            SCOPED_TRACE(testing::Message() << f.name << " n=" << n << " trial " << trial);
            const doc dc = wavy(gen, n, 5.0, 30.0, 0.2);
            run_blocks rb(dc.pts);
            prepare_ends(f, rb);
            const run_blocks before = rb;
            tol_stats st;
            ASSERT_EQ(solve_tol(f, rb, dc.precs, &st), SCHEME_OK);
            EXPECT_LE(worst_excess(before, rb, dc.precs), TOL_BOUND_SLACK);
            EXPECT_LE(worst_gap(f, rb), 1e-9);
            EXPECT_GT(st.active, 0) << "the circles bind somewhere on a wavy run";
            // The result is the family's own curve through its moved points.
            run_blocks again = rb;
            interpolate(f, again);
            EXPECT_LE(coefficient_diff(f, again, rb), 1e-7);
            std::vector<double> lambda(st.lambda, st.lambda + n + 1);

            // KKT at the solution: the gradient of the criterion in the
            // displacements is zero at the free points and -k lambda_j
            // D_j / r_j, lambda_j >= 0, at the points on their circles.
            std::vector<double> D((n + 1) * 2);
            for (int j = 0; j <= n; ++j)
                for (int c = 0; c < 2; ++c)
                    D[j * 2 + c] = rb.at(j, 0, c) - before.at(j, 0, c);
            std::vector<double> grad(D.size(), 0.0);
            double gmax = 0.0;
            for (int j = 0; j <= n; ++j) {
                if (dc.precs[j] == 0.0)
                    continue;
                for (int c = 0; c < 2; ++c) {
                    const double h = 1.0;
                    std::vector<double> Dp = D, Dm = D;
                    Dp[j * 2 + c] += h;
                    Dm[j * 2 + c] -= h;
                    grad[j * 2 + c] = (criterion_at(f, before, Dp) - criterion_at(f, before, Dm)) / (2 * h);
                    gmax = std::max(gmax, std::fabs(grad[j * 2 + c]));
                }
            }
            ASSERT_GT(gmax, 0.0);
            const double kappa = multiplier_factor(f);
            for (int j = 0; j <= n; ++j) {
                if (dc.precs[j] == 0.0)
                    continue;
                EXPECT_GE(lambda[j], 0.0) << "point " << j;
                const double dn = std::hypot(D[j * 2], D[j * 2 + 1]);
                if (lambda[j] > 0.0) {
                    EXPECT_NEAR(dn, dc.precs[j], TOL_BOUND_SLACK) << "an active point lies on its circle";
                }
                for (int c = 0; c < 2; ++c) {
                    const double balance = grad[j * 2 + c] + kappa * lambda[j] * D[j * 2 + c] / dc.precs[j];
                    EXPECT_LE(std::fabs(balance), 1e-7 * gmax) << "point " << j << " coordinate " << c;
                }
                // The same without the reported multipliers: the gradient
                // points into the disc along the radius.
                if (dn > 0.0) {
                    const double cross = grad[j * 2] * D[j * 2 + 1] - grad[j * 2 + 1] * D[j * 2];
                    EXPECT_LE(std::fabs(cross) / dn, 1e-7 * gmax) << "point " << j;
                    EXPECT_LE(grad[j * 2] * D[j * 2] + grad[j * 2 + 1] * D[j * 2 + 1], 1e-7 * gmax * dn);
                }
            }
        }
    }
}

// With every radius 0 nothing moves and the result is the interpolating
// curve of the family: the natural (or tangent-ended) C2 spline, the mixed
// C3 scheme of the same degrees.
TEST(Tolerance, RadiusZeroEverywhereGivesTheInterpolatingCurve)
{
    std::mt19937 gen(7);
    for (const family_case& f : kFamilies) {
        SCOPED_TRACE(f.name);
        const doc dc = wavy(gen, 9, 0.0, 0.0, 1.0);
        run_blocks rb(dc.pts);
        prepare_ends(f, rb);
        run_blocks ref = rb;
        interpolate(f, ref);
        tol_stats st;
        ASSERT_EQ(solve_tol(f, rb, dc.precs, &st), SCHEME_OK);
        EXPECT_EQ(st.admm_iterations, 0) << "nothing to iterate on";
        for (int j = 0; j <= 9; ++j)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(rb.at(j, 0, c), dc.pts[j][c]);
        EXPECT_LE(coefficient_diff(f, ref, rb), 1e-8);
    }
}

// Code-2 ends (next to a line or an arc) keep their position, tangent and
// second derivative exactly, and the run is C2 through its moved points.
TEST(Tolerance, C2EndsNextToFixedSegmentsKeepTheirData)
{
    std::mt19937 gen(11);
    const family_case cases[] = {{"C2 2-0", TOL_C2, 0, 2, 0, 0.0},
                                 {"C2 0-2", TOL_C2, 0, 0, 2, 0.0},
                                 {"C2 2-2", TOL_C2, 0, 2, 2, 0.0},
                                 {"C2 1-2", TOL_C2, 0, 1, 2, 0.0}};
    for (const family_case& f : cases) {
        SCOPED_TRACE(f.name);
        doc dc = wavy(gen, 8, 5.0, 30.0, 0.0);
        run_blocks rb(dc.pts);
        prepare_ends(f, rb);
        if (f.s == 2)
            dc.precs[0] = 0.0;
        if (f.e == 2)
            dc.precs[8] = 0.0;
        const run_blocks before = rb;
        tol_stats st;
        ASSERT_EQ(solve_tol(f, rb, dc.precs, &st), SCHEME_OK);
        EXPECT_GT(st.active, 0);
        EXPECT_LE(worst_excess(before, rb, dc.precs), TOL_BOUND_SLACK);
        expect_c2_run(rb, 8, f.s, f.e);
        for (int c = 0; c < 2; ++c) {
            if (f.s >= 1) {
                EXPECT_EQ(rb.at(0, 1, c), before.at(0, 1, c));
            }
            if (f.s == 2) {
                EXPECT_EQ(rb.at(0, 0, c), before.at(0, 0, c));
                EXPECT_EQ(rb.at(0, 2, c), before.at(0, 2, c));
            }
            const double h = rb.lens[7];
            const int deg = degree(7, 8, f.s, f.e);
            if (f.e >= 1) {
                EXPECT_NEAR(d(rb, 7, deg, 1, h, c), before.at(8, 1, c), 1e-12);
            }
            if (f.e == 2) {
                EXPECT_EQ(rb.at(8, 0, c), before.at(8, 0, c));
                EXPECT_NEAR(d(rb, 7, deg, 2, h, c) / 2, before.at(8, 2, c), 1e-12);
            }
        }
    }
}

// Both ends held, every other circle containing the segment between them:
// the result is that segment (C2 with natural ends; C3 with its end
// tangents along it), whatever the points in between.
TEST(Tolerance, CirclesThatContainTheChordGiveTheStraightLine)
{
    std::mt19937 gen(3);
    for (const family_case& f : kFamilies) {
        if (f.family == TOL_C2 && (f.s != 0 || f.e != 0))
            continue;
        SCOPED_TRACE(f.name);
        const int n = 7;
        doc dc = wavy(gen, n, 0.0, 0.0, 1.0);
        const std::vector<double> a = dc.pts[0];
        const std::vector<double> b = dc.pts[n];
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        for (int j = 1; j < n; ++j) {
            // The farther end of the segment from the point is within reach.
            const double da = std::hypot(dc.pts[j][0] - a[0], dc.pts[j][1] - a[1]);
            const double db = std::hypot(dc.pts[j][0] - b[0], dc.pts[j][1] - b[1]);
            dc.precs[j] = std::max(da, db) * (f.family == TOL_C2 ? 1.01 : 3.0) + (f.family == TOL_C2 ? 0.0 : len);
        }
        run_blocks rb(dc.pts);
        prepare_ends(f, rb);
        if (f.family == TOL_C3)
            for (int c = 0; c < 2; ++c) {
                rb.at(0, 1, c) = (b[c] - a[c]) / len;
                rb.at(n, 1, c) = (b[c] - a[c]) / len;
            }
        ASSERT_EQ(solve_tol(f, rb, dc.precs), SCHEME_OK);
        // Every coefficient of every segment lies along the line: the
        // normal component of each row vanishes.
        const double nx = -(b[1] - a[1]) / len;
        const double ny = (b[0] - a[0]) / len;
        double off = 0.0;
        for (int k = 0; k < n; ++k)
            for (int r = 0; r <= degree_of(f, n, k); ++r) {
                const double base = r == 0 ? nx * a[0] + ny * a[1] : 0.0;
                off = std::max(off, std::fabs(nx * rb.at(k, r, 0) + ny * rb.at(k, r, 1) - base) *
                                        std::pow(rb.lens[k], r));
            }
        EXPECT_LE(off, 1e-8);
    }
}

// A point dragged in small steps from inside its circle's reach to far
// beyond it moves the curve by amounts in proportion to the steps: no jump
// when its circle starts to bind or when others change.
TEST(Tolerance, DraggingAPointMovesTheCurveContinuously)
{
    std::mt19937 gen(5);
    for (const family_case& f : kFamilies) {
        SCOPED_TRACE(f.name);
        const int n = 8;
        const int j = 4;
        const doc dc = wavy(gen, n, 8.0, 20.0, 0.0);
        const double step = 0.25;
        std::vector<double> prev;  // the moved points of the last step
        bool free_seen = false;
        bool bound_seen = false;
        int last_active = -1;
        double worst_ratio = 0.0;
        for (int i = 0; i <= 400; ++i) {
            doc moved = dc;
            moved.pts[j][1] += step * i - 40.0;
            run_blocks rb(moved.pts);
            prepare_ends(f, rb);
            tol_stats st;
            ASSERT_EQ(solve_tol(f, rb, moved.precs, &st), SCHEME_OK) << "step " << i;
            const bool on_circle = st.lambda[j] > 0.0;
            free_seen = free_seen || !on_circle;
            bound_seen = bound_seen || (free_seen && on_circle);
            if (on_circle)
                last_active = i;
            std::vector<double> now;
            for (int k = 0; k <= n; ++k)
                for (int c = 0; c < 2; ++c)
                    now.push_back(rb.at(k, 0, c));
            if (!prev.empty()) {
                double diff = 0.0;
                for (std::size_t q = 0; q < now.size(); ++q)
                    diff = std::max(diff, std::fabs(now[q] - prev[q]));
                worst_ratio = std::max(worst_ratio, diff / step);
            }
            prev = now;
        }
        EXPECT_TRUE(bound_seen) << "the dragged point goes from free to its circle";
        EXPECT_EQ(last_active, 400) << "and stays on it far out";
        EXPECT_LE(worst_ratio, 1.5) << "no moved point jumps by more than the drag";
    }
}

// Without warm start the same data give the same result bit for bit,
// whatever was solved before; with it, a drag's solves reach the same
// optimum within the certification and are still certified.
TEST(Tolerance, WarmStartReachesTheSameOptimum)
{
    std::mt19937 gen(13);
    for (const family_case& f : kFamilies) {
        SCOPED_TRACE(f.name);
        const int n = 12;
        const doc dc = wavy(gen, n, 5.0, 25.0, 0.1);
        std::vector<run_blocks> cold;
        for (int i = 0; i < 6; ++i) {
            doc moved = dc;
            moved.pts[n / 2][1] += 3.0 * i;
            run_blocks rb(moved.pts);
            prepare_ends(f, rb);
            ASSERT_EQ(solve_tol(f, rb, moved.precs), SCHEME_OK);
            cold.push_back(rb);
        }
        {
            run_blocks again(dc.pts);
            prepare_ends(f, again);
            ASSERT_EQ(solve_tol(f, again, dc.precs), SCHEME_OK);
            EXPECT_EQ(again.data, cold[0].data) << "cold solves depend on their data alone";
        }
        tol_set_warm_start(true);
        for (int i = 0; i < 6; ++i) {
            doc moved = dc;
            moved.pts[n / 2][1] += 3.0 * i;
            run_blocks rb(moved.pts);
            prepare_ends(f, rb);
            const run_blocks before = rb;
            ASSERT_EQ(solve_tol(f, rb, moved.precs), SCHEME_OK);
            EXPECT_LE(worst_excess(before, rb, moved.precs), TOL_BOUND_SLACK);
            EXPECT_LE(coefficient_diff(f, rb, cold[i]), 1e-7) << "step " << i;
        }
        tol_set_warm_start(false);
    }
}

// A run that cannot be solved is refused with the blocks as they were.
TEST(Tolerance, AFailedRunLeavesTheBlocksAlone)
{
    std::mt19937 gen(9);
    for (const family_case& f : kFamilies) {
        SCOPED_TRACE(f.name);
        doc dc = wavy(gen, 6, 5.0, 20.0, 0.0);
        run_blocks rb(dc.pts);
        prepare_ends(f, rb);
        rb.at(3, 0, 1) = std::nan("");
        const run_blocks before = rb;
        EXPECT_NE(solve_tol(f, rb, dc.precs), SCHEME_OK);
        for (int k = 0; k <= 6; ++k)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < 2; ++c)
                    EXPECT_TRUE(rb.at(k, r, c) == before.at(k, r, c) ||
                                (std::isnan(rb.at(k, r, c)) && std::isnan(before.at(k, r, c))));
    }
}

// Whole documents under the tolerance types: lines and arcs between runs,
// every end constraint, the three mixed options of C3; every point stays in
// its circle, the trajectory is continuous, and the nodes next to a fixed
// segment do not move.
TEST(Tolerance, RandomDocumentsKeepEveryPointInItsCircle)
{
    std::mt19937 gen(424242);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int runs = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int count = 3 + trial % 17;
        const trajlist_ptr owner = make_trajlist(2);
        trajlist* traj = owner.get();
        const doc dc = wavy(gen, count - 1, 5.0, 30.0, 0.15);
        for (int j = 0; j < count; ++j) {
            segtraj* node = append_segtraj(dc.pts[j].data(), traj);
            node->prec = dc.precs[j];
        }
        // A line or an arc now and then, away from the ends.
        for (int j = 1; j + 3 < count; j += 5) {
            segtraj* node = segtraj_at(traj, j);
            if (u(gen) < 0.5)
                node->type = SEG_LINE;
            else
                node->type = segtraj_at(traj, j + 1)->type = SEG_CIRCLE;
        }
        const int cont = trial % 2 == 0 ? CONT_C2_TOL : CONT_C3_TOL;
        const int n_option = 8 + (trial / 2) % 3;
        const int codes[] = {CONS_NONE, CONS_ZEROCURV, CONS_TANGENT};
        const int s = codes[trial % 3];
        const int e = codes[(trial / 3) % 3];
        SCOPED_TRACE(testing::Message() << "trial " << trial << " cont " << cont << " option " << n_option);
        const calc_report r = try_calc_trajlist(traj, s, e, cont, 0, 0, n_option, 1.0, 0.5, 0.5);
        ASSERT_EQ(r.status, CALC_OK);
        ++runs;
        for (segtraj* node = traj->head; node != nullptr; node = node->next) {
            const double dist = std::hypot(node->row(0)[0] - node->row(PT_ROW)[0], node->row(0)[1] - node->row(PT_ROW)[1]);
            EXPECT_LE(dist, node->prec + TOL_BOUND_SLACK);
            const bool fixed_next = node->type < 0 || (node->prev != nullptr && node->prev->type < 0);
            if (fixed_next || node->prec == 0.0) {
                EXPECT_EQ(dist, 0.0) << "a node of a fixed segment or of radius 0 stays";
            }
            if (node->next != nullptr) {
                double end[2];
                ptu_segtraj(end, node->len, node);
                EXPECT_NEAR(end[0], node->next->row(0)[0], 1e-7);
                EXPECT_NEAR(end[1], node->next->row(0)[1], 1e-7);
            }
        }
    }
    EXPECT_EQ(runs, 40);
}

// The routing: three points with free ends go to the tolerance scheme (a
// wide circle in the middle lets C2 straighten them), options without a
// mixed criterion interpolate, and the fixed segments impose C2 data under
// C2 tolerance.
TEST(Tolerance, SchemeSelectionUnderTheToleranceTypes)
{
    struct route_case {
        int cont, n_option;
        double mid_prec;
        bool moves;
    };
    const route_case cases[] = {
        {CONT_C2_TOL, 8, 40.0, true}, {CONT_C3_TOL, 8, 40.0, true},  {CONT_C3_TOL, 2, 40.0, false},
        {CONT_C3_TOL, 5, 40.0, false}, {CONT_C2_TOL, 8, 0.0, false}, {CONT_C3_SMOOTH, 2, 40.0, false},
    };
    for (const route_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cont " << c.cont << " option " << c.n_option);
        const trajlist_ptr owner = make_trajlist(2);
        trajlist* traj = owner.get();
        const double pts[3][2] = {{0.0, 0.0}, {100.0, 30.0}, {200.0, 0.0}};
        for (const auto& p : pts)
            append_segtraj(p, traj)->prec = 0.0;
        traj->head->next->prec = c.mid_prec;
        ASSERT_EQ(try_calc_trajlist(traj, CONS_NONE, CONS_NONE, c.cont, 0, 0, c.n_option, 1.0, 0.5, 0.5).status,
                  CALC_OK);
        const segtraj* mid = traj->head->next;
        EXPECT_EQ(mid->row(0)[1] != 30.0, c.moves);
        if (c.cont == CONT_C2_TOL && c.moves) {
            EXPECT_NEAR(mid->row(0)[1], 0.0, 1e-9) << "the straight line is within reach";
            EXPECT_EQ(traj->head->type, 3);
        }
    }

    // Two segments between two lines: both quartics, the middle point moves
    // within its circle and the lines' ends stay.
    {
        const trajlist_ptr owner = make_trajlist(2);
        trajlist* traj = owner.get();
        const double pts[5][2] = {{0, 0}, {50, 0}, {100, 30}, {150, 0}, {200, 0}};
        for (const auto& p : pts)
            append_segtraj(p, traj)->prec = 10.0;
        traj->head->type = SEG_LINE;
        segtraj_at(traj, 3)->type = SEG_LINE;
        ASSERT_EQ(try_calc_trajlist(traj, CONS_NONE, CONS_NONE, CONT_C2_TOL, 0, 0, 8, 1.0, 0.5, 0.5).status,
                  CALC_OK);
        EXPECT_EQ(segtraj_at(traj, 1)->type, 4);
        EXPECT_EQ(segtraj_at(traj, 2)->type, 4);
        const segtraj* mid = segtraj_at(traj, 2);
        EXPECT_NEAR(std::hypot(mid->row(0)[0] - 100.0, mid->row(0)[1] - 30.0), 10.0, TOL_BOUND_SLACK);
        EXPECT_EQ(segtraj_at(traj, 1)->row(0)[1], 0.0);
        EXPECT_EQ(segtraj_at(traj, 3)->row(0)[1], 0.0);
    }

    // A line after the first segment: C2 tolerance gives it a quartic
    // neighbour, as C2 smoothing does.
    const trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    const double pts[6][2] = {{0, 0}, {50, 40}, {100, 40}, {150, 0}, {200, 30}, {250, 10}};
    for (const auto& p : pts)
        append_segtraj(p, traj)->prec = 10.0;
    segtraj_at(traj, 2)->type = SEG_LINE;
    ASSERT_EQ(try_calc_trajlist(traj, CONS_NONE, CONS_NONE, CONT_C2_TOL, 0, 0, 8, 1.0, 0.5, 0.5).status, CALC_OK);
    EXPECT_EQ(segtraj_at(traj, 1)->type, 4);
    EXPECT_EQ(segtraj_at(traj, 3)->type, 4);
    EXPECT_EQ(segtraj_at(traj, 4)->type, 3);
}

}  // namespace
