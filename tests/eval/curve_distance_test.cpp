/*
 * Builds curves with known geometry and checks the two-sided Hausdorff distance between them,
 * along with the pair of places where it is reached. Each builder sets row 0 and the coefficients
 * first, then calls fill_params, which sums the segment lengths into the global parameters that
 * the distance results are expressed in. The tests compare against closed forms, a curve against
 * itself, a maximum inside a segment, and a curve with no segment at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "eval/curve_distance.h"
#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// The straight line from p to q in `pieces` line segments.
std::unique_ptr<traj_holder> line_in_pieces(point2 p, point2 q, int pieces)
{
    auto h = std::make_unique<traj_holder>(std::initializer_list<point2>{});
    // A line of n pieces needs n + 1 nodes, so the loop includes i == pieces, where t is exactly
    // 1. The caller must pass at least 1, since t divides by it.
    for (int i = 0; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double v[2] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        segtraj* seg = append_segtraj(v, h->traj);
        seg->row(0)[0] = v[0];
        seg->row(0)[1] = v[1];
    }
    // The tail only closes the last segment: make_line reads seg->next, so the loop must stop
    // before it.
    for (segtraj* s = h->traj->head; s != h->traj->tail; s = s->next)
        make_line(s);
    fill_params(h->traj);
    return h;
}

// The arc of radius r around (kCx, kCy) from 10 to 150 degrees through 70.
std::unique_ptr<traj_holder> arc_of_radius(double r)
{
    // on_circle has the fixed radius kR, so the points for another radius are computed here around
    // the same centre.
    auto at = [r](double deg) {
        const double a = deg * kPi / 180.0;
        return point2{kCx + r * std::cos(a), kCy + r * std::sin(a)};
    };
    auto h = std::make_unique<traj_holder>(std::initializer_list<point2>{at(10), at(70), at(150)});
    make_circle_pair(h->traj->head);
    fill_params(h->traj);
    return h;
}

// The parabola (u, c u (10 - u)), u = 0..10, as one quadratic segment.
std::unique_ptr<traj_holder> parabola(double c)
{
    auto h = std::make_unique<traj_holder>(std::initializer_list<point2>{{0, 0}, {10, 0}});
    // Row 0 is (0, 0), so the rows expand to c (10u - u^2). At u = 10 this returns to y = 0, which
    // meets the second node.
    make_poly(h->traj->head, 10.0, {{1, 10 * c}, {0, -c}});
    fill_params(h->traj);
    return h;
}

// A curve of every segment type: a cubic, a line, an arc pair.
std::unique_ptr<traj_holder> mixed_curve()
{
    auto h = std::make_unique<traj_holder>(
        std::initializer_list<point2>{{-8, 2}, {0, 0}, {4, 3}, on_circle(10), on_circle(70), on_circle(150)});
    make_poly(h->node(0), 9.0, {{0.5, 0.8}, {0.1, -0.2}, {-0.0030, 0.0085}});
    // End the cubic at the line's start so that the curve is connected.
    double end[2];
    ptu_segtraj(end, 9.0, h->node(0));
    // The cubic ends at about (2.413, -0.8035), which replaces the (0, 0) given above. This must
    // come before make_line on node 1, which takes its direction and length from row 0.
    h->node(1)->row(0)[0] = end[0];
    h->node(1)->row(0)[1] = end[1];
    make_line(h->node(1));
    make_line(h->node(2));
    make_circle_pair(h->node(3));
    fill_params(h->traj);
    return h;
}

TEST(CurveDistance, OfACurveToItselfIsZero)
{
    const auto c = mixed_curve();
    curve_distance_work work;
    const curve_distance d = hausdorff_trajlist(c->traj, c->traj, work);
    ASSERT_TRUE(d.defined);
    EXPECT_LT(d.distance, 1e-12);
    EXPECT_GE(d.distance, 0.0);
}

TEST(CurveDistance, ClosedFormDistances)
{
    struct closed_case {
        const char* what;
        std::function<std::unique_ptr<traj_holder>()> a;
        std::function<std::unique_ptr<traj_holder>()> b;
        double distance;
    };
    // The unit normal of the direction (3, 4).
    const double nx = -0.8, ny = 0.6;
    // The shorter-line case needs both directions: every point of the short line lies on the long
    // one, giving 0, while (10, 0) is 4 away from the nearest point (6, 0).
    const std::vector<closed_case> cases = {
        {"parallel lines",
         [] { return line_in_pieces({0, 0}, {10, 0}, 3); },
         [] { return line_in_pieces({0, 1.5}, {10, 1.5}, 2); },
         1.5},
        {"slanted parallel lines, offset along the normal",
         [] { return line_in_pieces({1, 2}, {31, 42}, 4); },
         [=] { return line_in_pieces({1 + 0.25 * nx, 2 + 0.25 * ny}, {31 + 0.25 * nx, 42 + 0.25 * ny}, 1); },
         0.25},
        {"a line and the same line shorter by 4",
         [] { return line_in_pieces({0, 0}, {6, 0}, 2); },
         [] { return line_in_pieces({0, 0}, {10, 0}, 5); },
         4.0},
        {"concentric arcs", [] { return arc_of_radius(5.0); }, [] { return arc_of_radius(7.0); }, 2.0},
        {"concentric arcs at large coordinates' scale", [] { return arc_of_radius(400.0); },
         [] { return arc_of_radius(399.0); }, 1.0},
    };
    curve_distance_work work;
    for (const closed_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = c.a();
        const auto b = c.b();
        // The distance must not depend on the argument order, and the same work object serves
        // every call.
        for (int swap = 0; swap < 2; ++swap) {
            const trajlist* first = swap ? b->traj : a->traj;
            const trajlist* second = swap ? a->traj : b->traj;
            const curve_distance d = hausdorff_trajlist(first, second, work);
            ASSERT_TRUE(d.defined);
            EXPECT_NEAR(d.distance, c.distance, 1e-9);
            // The places lie on their curves and are the distance apart.
            double pa[2], pb[2];
            // The reported u is global, while ptu_segtraj takes the offset within a segment. On
            // the line of 10 in 3 pieces, u = 5 falls in the second segment, so about 3.333 is
            // subtracted, leaving 1.667.
            ptu_segtraj(pa, d.at_a.u - locu_trajlist(d.at_a.u, first)->u0, locu_trajlist(d.at_a.u, first));
            ptu_segtraj(pb, d.at_b.u - locu_trajlist(d.at_b.u, second)->u0, locu_trajlist(d.at_b.u, second));
            EXPECT_NEAR(pa[0], d.at_a.p[0], 1e-9);
            EXPECT_NEAR(pa[1], d.at_a.p[1], 1e-9);
            EXPECT_NEAR(pb[0], d.at_b.p[0], 1e-9);
            EXPECT_NEAR(pb[1], d.at_b.p[1], 1e-9);
            EXPECT_NEAR(std::hypot(pa[0] - pb[0], pa[1] - pb[1]), d.distance, 1e-9);
        }
    }
}

TEST(CurveDistance, FarthestPointsOfTheShorterLineAreItsEndAndTheLongerOnesEnd)
{
    const auto shorter = line_in_pieces({0, 0}, {6, 0}, 2);
    const auto longer = line_in_pieces({0, 0}, {10, 0}, 5);
    curve_distance_work work;
    const curve_distance d = hausdorff_trajlist(shorter->traj, longer->traj, work);
    // The places follow the argument order, even though the largest distance is measured from the
    // second curve here.
    EXPECT_NEAR(d.at_a.p[0], 6.0, 1e-9);
    EXPECT_NEAR(d.at_b.p[0], 10.0, 1e-9);
}

// The largest distance is at the parabola's vertex, in the middle of its
// one segment and of no sample's when the samples are odd in number, so
// only the maximisation between samples reaches it.
TEST(CurveDistance, LargestDistanceInsideASegmentIsFoundBetweenSamples)
{
    const double c = 0.03;
    const auto bent = parabola(c);
    const auto line = line_in_pieces({0, 0}, {10, 0}, 1);
    curve_distance_work work;
    for (int samples : {3, 7, 8}) {
        SCOPED_TRACE(samples);
        const curve_distance d = hausdorff_trajlist(bent->traj, line->traj, work, samples);
        EXPECT_NEAR(d.distance, 25 * c, 1e-12);
        // The position has a looser tolerance because the height is flat at the vertex: being off
        // by 1e-6 in u changes it by only c * 1e-12.
        EXPECT_NEAR(d.at_a.p[0], 5.0, 1e-6);
        EXPECT_NEAR(d.at_a.p[1], 25 * c, 1e-12);
        EXPECT_NEAR(d.at_b.p[0], 5.0, 1e-6);
        EXPECT_NEAR(d.at_b.p[1], 0.0, 1e-12);
    }
}

TEST(CurveDistance, UndefinedWithASinglePoint)
{
    // A single node is both head and tail, so there is no segment to measure, whichever argument
    // it is.
    traj_holder one({{1, 2}});
    const auto line = line_in_pieces({0, 0}, {10, 0}, 1);
    curve_distance_work work;
    EXPECT_FALSE(hausdorff_trajlist(one.traj, line->traj, work).defined);
    EXPECT_FALSE(hausdorff_trajlist(line->traj, one.traj, work).defined);
}

}  // namespace
