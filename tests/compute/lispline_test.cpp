/*
 * Checks the smoothing spline lispline on prefixes of one fixed set of seven points. A test builds
 * a run of coefficient blocks, keeps a copy or a second run for comparison, lets lispline
 * overwrite the run in place, then examines positions and derivatives. End codes below 1 mean a
 * free end with zero second derivative, 1 an imposed tangent, and 2 an imposed tangent and second
 * derivative on a node that stays put. The later tests tie Cliss to the result: no movement at 0,
 * growing movement up to 1, and positions that minimise an independently computed criterion.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compute/compute.h"
#include "run_blocks.h"

namespace {

const std::vector<std::vector<double>> kPoints = {
    {10.0, 20.0}, {60.0, 35.0}, {95.0, 90.0}, {180.0, 100.0}, {210.0, 40.0}, {300.0, 10.0}, {320.0, 80.0},
};
// One radius per node, indexed like kPoints. Nodes 1 and 4 have radius 0 and must stay exactly in
// place, so even short runs mix fixed and movable points.
const double kPrec[] = {4.0, 0.0, 6.0, 3.0, 0.0, 8.0, 5.0};

// Takes the first segs + 1 points, so segs may be at most 6.
run_blocks make_run(int segs)
{
    return run_blocks({kPoints.begin(), kPoints.begin() + segs + 1});
}

void smooth(run_blocks& rb, int s, int e, const double* precs, double cliss)
{
    lispline(rb.ptr.data(), rb.lens.data(), s, e, rb.segs(), rb.dim, precs, cliss);
}

// Continuity through the smoothed positions and the condition of each end
// code; code-2 ends keep their node, points with radius 0 do not move.
TEST(Lispline, SmoothingSplineIsC2AndMeetsItsEndConditions)
{
    struct spline_case {
        int s, e, segs;
    };
    const spline_case cases[] = {
        {0, 0, 2}, {0, 0, 5}, {-1, -1, 3}, {-1, 0, 4}, {1, 1, 2}, {1, 1, 4}, {1, 0, 3}, {0, 1, 5}, {2, 0, 2},
        {2, 0, 4}, {0, 2, 3}, {-1, 2, 2},  {2, 2, 2},  {2, 2, 3}, {2, 2, 6}, {1, 2, 3}, {2, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "s=" << c.s << " e=" << c.e << " segments=" << c.segs);
        run_blocks rb = make_run(c.segs);
        const int m = c.segs;
        impose(rb, 0, c.s, 1.0);
        impose(rb, m, c.e, -1.0);
        // The snapshot is taken after the end data are imposed, because the checks below compare
        // both positions and end rows with it. Copying a run_blocks rebuilds its pointers, so
        // smoothing rb leaves the copy alone.
        const run_blocks before = rb;
        smooth(rb, c.s, c.e, kPrec, 0.5);

        bool movable = false;
        bool moved = false;
        for (int k = 0; k <= m; ++k) {
            // A code-2 end is fixed even though kPrec gives it a nonzero radius. With s = e = 2
            // and two segments, nodes 0 and 2 are held by their codes and node 1 by its radius 0,
            // so movable stays false and nothing may move.
            const bool fixed = kPrec[k] == 0.0 || (k == 0 && c.s == 2) || (k == m && c.e == 2);
            movable = movable || !fixed;
            for (int j = 0; j < 2; ++j) {
                if (fixed)
                    EXPECT_EQ(rb.at(k, 0, j), before.at(k, 0, j)) << "node " << k;
                else
                    moved = moved || rb.at(k, 0, j) != before.at(k, 0, j);
            }
        }
        EXPECT_EQ(moved, movable) << "points with a radius move";

        expect_c2_run(rb, m, c.s, c.e);
        const int last = m - 1;
        const int dl = degree(last, m, c.s, c.e);
        const double hl = rb.lens[last];
        for (int j = 0; j < 2; ++j) {
            // Row 2 holds half the second derivative, so at the start the condition can be read
            // straight from the block. No segment begins at the end node, so the end conditions
            // are evaluated on the last segment at u = hl, with a tolerance for rounding.
            if (c.s < 1) {
                EXPECT_EQ(rb.at(0, 2, j), 0.0);
            }
            if (c.s == 1) {
                EXPECT_NEAR(rb.at(0, 1, j), before.at(0, 1, j), 1e-12);
            }
            if (c.s == 2) {
                for (int r = 0; r <= 2; ++r)
                    EXPECT_EQ(rb.at(0, r, j), before.at(0, r, j)) << "row " << r;
            }
            if (c.e < 1) {
                EXPECT_NEAR(d(rb, last, dl, 2, hl, j), 0.0, 1e-12);
            }
            if (c.e >= 1) {
                EXPECT_NEAR(d(rb, last, dl, 1, hl, j), before.at(m, 1, j), 1e-11);
            }
            if (c.e == 2) {
                EXPECT_NEAR(d(rb, last, dl, 2, hl, j) / 2, before.at(m, 2, j), 1e-12);
                for (int r = 0; r <= 2; ++r)
                    EXPECT_EQ(rb.at(m, r, j), before.at(m, r, j)) << "row " << r;
            }
            EXPECT_EQ(rb.at(m, 1, j), before.at(m, 1, j)) << "row 1 of the end node is never written";
        }
    }
}

// Without any freedom to move (all radii 0, or Cliss 0 whatever the radii)
// the result is the interpolating natural spline.
TEST(Lispline, WithoutFreedomItIsTheNaturalInterpolatingSpline)
{
    const double zeros[7] = {};
    struct freedom_case {
        const char* name;
        const double* precs;
        double cliss;
    };
    // The two ways to remove freedom are separate: a zero radius pins a node whatever Cliss is,
    // while Cliss 0 turns the criterion into pure fit, which is least when every point is met.
    const freedom_case cases[] = {{"radii 0", zeros, 0.5}, {"radii 0, Cliss 1", zeros, 1.0}, {"Cliss 0", kPrec, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_blocks natural = make_run(6);
        trisplin(natural.ptr.data(), natural.lens.data(), -1, -1, 6, 2);
        run_blocks rb = make_run(6);
        const run_blocks before = rb;
        smooth(rb, 0, -1, c.precs, c.cliss);
        for (int k = 0; k <= 6; ++k)
            for (int j = 0; j < 2; ++j) {
                EXPECT_EQ(rb.at(k, 0, j), before.at(k, 0, j));
                // Node 6 starts no segment, so its higher rows are not spline coefficients to
                // compare.
                if (k == 6)
                    continue;
                EXPECT_NEAR(rb.at(k, 1, j), natural.at(k, 1, j), 1e-9) << "node " << k;
                EXPECT_NEAR(rb.at(k, 2, j), natural.at(k, 2, j), 1e-11);
                EXPECT_NEAR(rb.at(k, 3, j), natural.at(k, 3, j), 1e-13);
            }
    }
}

double displacement(const run_blocks& rb, const run_blocks& before, int k)
{
    return std::hypot(rb.at(k, 0, 0) - before.at(k, 0, 0), rb.at(k, 0, 1) - before.at(k, 0, 1));
}

// A larger Cliss moves every point with a radius further; out-of-range values
// behave as the nearest end of [0, 1].
TEST(Lispline, LargerClissMovesPointsFurther)
{
    const double cliss[] = {0.0, 0.05, 0.2, 0.5, 0.8, 0.95, 1.0};
    // Starts below zero so that Cliss 0, whose total displacement is 0, passes the strict
    // comparison.
    double previous = -1.0;
    for (double c : cliss) {
        SCOPED_TRACE(testing::Message() << "Cliss " << c);
        run_blocks rb = make_run(6);
        const run_blocks before = rb;
        smooth(rb, 0, 0, kPrec, c);
        double total = 0.0;
        // Displacements are weighted by the radius, and the test compares their sum, not each
        // node. Radius-0 nodes do not move, so dividing by 1 merely avoids 0/0.
        for (int k = 0; k <= 6; ++k)
            total += displacement(rb, before, k) / (kPrec[k] == 0.0 ? 1.0 : kPrec[k]);
        EXPECT_GT(total, previous);
        previous = total;
    }
    for (const auto& [outside, inside] : {std::pair{-3.0, 0.0}, std::pair{7.5, 1.0}}) {
        run_blocks a = make_run(5);
        run_blocks b = make_run(5);
        smooth(a, 1, 0, kPrec, outside);
        smooth(b, 1, 0, kPrec, inside);
        EXPECT_EQ(a.data, b.data) << "Cliss " << outside;
    }
}

// Integral of |f''|^2 over one cubic segment of a coordinate.
double bending(const run_blocks& rb, int k, int j)
{
    const double h = rb.lens[k];
    const double c2 = rb.at(k, 2, j);
    const double c3 = rb.at(k, 3, j);
    // Expands the integral of (2 c2 + 6 c3 u)^2 from 0 to h. With c2 = c3 = h = 1 it gives 4 + 12
    // + 12 = 28.
    return 4 * c2 * c2 * h + 12 * c2 * c3 * h * h + 12 * c3 * c3 * h * h * h;
}

// The smoothing criterion p sum ((y - f)/s)^2 + (1 - p) int |f''|^2 over the
// natural splines through positions a.
double criterion(const std::vector<std::vector<double>>& y, const std::vector<std::vector<double>>& a,
                 const std::vector<double>& lens, const double* precs, double p)
{
    run_blocks rb(a);
    // The constructor derives chords from the positions in a; they are replaced so that every
    // candidate is judged on the same parameter intervals and only the positions differ.
    rb.lens = lens;
    trisplin(rb.ptr.data(), rb.lens.data(), -1, -1, rb.segs(), rb.dim);
    double fit = 0.0;
    double bend = 0.0;
    for (std::size_t k = 0; k < y.size(); ++k)
        for (int j = 0; j < 2; ++j)
            if (precs[k] != 0.0)
                fit += std::pow((y[k][j] - a[k][j]) / precs[k], 2);
    for (int k = 0; k < rb.segs(); ++k)
        for (int j = 0; j < 2; ++j)
            bend += bending(rb, k, j);
    return p * fit + (1 - p) * bend;
}

// With free ends the smoothed positions minimise the smoothing criterion:
// moving any point with a radius either way increases it.
TEST(Lispline, SmoothedPositionsMinimiseTheCriterion)
{
    for (double cliss : {0.2, 0.5, 0.9}) {
        SCOPED_TRACE(testing::Message() << "Cliss " << cliss);
        run_blocks rb = make_run(6);
        smooth(rb, 0, 0, kPrec, cliss);
        // This must be the same mapping from Cliss to the weight that lispline applies, or the
        // minimum would lie elsewhere. Cliss 0.5 gives p of about 0.067, and a larger Cliss lowers
        // p in favour of less bending.
        const double p = 1 - std::pow(cliss, 0.1);
        std::vector<std::vector<double>> a;
        for (int k = 0; k <= 6; ++k)
            a.push_back({rb.at(k, 0, 0), rb.at(k, 0, 1)});
        const double best = criterion(kPoints, a, rb.lens, kPrec, p);
        for (int k = 0; k <= 6; ++k) {
            if (kPrec[k] == 0.0)
                continue;
            // The criterion is quadratic in each coordinate, so an increase for both steps of 0.01
            // places the minimum along that axis within 0.005 of the smoothed position.
            for (int j = 0; j < 2; ++j)
                for (double eps : {-0.01, 0.01}) {
                    auto moved = a;
                    moved[k][j] += eps;
                    EXPECT_GT(criterion(kPoints, moved, rb.lens, kPrec, p), best) << "node " << k << " coord " << j;
                }
        }
    }
}

}  // namespace
