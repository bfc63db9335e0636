#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

using seg_op = void (*)(double*, double, const segtraj*);

struct WorkedCircle : ::testing::Test {
    traj_holder h{on_circle(10), on_circle(70), on_circle(150)};
    segtraj* A = h.node(0);
    segtraj* B = h.node(1);
    WorkedCircle() { make_circle_pair(A); }
};

TEST_F(WorkedCircle, PairRowsMatchTheCircle)
{
    EXPECT_NEAR(A->row(4)[0], 5.0, 1e-13);
    EXPECT_NEAR(B->row(4)[0], 5.0, 1e-13);
    EXPECT_NEAR(A->row(4)[1], kPi / 3, 1e-13);
    EXPECT_NEAR(B->row(4)[1], 4 * kPi / 9, 1e-13);
    const double a10 = 10 * kPi / 180;
    EXPECT_NEAR(A->row(1)[0], -std::sin(a10), 1e-14);
    EXPECT_NEAR(A->row(1)[1], std::cos(a10), 1e-14);
    // Half the curvature vector points to the centre with length 1/10.
    EXPECT_NEAR(A->row(2)[0], (kCx - A->row(0)[0]) / 50, 1e-14);
    EXPECT_NEAR(A->row(2)[1], (kCy - A->row(0)[1]) / 50, 1e-14);
    // Row 3 of the first node is one sixth of the third derivative, -T/(6R^2).
    EXPECT_NEAR(A->row(3)[0], std::sin(a10) / 150, 1e-15);
    EXPECT_NEAR(A->row(3)[1], -std::cos(a10) / 150, 1e-15);
}

// Along both arcs, at both ends and inside: the point lies on the circle at
// the angle swept so far, the speed is 1, and every derivative is that of the
// circle travelled by arc length (the arc-length ones equal the u ones).
TEST_F(WorkedCircle, ArcsFollowTheCircleWithUnitSpeed)
{
    struct sample {
        const segtraj* seg;
        double start_deg;
        double frac;  // of the segment's len
    };
    const std::vector<sample> samples = {
        {A, 10, 0.0}, {A, 10, 0.25}, {A, 10, 1.0}, {B, 70, 0.0}, {B, 70, 0.6}, {B, 70, 1.0},
    };
    for (const sample& sm : samples) {
        const double u = sm.frac * sm.seg->len;
        const double phi = sm.start_deg * kPi / 180 + u / kR;
        const double ex[5][2] = {
            {kCx + kR * std::cos(phi), kCy + kR * std::sin(phi)},
            {-std::sin(phi), std::cos(phi)},
            {-std::cos(phi) / kR, -std::sin(phi) / kR},
            {std::sin(phi) / (kR * kR), -std::cos(phi) / (kR * kR)},
        };
        const seg_op ops[6] = {ptu_segtraj,   d1Mdu_segtraj,  d2Mdu_segtraj,
                               d3Mdu_segtraj, d2Mdsu_segtraj, d3Mdsu_segtraj};
        const int expect_row[6] = {0, 1, 2, 3, 2, 3};
        for (int i = 0; i < 6; ++i) {
            double out[2];
            ops[i](out, u, sm.seg);
            const double tol = i == 0 ? 1e-13 : 1e-14;
            EXPECT_NEAR(out[0], ex[expect_row[i]][0], tol)
                << "op " << i << " start " << sm.start_deg << " frac " << sm.frac;
            EXPECT_NEAR(out[1], ex[expect_row[i]][1], tol)
                << "op " << i << " start " << sm.start_deg << " frac " << sm.frac;
        }
    }
    // The end of the second arc is the third point.
    double out[2];
    ptu_segtraj(out, B->len, B);
    const point2 C = on_circle(150);
    EXPECT_NEAR(out[0], C.x, 1e-13);
    EXPECT_NEAR(out[1], C.y, 1e-13);
}

// An arc whose parameter is not the arc length (w != 1/R, |V| != 1): the
// closed forms still hold at u = 0, and the arc-length derivatives are the
// u-derivatives divided by the constant speed R w to the power 2 and 3.
TEST(Segeval, ArcWithOtherParameterisation)
{
    traj_holder h{{0, 0}, {1, 0}};
    segtraj* s = h.node(0);
    s->type = SEG_CIRCLE;
    // Unit circle around (0, 1) from the origin, travelled at speed 2:
    // M(u) = (sin 2u, 1 - cos 2u), so V = (2, 0), A = (0, 2).
    s->len = 0.5;
    s->row(1)[0] = 2;
    s->row(1)[1] = 0;
    s->row(2)[0] = 0;
    s->row(2)[1] = 2;
    s->row(4)[0] = 1.0;
    s->row(4)[1] = 1.0;  // w = 2
    for (double u : {0.0, 0.3, 0.5}) {
        double p[2], d1[2], d2[2], d3[2], k[2], j[2];
        ptu_segtraj(p, u, s);
        d1Mdu_segtraj(d1, u, s);
        d2Mdu_segtraj(d2, u, s);
        d3Mdu_segtraj(d3, u, s);
        d2Mdsu_segtraj(k, u, s);
        d3Mdsu_segtraj(j, u, s);
        const double t = 2 * u;
        EXPECT_NEAR(p[0], std::sin(t), 1e-15);
        EXPECT_NEAR(p[1], 1 - std::cos(t), 1e-15);
        EXPECT_NEAR(d1[0], 2 * std::cos(t), 1e-15);
        EXPECT_NEAR(d1[1], 2 * std::sin(t), 1e-15);
        EXPECT_NEAR(d2[0], -4 * std::sin(t), 1e-14);
        EXPECT_NEAR(d2[1], 4 * std::cos(t), 1e-14);
        EXPECT_NEAR(d3[0], -8 * std::cos(t), 1e-14);
        EXPECT_NEAR(d3[1], -8 * std::sin(t), 1e-14);
        EXPECT_NEAR(k[0], d2[0] / 4, 1e-15);
        EXPECT_NEAR(k[1], d2[1] / 4, 1e-15);
        EXPECT_NEAR(j[0], d3[0] / 8, 1e-15);
        EXPECT_NEAR(j[1], d3[1] / 8, 1e-15);
    }
}

