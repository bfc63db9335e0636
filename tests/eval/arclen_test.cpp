#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// Quadratic M(u) = P0 + u (1, 0) + u^2 (0, bend): its speed varies, so the
// midpoint rule gives a different result for every step count.
void make_bent(segtraj* seg, double len, double bend = 0.05)
{
    make_poly(seg, len, {{1, 0}, {0, bend}});
}

// With h = 10, a segment of len 25 takes 2 steps, one of len 26 takes 3, and
// one shorter than 0.51 h still takes one (a finite length, not 0/0).
TEST(Arclen, PolynomialStepCount)
{
    struct step_case {
        double len;
        int steps;
    };
    for (const step_case& c : {step_case{25.0, 2}, step_case{26.0, 3}, step_case{4.0, 1}, step_case{0.0, 1}}) {
        traj_holder h{{0, 0}, {c.len, 0}};
        segtraj* s = h.node(0);
        make_bent(s, c.len);
        s->slen = -1;
        const double got = long_segtraj(s, 10.0);
        EXPECT_EQ(got, s->slen) << c.len;
        EXPECT_EQ(s->step, 10.0) << c.len;
        EXPECT_EQ(got, longtrajpol(c.len, s->coef.data(), 2, 2, c.steps)) << c.len;
        EXPECT_TRUE(std::isfinite(got)) << c.len;
        if (c.len > 0) {
            EXPECT_NE(got, longtrajpol(c.len, s->coef.data(), 2, 2, c.steps + 1)) << c.len;
            EXPECT_GT(got, c.len) << c.len;  // longer than its chord
        } else {
            EXPECT_EQ(got, 0.0);
        }
    }
}

// Lines and degree-1 polynomials: len times the speed of row 1; arcs: radius
// times angle. None of them stores an integration step.
TEST(Arclen, ClosedFormLengths)
{
    traj_holder h{{0, 0}, {18, 24}, {0, 0}};
    segtraj* s = h.node(0);
    make_line(s);
    s->step = -7;
    EXPECT_DOUBLE_EQ(long_segtraj(s, 10.0), 30.0);
    EXPECT_EQ(s->step, -7);
    for (double u : {0.0, 12.5, 30.0})
        EXPECT_DOUBLE_EQ(u2s_segtraj(u, s), u);

    s->row(1)[0] *= 2;  // speed 2: the arc length doubles, u2s halves
    s->row(1)[1] *= 2;
    EXPECT_DOUBLE_EQ(long_segtraj(s, 10.0), 60.0);
    EXPECT_DOUBLE_EQ(u2s_segtraj(30.0, s), 15.0);

    s->type = 1;
    s->len = 10.0;
    EXPECT_DOUBLE_EQ(long_segtraj(s, 10.0), 20.0);
    EXPECT_DOUBLE_EQ(u2s_segtraj(5.0, s), 2.5);
    EXPECT_EQ(s->step, -7);

    traj_holder c{on_circle(10), on_circle(70), on_circle(150)};
    make_circle_pair(c.node(0));
    for (int i = 0; i < 2; ++i) {
        segtraj* a = c.node(i);
        EXPECT_NEAR(long_segtraj(a, 10.0), a->len, 1e-13);
        EXPECT_NEAR(u2s_segtraj(0.5 * a->slen, a), 0.5 * a->len, 1e-13);
    }
}

TEST(ArclenDeathTest, UntreatedTypesAreFatal)
{
    for (int type : {SEG_POLY, -3, 8}) {
        traj_holder h{{0, 0}, {3, 4}};
        segtraj* s = h.node(0);
        make_line(s);
        fill_params(h.traj);
        s->type = type;
        EXPECT_FATAL(long_segtraj(s, 10.0), "Type de trajectoire non traite dans long_segtraj\\.") << type;
        EXPECT_FATAL(gens_trajlist(h.traj, 10.0), "Type de trajectoire non traite dans long_segtraj\\.") << type;
        EXPECT_FATAL(u2s_segtraj(1.0, s), "Type de trajectoire non traite dans u2s_segtraj\\.") << type;
        s->slen = 5.0;
        s->s0 = 0.0;
        EXPECT_FATAL(
            {
                inits_trajlist(h.traj);
                double out[2];
                pts_trajlist(out, 1.0, h.traj);
            },
            "Type de trajectoire non traite dans gens_trajlist\\.")
            << type;
    }
}

