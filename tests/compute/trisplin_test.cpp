/*
 * Checks the spline solver trisplin on runs with unequal lengths. A run keeps a block of rows per
 * node, row 0 being the point and the next rows the coefficients of the segment that starts there;
 * the solver fills them in place from the points, the lengths and one code per end. The first test
 * imposes end values, copies the run, solves it and compares the result with the copy, while the
 * second compares the rows with the known coefficients of a cubic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "compute/compute.h"
#include "run_blocks.h"

namespace {

// Points of a run with unequal chords.
const std::vector<std::vector<double>> kPoints = {
    {10.0, 20.0}, {60.0, 35.0}, {95.0, 90.0}, {180.0, 100.0}, {210.0, 40.0}, {300.0, 10.0}, {320.0, 80.0},
};

// n may not exceed the seven points of the table; the longest case, 6 segments, asks for 7.
std::vector<std::vector<double>> first_points(int n)
{
    return {kPoints.begin(), kPoints.begin() + n};
}

// End codes: 0 is not-a-knot, -1 zero curvature, 1 an imposed tangent, 2 an imposed tangent and
// row 2.
struct spline_case {
    int s, e, segs;
};

// Interpolation, C1 and C2 at every inner node, and the condition of each end
// code, for every combination of codes and run lengths the driver produces.
TEST(Trisplin, InterpolatingC2SplineMeetsItsEndConditions)
{
    const spline_case cases[] = {
        {0, 0, 2},  {0, 0, 3},  {0, 0, 6},  {-1, -1, 2}, {-1, -1, 4}, {1, 1, 2}, {1, 1, 5},
        {1, 0, 3},  {0, 1, 4},  {1, -1, 3}, {2, 0, 2},   {2, 0, 4},   {0, 2, 2}, {0, 2, 5},
        {-1, 2, 3}, {2, -1, 3}, {2, 1, 2},  {1, 2, 3},   {2, 2, 2},   {2, 2, 3}, {2, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "s=" << c.s << " e=" << c.e << " segments=" << c.segs);
        run_blocks rb(first_points(c.segs + 1));
        const int m = c.segs;
        impose(rb, 0, c.s, 1.0);
        impose(rb, m, c.e, -1.0);
        // Copied after both impose calls, so that it holds the imposed rows as well as the points;
        // the checks for codes 1 and 2 compare with them.
        const run_blocks before = rb;
        trisplin(rb.ptr.data(), rb.lens.data(), c.s, c.e, m, rb.dim);

        for (int k = 0; k < m; ++k)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(rb.at(k, 0, j), before.at(k, 0, j));
        expect_c2_run(rb, m, c.s, c.e);
        const int last = m - 1;
        const int dl = degree(last, m, c.s, c.e);
        const double hl = rb.lens[last];
        // Two segments cannot carry a not-a-knot end: it becomes zero curvature.
        const bool short_run = (c.e == 2 ? m - 2 : m - 1) - (c.s == 2 ? 1 : 0) < 1;
        // Only a code 0 is replaced. For {2, 0, 2} the count is (2 - 1) - 1 = 0, so e becomes -1;
        // for {0, 0, 2} it is 1 and both codes stay.
        const int s = c.s == 0 && short_run ? -1 : c.s;
        const int e = c.e == 0 && short_run ? -1 : c.e;
        for (int j = 0; j < 2; ++j) {
            switch (s) {
            case 0: EXPECT_NEAR(rb.at(0, 3, j), rb.at(1, 3, j), 1e-13) << "not-a-knot at node 1"; break;
            case -1: EXPECT_NEAR(rb.at(0, 2, j), 0.0, 1e-15); break;
            case 1: EXPECT_EQ(rb.at(0, 1, j), before.at(0, 1, j)); break;
            case 2:
                EXPECT_EQ(rb.at(0, 1, j), before.at(0, 1, j));
                EXPECT_EQ(rb.at(0, 2, j), before.at(0, 2, j));
                break;
            }
            switch (e) {
            case 0:
                EXPECT_NEAR(rb.at(last, 3, j), rb.at(last - 1, 3, j), 1e-13) << "not-a-knot at node m-1";
                // With codes 0 and -1 the end tangent is a result, stored in row 1 of node m; with
                // codes 1 and 2 that row is input and must keep its value.
                EXPECT_NEAR(rb.at(m, 1, j), d(rb, last, dl, 1, hl, j), 1e-11) << "end tangent written back";
                break;
            case -1:
                EXPECT_NEAR(d(rb, last, dl, 2, hl, j), 0.0, 1e-12);
                EXPECT_NEAR(rb.at(m, 1, j), d(rb, last, dl, 1, hl, j), 1e-11) << "end tangent written back";
                break;
            case 1:
                EXPECT_EQ(rb.at(m, 1, j), before.at(m, 1, j));
                EXPECT_NEAR(d(rb, last, dl, 1, hl, j), before.at(m, 1, j), 1e-11);
                break;
            case 2:
                EXPECT_EQ(rb.at(m, 1, j), before.at(m, 1, j));
                EXPECT_NEAR(d(rb, last, dl, 1, hl, j), before.at(m, 1, j), 1e-11);
                // Row 2 holds half the second derivative, hence the division.
                EXPECT_NEAR(d(rb, last, dl, 2, hl, j) / 2, before.at(m, 2, j), 1e-12);
                break;
            }
            // Not-a-knot at both ends of two segments: one parabola.
            if (s == 0 && e == 0 && m == 2) {
                EXPECT_NEAR(rb.at(0, 3, j), 0.0, 1e-16);
                EXPECT_NEAR(rb.at(1, 3, j), 0.0, 1e-16);
            }
            // The end node's other rows are not touched.
            EXPECT_EQ(rb.at(m, 0, j), before.at(m, 0, j));
            EXPECT_EQ(rb.at(m, 2, j), before.at(m, 2, j));
            EXPECT_EQ(rb.at(m, 3, j), before.at(m, 3, j));
        }
    }
}

// Not-a-knot ends reproduce a cubic exactly: one coordinate sampled from a
// cubic at unequal parameter steps, the steps given as the lengths.
TEST(Trisplin, NotAKnotReproducesACubic)
{
    auto cubic = [](double x) { return 2.0 - 0.5 * x + 0.03 * x * x - 0.0004 * x * x * x; };
    std::vector<std::vector<double>> pts;
    const double xs[] = {0.0, 3.0, 7.0, 8.5, 14.0, 20.0};
    for (double x : xs)
        pts.push_back({cubic(x)});
    run_blocks rb(pts);
    // The cubic is a function of x, so its coefficients come back only if the lengths are the
    // steps in x: 3, 4, 1.5, 5.5 and 6.
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        rb.lens[k] = xs[k + 1] - xs[k];
    const int m = rb.segs();
    trisplin(rb.ptr.data(), rb.lens.data(), 0, 0, m, 1);
    for (int k = 0; k < m; ++k) {
        const double x = xs[k];
        // The rows are the cubic expanded about x: p', p''/2 and p'''/6. At x = 3 they are
        // -0.3308, 0.0264 and -0.0004.
        EXPECT_NEAR(rb.at(k, 1, 0), -0.5 + 0.06 * x - 0.0012 * x * x, 1e-12) << "tangent at " << k;
        EXPECT_NEAR(rb.at(k, 2, 0), 0.03 - 0.0012 * x, 1e-12);
        EXPECT_NEAR(rb.at(k, 3, 0), -0.0004, 1e-12);
    }
}

}  // namespace
