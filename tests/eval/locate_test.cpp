#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// Three straight segments of lengths 5, 6 and 7 over (0,0) (3,4) (3,10)
// (10,10): the segments cover [0,5], [5,11] and [11,18]. The first line's
// direction is then doubled so that its end, at (6, 8), differs from the
// start of the next one, which tells the two segments apart at the boundary.
struct ThreeLines : ::testing::Test {
    traj_holder h{{0, 0}, {3, 4}, {3, 10}, {10, 10}};
    ThreeLines()
    {
        for (int i = 0; i < 3; ++i)
            make_line(h.node(i));
        fill_params(h.traj);
        h.node(0)->row(1)[0] *= 2;
        h.node(0)->row(1)[1] *= 2;
    }
    trajlist* traj() const { return h.traj; }
};

TEST_F(ThreeLines, LocateByParameter)
{
    ASSERT_DOUBLE_EQ(traj()->ulen, 18.0);
    struct loc_case {
        double u;
        int index;
    };
    const std::vector<loc_case> cases = {
        {-3.0, 0}, {0.0, 0},  {2.5, 0},  {5.0, 0},   {std::nextafter(5.0, 6.0), 1},
        {11.0, 1}, {11.5, 2}, {18.0, 2}, {250.0, 2},
    };
    traj()->cursor = h.node(2);
    for (const loc_case& c : cases) {
        EXPECT_EQ(locu_trajlist(c.u, traj()), h.node(c.index)) << "u " << c.u;
        EXPECT_EQ(traj()->cursor, h.node(2)) << "the search leaves the cursor alone";
    }
}

TEST_F(ThreeLines, SequentialEvaluation)
{
    struct step {
        double u;
        int index;  // segment the cursor is on afterwards
        point2 expected;
    };
    const std::vector<step> steps = {
        {0.0, 0, {0, 0}},    {5.0, 0, {6, 8}},  // the end of the first segment, not the next one at 0
        {7.0, 1, {3, 6}},    {11.0, 1, {3, 10}},  {12.0, 2, {4, 10}},
        {18.0, 2, {10, 10}}, {20.0, 2, {12, 10}},  // beyond ulen: the last segment past its end
        {13.0, 2, {5, 10}},                        // smaller u without a rewind: the cursor stays
        {2.0, 2, {-6, 10}},                        // on the last segment, at a negative local parameter
    };
    initu_trajlist(traj());
    EXPECT_EQ(traj()->cursor, traj()->head);
    for (const step& s : steps) {
        double out[2];
        ptu_trajlist(out, s.u, traj());
        EXPECT_EQ(traj()->cursor, h.node(s.index)) << "u " << s.u;
        EXPECT_NEAR(out[0], s.expected.x, 1e-13) << "u " << s.u;
        EXPECT_NEAR(out[1], s.expected.y, 1e-13) << "u " << s.u;
    }
    // A rewind starts again from the head.
    initu_trajlist(traj());
    double out[2];
    ptu_trajlist(out, 2.0, traj());
    EXPECT_EQ(traj()->cursor, traj()->head);
    EXPECT_NEAR(out[0], 2.4, 1e-14);
    EXPECT_NEAR(out[1], 3.2, 1e-14);
}

TEST(Locate, TwoPointsAlwaysUseTheHead)
{
    traj_holder h{{1, 1}, {4, 5}};
    make_line(h.node(0));
    fill_params(h.traj);
    initu_trajlist(h.traj);
    for (double u : {-1.0, 0.0, 5.0, 9.0}) {
        EXPECT_EQ(locu_trajlist(u, h.traj), h.traj->head);
        double out[2];
        ptu_trajlist(out, u, h.traj);
        EXPECT_EQ(h.traj->cursor, h.traj->head);
        EXPECT_NEAR(out[0], 1 + 0.6 * u, 1e-14);
        EXPECT_NEAR(out[1], 1 + 0.8 * u, 1e-14);
    }
}

// Mixed segment types along the parameter: a polynomial, the worked circle
// pair, then a line; sampling at increasing parameters visits them in turn.
TEST(Locate, MixedTrajectorySampling)
{
    const point2 P1 = on_circle(10), P2 = on_circle(70), P3 = on_circle(150);
    traj_holder h{{P1.x - 4, P1.y - 3}, P1, P2, P3, {P3.x - 6, P3.y}};
    // Quadratic from the first point to P1: M(v) = P0 + v (4, 3)/5 with a bend
    // that vanishes at both ends of [0, 5]: + v (v - 5) (0.01, -0.02).
    segtraj* q = h.node(0);
    make_poly(q, 5.0, {{0.8 - 0.05, 0.6 + 0.1}, {0.01, -0.02}});
    make_circle_pair(h.node(1));
    make_line(h.node(3));
    fill_params(h.traj);
    const trajlist* t = h.traj;
    EXPECT_NEAR(t->ulen, 5.0 + 5 * kPi / 3 + 5 * 4 * kPi / 9 + 6.0, 1e-12);

    initu_trajlist(h.traj);
    const int n = 200;
    for (int i = 0; i <= n; ++i) {
        const double u = t->ulen * i / n;
        double out[2], ref[2];
        ptu_trajlist(out, u, h.traj);
        const segtraj* seg = locu_trajlist(u, t);
        EXPECT_EQ(t->cursor, seg) << "u " << u;
        ptu_segtraj(ref, u - seg->u0, seg);
        EXPECT_EQ(out[0], ref[0]) << "u " << u;
        EXPECT_EQ(out[1], ref[1]) << "u " << u;
        if (seg == h.node(1) || seg == h.node(2)) {
            EXPECT_NEAR(std::hypot(out[0] - kCx, out[1] - kCy), kR, 1e-12) << "u " << u;
        }
    }
    double end[2];
    ptu_trajlist(end, t->ulen, h.traj);
    EXPECT_NEAR(end[0], P3.x - 6, 1e-12);
    EXPECT_NEAR(end[1], P3.y, 1e-12);
}

// A single node starts no segment; the search stops at it instead of running
// off the list.
TEST(Locate, SingleNodeStaysAtTheHead)
{
    traj_holder h{{2, 3}};
    EXPECT_EQ(locu_trajlist(10.0, h.traj), h.traj->head);
}

}  // namespace