TEST(Segeval, LineHasNoCurvatureWhateverItsSpeed)
{
    traj_holder h{{1, 2}, {4, 6}};
    segtraj* s = h.node(0);
    make_line(s);
    for (double scale : {1.0, 3.5}) {
        s->row(1)[0] = 0.6 * scale;
        s->row(1)[1] = 0.8 * scale;
        s->row(2)[0] = s->row(2)[1] = 7.0;  // rows 2 and 3 are not read
        s->row(3)[0] = s->row(3)[1] = 7.0;
        double out[2];
        ptu_segtraj(out, 2.0, s);
        EXPECT_DOUBLE_EQ(out[0], 1 + 1.2 * scale);
        EXPECT_DOUBLE_EQ(out[1], 2 + 1.6 * scale);
        d1Mdu_segtraj(out, 2.0, s);
        EXPECT_EQ(out[0], 0.6 * scale);
        EXPECT_EQ(out[1], 0.8 * scale);
        for (seg_op op : {d2Mdu_segtraj, d3Mdu_segtraj, d2Mdsu_segtraj, d3Mdsu_segtraj}) {
            out[0] = out[1] = 9;
            op(out, 2.0, s);
            EXPECT_EQ(out[0], 0.0);
            EXPECT_EQ(out[1], 0.0);
        }
    }
}

// Polynomial segments evaluate their rows with the degree in the type; rows
// above the degree are ignored, and low degrees give zero derivatives.
TEST(Segeval, PolynomialSegmentsUseTheirDegree)
{
    traj_holder h{{1, -1}, {0, 0}};
    segtraj* s = h.node(0);
    make_poly(s, 2.0, {{2, 1}, {-0.5, 0.25}, {0.1, -0.2}});
    for (int r = 4; r < 8; ++r)
        s->row(r)[0] = s->row(r)[1] = 100.0;  // beyond the degree
    const double u = 1.5;
    for (int deg = 1; deg <= 3; ++deg) {
        s->type = deg;
        const seg_op seg_ops[6] = {ptu_segtraj,   d1Mdu_segtraj,  d2Mdu_segtraj,
                                   d3Mdu_segtraj, d2Mdsu_segtraj, d3Mdsu_segtraj};
        void (*const pol_ops[6])(double*, double, const double*, int, int) = {
            ptutrajpol, der1trajpol, der2trajpol, der3trajpol, d2Mds2trajpol, d3Mds3trajpol};
        for (int i = 0; i < 6; ++i) {
            double a[2], b[2];
            seg_ops[i](a, u, s);
            pol_ops[i](b, u, s->coef.data(), 2, deg);
            EXPECT_EQ(a[0], b[0]) << "deg " << deg << " op " << i;
            EXPECT_EQ(a[1], b[1]) << "deg " << deg << " op " << i;
        }
        double out[2];
        ptu_segtraj(out, u, s);
        double x = 1 + 2 * u, y = -1 + u;
        if (deg >= 2) {
            x += -0.5 * u * u;
            y += 0.25 * u * u;
        }
        if (deg >= 3) {
            x += 0.1 * u * u * u;
            y += -0.2 * u * u * u;
        }
        EXPECT_DOUBLE_EQ(out[0], x) << deg;
        EXPECT_DOUBLE_EQ(out[1], y) << deg;
        d3Mdu_segtraj(out, u, s);
        EXPECT_DOUBLE_EQ(out[0], deg == 3 ? 0.6 : 0.0);
        d2Mdu_segtraj(out, u, s);
        if (deg == 1) {
            EXPECT_EQ(out[0], 0.0);
            EXPECT_EQ(out[1], 0.0);
        }
    }
}

// Types that no column treats end the process with the operation's message:
// a polynomial not yet given a degree, codes below the arc, and degrees a
// coefficient block cannot hold.
TEST(SegevalDeathTest, UnknownTypesAreFatal)
{
    struct named_op {
        seg_op op;
        const char* name;
    };
    const named_op ops[] = {
        {ptu_segtraj, "ptu_segtraj"},     {d1Mdu_segtraj, "d1Mdu_segtraj"},   {d2Mdu_segtraj, "d2Mdu_segtraj"},
        {d3Mdu_segtraj, "d3Mdu_segtraj"}, {d2Mdsu_segtraj, "d2Mdsu_segtraj"}, {d3Mdsu_segtraj, "d3Mdsu_segtraj"},
    };
    traj_holder h{{0, 0}, {1, 1}};
    segtraj* s = h.node(0);
    for (int type : {SEG_POLY, -3, 8}) {
        s->type = type;
        s->len = 1.0;
        for (const named_op& o : ops) {
            const std::string pattern = std::string("^Type de trajectoire inconnu dans ") + o.name + "\n$";
            double out[2];
            EXPECT_EXIT(
                {
                    send_stdout_to_stderr();
                    o.op(out, 0.5, s);
                },
                ::testing::ExitedWithCode(1), pattern)
                << "type " << type;
        }
    }
}

}  // namespace