TEST(Arclen, TableOfOnePointChangesNothing)
{
    traj_holder h{{1, 2}};
    h.traj->slen = 42.0;
    h.node(0)->s0 = 3.0;
    h.node(0)->slen = 4.0;
    h.node(0)->type = SEG_POLY;  // would be fatal if it were measured
    EXPECT_EQ(gens_trajlist(h.traj, 10.0), 0.0);
    EXPECT_EQ(h.traj->slen, 42.0);
    EXPECT_EQ(h.node(0)->s0, 3.0);
    EXPECT_EQ(h.node(0)->slen, 4.0);
}

// A trajectory mixing a line, a bent polynomial, the worked circle pair and
// another line: the table accumulates, a boundary belongs to the earlier
// segment, and s2u follows the segments. The table step is fine enough for
// the walk's linear interpolation to space samples evenly to within 2%.
struct MixedTraj : ::testing::Test {
    static constexpr double h_table = 0.5;
    // Nodes: (0,0) line (10,0); bent poly of len 20 from (10,0) to (30, 8);
    // then the circle pair placed so that it starts at (30, 20).
    const point2 c10 = on_circle(10), c70 = on_circle(70), c150 = on_circle(150);
    const double dx = 30 - c10.x, dy = 8 - c10.y;
    traj_holder h{
        {0, 0}, {10, 0}, {30, 8}, {c70.x + dx, c70.y + dy}, {c150.x + dx, c150.y + dy}, {c150.x + dx - 8, c150.y + dy}};
    double total = 0.0;
    MixedTraj()
    {
        make_line(h.node(0));
        make_bent(h.node(1), 20.0, 0.02);
        make_circle_pair(h.node(2));
        make_line(h.node(4));
        fill_params(h.traj);
        total = gens_trajlist(h.traj, h_table);
    }
    trajlist* traj() const { return h.traj; }
};

TEST_F(MixedTraj, TableAccumulatesSegmentLengths)
{
    const double bent = longtrajpol(20.0, h.node(1)->coef.data(), 2, 2, 40);
    const double expected_slen[5] = {10.0, bent, 5 * kPi / 3, 5 * 4 * kPi / 9, 8.0};
    double s = 0.0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(h.node(i)->s0, s, 1e-12) << i;
        EXPECT_NEAR(h.node(i)->slen, expected_slen[i], 1e-12) << i;
        s += expected_slen[i];
    }
    EXPECT_NEAR(total, s, 1e-12);
    EXPECT_EQ(traj()->slen, total);
}

TEST_F(MixedTraj, LocateByArcLength)
{
    struct loc_case {
        double s;
        int index;
    };
    const double end1 = h.node(1)->s0 + h.node(1)->slen;
    const std::vector<loc_case> cases = {
        {-1.0, 0},  {0.0, 0},
        {10.0, 0},  {std::nextafter(10.0, 11.0), 1},
        {end1, 1},  {std::nextafter(end1, 1e9), 2},
        {total, 4}, {total + 50, 4},
    };
    for (const loc_case& c : cases)
        EXPECT_EQ(locs_trajlist(c.s, traj()), h.node(c.index)) << "s " << c.s;
}

TEST_F(MixedTraj, ArcLengthToParameter)
{
    // Segment starts map to segment starts, ends to ends.
    for (int i = 0; i < 5; ++i) {
        const segtraj* seg = h.node(i);
        EXPECT_NEAR(s2u_trajlist(seg->s0, traj()), seg->u0, 1e-9) << i;
        EXPECT_NEAR(s2u_trajlist(seg->s0 + seg->slen, traj()), seg->u0 + seg->len, 1e-2) << i;
    }
    // Inside the bent polynomial, the parameter whose integrated length is s.
    const segtraj* bent = h.node(1);
    for (double u : {3.0, 11.0, 17.5}) {
        const double s = longtrajpol(u, bent->coef.data(), 2, 2, 2000);
        EXPECT_NEAR(s2u_trajlist(bent->s0 + s, traj()), bent->u0 + u, 0.05) << u;
    }
    // Inside an arc and the last line, exactly proportional.
    const segtraj* arc = h.node(3);
    EXPECT_NEAR(s2u_trajlist(arc->s0 + 2.0, traj()), arc->u0 + 2.0, 1e-12);
    EXPECT_NEAR(s2u_trajlist(total - 1.0, traj()), traj()->ulen - 1.0, 1e-12);
}

