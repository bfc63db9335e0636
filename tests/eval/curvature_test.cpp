// Curvature of hand-built segments against closed forms, samples along arc
// length, the one-sided values at joints and their relative jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// A circular arc has curvature 1/R, signed by its direction of travel, and a
// constant curvature: dkappa/ds is 0 on both segments of the pair.
TEST(Curvature, CircularArcIsOneOverRadiusSignedByOrientation)
{
    struct arc_case {
        double a, b, c;  // angles of the three points, degrees
        double sign;
    };
    for (const arc_case& k : {arc_case{10, 70, 150, 1.0}, arc_case{150, 70, 10, -1.0}}) {
        traj_holder h{on_circle(k.a), on_circle(k.b), on_circle(k.c)};
        make_circle_pair(h.node(0));
        for (int i = 0; i < 2; ++i) {
            const segtraj* seg = h.node(i);
            for (double f : {0.0, 0.3, 1.0}) {
                const curv_value v = curv_segtraj(f * seg->len, seg);
                ASSERT_TRUE(v.defined);
                EXPECT_NEAR(v.kappa, k.sign / kR, 1e-12) << k.a << " seg " << i << " at " << f;
                EXPECT_NEAR(v.dkappa_ds, 0.0, 1e-12) << k.a << " seg " << i << " at " << f;
            }
        }
    }
}

// A straight line, whatever its speed, and a degree-1 polynomial: both 0.
TEST(Curvature, LinesAreStraight)
{
    traj_holder h{{0, 0}, {18, 24}, {40, 30}};
    make_line(h.node(0));
    h.node(0)->row(1)[0] *= 3;
    make_poly(h.node(1), 10.0, {{2, 0.5}});
    for (int i = 0; i < 2; ++i) {
        const curv_value v = curv_segtraj(0.4 * h.node(i)->len, h.node(i));
        ASSERT_TRUE(v.defined);
        EXPECT_EQ(v.kappa, 0.0);
        EXPECT_EQ(v.dkappa_ds, 0.0);
    }
}

// The parabola M(u) = (u, a u^2): kappa = 2a / (1 + 4a^2u^2)^(3/2),
// dkappa/ds = -24 a^3 u / (1 + 4a^2u^2)^3; a parabola turning the other way
// (a < 0) has the opposite signs.
TEST(Curvature, ParabolaMatchesItsClosedForm)
{
    for (double a : {0.05, -0.02}) {
        traj_holder h{{0, 0}, {40, 1600 * a}};
        make_poly(h.node(0), 40.0, {{1, 0}, {0, a}});
        for (double u : {0.0, 7.0, 25.0, 40.0}) {
            const double q = 1 + 4 * a * a * u * u;
            const curv_value v = curv_segtraj(u, h.node(0));
            ASSERT_TRUE(v.defined);
            EXPECT_NEAR(v.kappa, 2 * a / std::pow(q, 1.5), 1e-14) << a << " at " << u;
            EXPECT_NEAR(v.dkappa_ds, -24 * a * a * a * u / (q * q * q), 1e-14) << a << " at " << u;
        }
    }
}

// Where the speed vanishes (the cusp of (u^2, u^3) at 0) the values are
// absent, never NaN; next to it they are defined.
TEST(Curvature, ZeroSpeedIsUndefined)
{
    traj_holder h{{0, 0}, {1, 1}};
    make_poly(h.node(0), 1.0, {{0, 0}, {1, 0}, {0, 1}});
    const curv_value at_cusp = curv_segtraj(0.0, h.node(0));
    EXPECT_FALSE(at_cusp.defined);
    EXPECT_EQ(at_cusp.kappa, 0.0);
    EXPECT_EQ(at_cusp.dkappa_ds, 0.0);
    EXPECT_TRUE(curv_segtraj(0.5, h.node(0)).defined);
}

// A line followed by a circle pair: samples at equal arc-length steps, the
// two joints with their one-sided values, and the jump of kappa where the
// line meets the arc, relative to 1/R.
TEST(Curvature, SamplesJointsAndJumpsAlongATrajectory)
{
    traj_holder h{{-20, 0}, {0, 0}, {10, 10}, {0, 20}};
    segtraj* line = h.node(0);
    make_line(line);
    // The arc through (0, 0), (10, 10), (0, 20) is the circle of radius 10
    // around (0, 10), tangent to the line at (0, 0).
    make_circle_pair(h.node(1));
    fill_params(h.traj);
    const double slen = gens_trajlist(h.traj);
    ASSERT_NEAR(slen, 20.0 + 10.0 * kPi, 1e-9);

    std::vector<curv_sample> samples;
    curvs_trajlist(h.traj, 8, samples);
    ASSERT_EQ(samples.size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        const curv_sample& c = samples[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(c.s, i * slen / 8);
        ASSERT_TRUE(c.c.defined) << i;
        // s = 20 is the end of the line: it belongs to the line.
        EXPECT_NEAR(c.c.kappa, c.s <= 20.0 ? 0.0 : 0.1, 1e-12) << i;
    }
    EXPECT_EQ(samples.back().s, slen);

    std::vector<curv_joint> joints;
    joint_curv_trajlist(h.traj, joints);
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0].node, 1);
    EXPECT_DOUBLE_EQ(joints[0].s, 20.0);
    EXPECT_NEAR(joints[0].left.kappa, 0.0, 1e-15);
    EXPECT_NEAR(joints[0].right.kappa, 0.1, 1e-12);
    EXPECT_EQ(joints[1].node, 2);
    EXPECT_NEAR(joints[1].s, 20.0 + 5.0 * kPi, 1e-9);
    EXPECT_NEAR(joints[1].left.kappa, joints[1].right.kappa, 1e-12);

    const curv_jump jump = max_curv_jump(samples, joints);
    EXPECT_NEAR(jump.kappa, 1.0, 1e-9);  // from 0 to the largest |kappa|
    // dkappa/ds is 0 throughout: its round-off is measured against kappa^2.
    EXPECT_LT(jump.dkappa_ds, 1e-12);
}

// Fewer than 3 nodes have no joints; an undefined side is no jump.
TEST(Curvature, NoJointsAndUndefinedSides)
{
    traj_holder two{{0, 0}, {10, 0}};
    make_line(two.node(0));
    fill_params(two.traj);
    gens_trajlist(two.traj);
    std::vector<curv_joint> joints{curv_joint{}};
    joint_curv_trajlist(two.traj, joints);
    EXPECT_TRUE(joints.empty());

    curv_joint j;
    j.left = {true, 1.0, 2.0};
    j.right = {};
    const curv_jump jump = max_curv_jump({}, {j});
    EXPECT_EQ(jump.kappa, 0.0);
    EXPECT_EQ(jump.dkappa_ds, 0.0);
}

}  // namespace
