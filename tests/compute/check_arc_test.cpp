#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"

namespace {

TEST(CheckArc, ClassifiesThreePoints)
{
    const struct {
        double p[3][2];
        arc_check expected;
    } cases[] = {
        {{{0, 0}, {100, -60}, {200, 0}}, ARC_COMPUTABLE},
        {{{0, 0}, {100, -60}, {200, -200}}, ARC_COMPUTABLE},
        {{{0, 0}, {1e-6, 0}, {1e-6, 1e-6}}, ARC_COMPUTABLE},  // chords of exactly the gap
        {{{-9e6, 9e6}, {9e6, 9e6}, {9e6, -9e6}}, ARC_COMPUTABLE},
        {{{0, 0}, {0, 0}, {5, 5}}, ARC_POINTS_COINCIDE},
        {{{0, 0}, {5, 5}, {5, 5}}, ARC_POINTS_COINCIDE},
        {{{0, 0}, {9e-7, 0}, {0, 1}}, ARC_POINTS_COINCIDE},
        {{{0, 0}, {3, 4}, {3, 4 + 9e-7}}, ARC_POINTS_COINCIDE},
        {{{0, 0}, {5, 5}, {0, 0}}, ARC_COLLINEAR},  // folds back on itself
        {{{0, 0}, {5, 5}, {10, 10}}, ARC_COLLINEAR},
        {{{0, 0}, {1, 0}, {2, 1e-300}}, ARC_TOO_FLAT},
        {{{0, 0}, {30000, 1}, {60000, 2.0000001}}, ARC_TOO_FLAT},
        {{{0, 0}, {1, 0}, {2, 1e-5}}, ARC_COMPUTABLE},
        {{{0, 0}, {1e-6, 0}, {0, 1}}, ARC_TOO_FLAT},  // the short chord's angle is lost
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_arc(c.p[0], c.p[1], c.p[2]), c.expected)
            << c.p[0][0] << "," << c.p[0][1] << " " << c.p[1][0] << "," << c.p[1][1] << " " << c.p[2][0] << ","
            << c.p[2][1];
        EXPECT_EQ(arc_computable(c.p[0], c.p[1], c.p[2]), c.expected == ARC_COMPUTABLE);
    }
}

// Every arc the check accepts is one the construction computes: finite rows,
// ending at the third point. The bends and chords go down to where the check
// refuses, at scales from a thousandth to the coordinate limit.
TEST(CheckArc, AcceptedArcsAreComputed)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int accepted = 0, refused = 0;
    for (int k = 0; k < 4000; ++k) {
        const double scale = std::pow(10.0, -3.0 + 10.0 * unit(rng));
        const double angle = 6.283185307179586 * unit(rng);
        const double bend = std::pow(10.0, -16.0 * unit(rng)) * (unit(rng) < 0.5 ? -1.0 : 1.0);
        const double split = std::pow(10.0, -12.0 * unit(rng));
        const double c = std::cos(angle), s = std::sin(angle);
        // p1 at the fraction split of the chord p0 p2, moved off it by bend.
        const double lx = scale * split, ly = scale * bend;
        const double p[3][2] = {{0.0, 0.0}, {c * lx - s * ly, s * lx + c * ly}, {c * scale, s * scale}};
        if (!arc_computable(p[0], p[1], p[2])) {
            ++refused;
            continue;
        }
        ++accepted;
        const trajlist_ptr owner = make_trajlist(2);
        trajlist* traj = owner.get();
        for (const auto& q : p)
            append_segtraj(q, traj)->type = SEG_CIRCLE;
        calc_trajlist(traj, CONS_NONE, CONS_NONE, CONT_C2, 1, 2, 8, 1.0, 0.5, 0.5);
        for (const segtraj* n = traj->head; n != nullptr; n = n->next)
            for (int r = 0; r < 5; ++r)
                for (int j = 0; j < 2; ++j)
                    ASSERT_TRUE(std::isfinite(n->coef[r * 2 + j])) << k << " row " << r;
        const segtraj* b = traj->head->next;
        double end[2];
        ptu_segtraj(end, b->len, b);
        // the construction loses digits near the limit: a few millionths of the chord
        EXPECT_LT(std::hypot(end[0] - p[2][0], end[1] - p[2][1]), 1e-5 * scale) << k;
    }
    // both sides of the boundary are reached
    EXPECT_GT(accepted, 500);
    EXPECT_GT(refused, 500);
}

}  // namespace