// Sampling at 200 equal arc-length steps gives evenly spaced points along the
// curve, and each sample is the point of the trajectory at the parameter that
// corresponds to its arc length.
TEST_F(MixedTraj, EqualArcLengthSampling)
{
    const int n = 200;
    const double ds = total / n;
    inits_trajlist(traj());
    EXPECT_EQ(traj()->walk_step, traj()->head->step);
    double prev[2] = {0, 0};
    const segtraj* prev_seg = nullptr;
    for (int i = 0; i <= n; ++i) {
        const double s = ds * i;
        double out[2];
        pts_trajlist(out, s, traj());
        EXPECT_EQ(traj()->cursor, locs_trajlist(s, traj())) << "s " << s;
        double ref[2];
        const double u = s2u_trajlist(s, traj());
        const segtraj* seg = locu_trajlist(u, traj());
        ptu_segtraj(ref, u - seg->u0, seg);
        EXPECT_NEAR(out[0], ref[0], 0.05) << "s " << s;
        EXPECT_NEAR(out[1], ref[1], 0.05) << "s " << s;
        // Chords across a corner between segments are shorter than the arc.
        if (i > 0 && traj()->cursor == prev_seg) {
            const double step = std::hypot(out[0] - prev[0], out[1] - prev[1]);
            EXPECT_NEAR(step, ds, 0.02 * ds) << "s " << s;
        }
        prev[0] = out[0];
        prev[1] = out[1];
        prev_seg = traj()->cursor;
    }
    EXPECT_NEAR(prev[0], h.node(5)->row(0)[0], 1e-9);
    EXPECT_NEAR(prev[1], h.node(5)->row(0)[1], 1e-9);
}

// The walk inside a polynomial segment: at the end of the segment it stays
// on it, and a rewind starts again from the head.
TEST_F(MixedTraj, WalkAtSegmentEndAndRewind)
{
    const segtraj* bent = h.node(1);
    inits_trajlist(traj());
    double out[2];
    pts_trajlist(out, bent->s0 + bent->slen, traj());
    EXPECT_EQ(traj()->cursor, bent);
    EXPECT_NEAR(out[0], 30.0, 0.01);
    EXPECT_NEAR(out[1], 8.0, 0.01);
    inits_trajlist(traj());
    EXPECT_EQ(traj()->cursor, traj()->head);
    EXPECT_EQ(traj()->walk_s, 0.0);
    EXPECT_EQ(traj()->walk_u, 0.0);
    pts_trajlist(out, 4.0, traj());
    EXPECT_NEAR(out[0], 4.0, 1e-14);
    EXPECT_NEAR(out[1], 0.0, 1e-14);
}

// The walk's parameter steps are the stored step, the last one inside the
// segment shortened to end exactly at len, then full steps past the end:
// len 25 with step 10 walks 10, 10, 5, 10. An arc length that the walk
// reaches exactly at the end of a step gives that step's end parameter.
TEST(Arclen, WalkStepsEndAtSegmentEndThenContinue)
{
    traj_holder h{{0, 0}, {25, 31.25}};
    segtraj* s = h.node(0);
    make_bent(s, 25.0);
    fill_params(h.traj);
    gens_trajlist(h.traj, 10.0);
    const double* c = s->coef.data();
    const double walk[4] = {dsdutrajpol(5.0, c, 2, 2) * 10, dsdutrajpol(15.0, c, 2, 2) * 10,
                            dsdutrajpol(22.5, c, 2, 2) * 5, dsdutrajpol(30.0, c, 2, 2) * 10};
    const double u_end[4] = {10.0, 20.0, 25.0, 35.0};
    inits_trajlist(h.traj);
    double acc = 0.0;
    for (int i = 0; i < 4; ++i) {
        acc += walk[i];
        double out[2], ref[2];
        pts_trajlist(out, acc, h.traj);
        ptutrajpol(ref, u_end[i], c, 2, 2);
        EXPECT_NEAR(out[0], ref[0], 1e-9) << "step " << i;
        EXPECT_NEAR(out[1], ref[1], 1e-9) << "step " << i;
        EXPECT_NEAR(h.traj->walk_u, u_end[i], 1e-12) << "step " << i;
    }
}

// A polynomial segment that does not move, last in the trajectory: asking for
// an arc length beyond it ends instead of walking for ever.
TEST(Arclen, WalkOnStationarySegmentTerminates)
{
    traj_holder h{{0, 0}, {10, 0}, {10, 0}};
    make_line(h.node(0));
    segtraj* still = h.node(1);
    make_poly(still, 5.0, {{0, 0}, {0, 0}});
    fill_params(h.traj);
    EXPECT_DOUBLE_EQ(gens_trajlist(h.traj, 10.0), 10.0);
    inits_trajlist(h.traj);
    double out[2];
    pts_trajlist(out, 12.0, h.traj);
    EXPECT_EQ(h.traj->cursor, still);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(u2s_segtraj(1.0, still), 0.0);
}

}  // namespace
