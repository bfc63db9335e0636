#include <cmath>

#include "editor/edit_guards.h"
#include "editor_fixture.h"
#include "eval/eval.h"

namespace {

using Editing = EditorFixture;

// Chained arcs: (A, B, C) and (C, D, E), then a free segment E -> F.
void build_chained_arcs(editor_state& ed)
{
    for (const auto& [x, y] : {std::pair{0, 0}, {100, -60}, {200, 0}, {300, 60}, {400, 0}, {500, 0}})
        ASSERT_EQ(add_tail(ed, x, y), 0);
    for (const auto& [x, y] : {std::pair{100.0, -60.0}, {300.0, 60.0}}) {
        double px = x, py = y;
        ASSERT_EQ(toggle_circle(ed, px, py), 0);
    }
}
using P = std::vector<std::pair<double, double>>;
constexpr int ARC = SEG_CIRCLE;
constexpr int LIN = SEG_LINE;

TEST_F(Editing, PickPointTakesTheNearestAndTheFirstOfEqualDistances)
{
    double x = 5, y = 5;
    EXPECT_EQ(pick_point(ed, x, y), EDIT_REFUSED);
    EXPECT_EQ(ed.cur, nullptr);
    build({{0, 0}, {10, 0}, {20, 0}});
    struct Case {
        double x, y;
        int node;
    };
    const Case cases[] = {{1, 1, 0}, {5, 3, 0}, {15, -7, 1}, {16, 0, 2}, {1000, 1000, 2}, {-500, 0, 0}};
    for (const Case& c : cases) {
        x = c.x;
        y = c.y;
        EXPECT_EQ(pick_point(ed, x, y), EDIT_OK);
        EXPECT_EQ(ed.cur, node(c.node)) << c.x << "," << c.y;
        EXPECT_EQ(x, node(c.node)->pt[0]);
        EXPECT_EQ(y, node(c.node)->pt[1]);
    }
}

TEST_F(Editing, HandlePosTruncatesTowardZeroAndRefusesNonFinite)
{
    build({{10, 10}, {50, 10}});
    segtraj* h = ed.traj->head;
    struct Case {
        double r0x, r0y, r1x, r1y;
        bool ok;
        int hx, hy;
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const Case cases[] = {
        {100, 100, 1, 0, true, 130, 100},   {10.9, -0.5, 0.01, -0.01, true, 11, 0},  // 11.2 -> 11, -0.8 -> 0
        {-10.9, 5, -0.01, 0, true, -11, 5},                                          // -11.2 -> -11
        {nan, 0, 1, 0, false, -7, -7},      {0, 0, inf, 0, false, -7, -7},          {0, 0, 0, 1e300, false, -7, -7},
    };
    for (const Case& c : cases) {
        h->row(0)[0] = c.r0x;
        h->row(0)[1] = c.r0y;
        h->row(1)[0] = c.r1x;
        h->row(1)[1] = c.r1y;
        int hx = -7, hy = -7;
        EXPECT_EQ(handle_pos(h, hx, hy), c.ok);
        EXPECT_EQ(hx, c.hx);
        EXPECT_EQ(hy, c.hy);
    }
}

TEST_F(Editing, PickHandlePrefersPointsOnTiesAndRefusesFixedEnds)
{
    build({{100, 100}, {200, 100}});
    // Degree-1 chord: both tangents are (1, 0); handles at (130, 100) and (230, 100).
    int sx, sy, ex, ey;
    ASSERT_TRUE(handle_pos(ed.traj->head, sx, sy));
    ASSERT_TRUE(handle_pos(ed.traj->tail, ex, ey));
    ASSERT_EQ(sx, 130);
    ASSERT_EQ(sy, 100);
    ASSERT_EQ(ex, 230);
    ASSERT_EQ(ey, 100);
    struct Case {
        double x, y;
        pick_result result;
        double rx, ry;
    };
    const Case cases[] = {
        {double(sx), sy + 3.0, PICK_START_TGT, double(sx), double(sy)},
        {double(ex), ey - 3.0, PICK_END_TGT, double(ex), double(ey)},
        {101, 99, PICK_POINT, 100, 100},
        {199, 140, PICK_POINT, 200, 100},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        EXPECT_EQ(pick_handle(ed, x, y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(x, c.rx);
        EXPECT_EQ(y, c.ry);
    }
    // Equidistant from the head point and the start handle: the point wins.
    double x = 115, y = 100;
    EXPECT_EQ(pick_handle(ed, x, y), PICK_POINT);
    EXPECT_EQ(x, 100);
    // A line segment fixes both handles.
    ed.traj->head->type = SEG_LINE;
    recalc_traj(ed);
    x = sx;
    y = sy;
    EXPECT_EQ(pick_handle(ed, x, y), PICK_NONE);
    x = ex;
    y = ey;
    EXPECT_EQ(pick_handle(ed, x, y), PICK_NONE);
}

TEST_F(Editing, PickCurveReturnsTheNearestSampleAndItsSegment)
{
    double x = 0, y = 0;
    EXPECT_EQ(pick_curve(ed, x, y), EDIT_REFUSED);
    build({{0, 0}});
    x = 50;
    y = 50;
    EXPECT_EQ(pick_curve(ed, x, y), EDIT_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    add_tail(ed, 100, 0);
    add_tail(ed, 100, 100);
    // Make both segments straight lines, so the samples are known: ulen 200, step 1.
    node(0)->type = SEG_LINE;
    node(1)->type = SEG_LINE;
    recalc_traj(ed);
    struct Case {
        double x, y;
        double sx, sy;
        int seg;
    };
    const Case cases[] = {
        {30.2, -9, 30, 0, 0}, {100, 0, 100, 0, 0}, {130, 40.6, 100, 41, 1}, {500, 500, 100, 100, 1}, {-9, -9, 0, 0, 0},
    };
    for (const Case& c : cases) {
        x = c.x;
        y = c.y;
        EXPECT_EQ(pick_curve(ed, x, y), EDIT_OK);
        EXPECT_NEAR(x, c.sx, 1e-9);
        EXPECT_NEAR(y, c.sy, 1e-9);
        EXPECT_EQ(ed.cur, node(c.seg)) << c.x << "," << c.y;
    }
}

TEST_F(Editing, AddAtEitherEndResetsOnlyThatEndsConstraint)
{
    build({{10, 10}, {60, 20}});
    ed.settings.start_code = 1;
    ed.settings.end_code = -1;
    EXPECT_EQ(add_tail(ed, 90, 60), 0);
    EXPECT_EQ(ed.settings.start_code, 1);  // the user's start condition survives
    EXPECT_EQ(ed.settings.end_code, 0);
    EXPECT_EQ(ed.cur, ed.traj->tail);
    ed.settings.end_code = 1;
    EXPECT_EQ(add_head(ed, 0, 50), 0);
    EXPECT_EQ(ed.settings.start_code, 0);
    EXPECT_EQ(ed.settings.end_code, 1);
    EXPECT_EQ(ed.cur, ed.traj->head);
    EXPECT_EQ(points(), (P{{0, 50}, {10, 10}, {60, 20}, {90, 60}}));
    EXPECT_EQ(ed.traj->head->prec, 0.0);
    EXPECT_EQ(ed.traj->tail->prec, 0.0);
}

TEST_F(Editing, AddingOnTopOfTheEndPointIsRefused)
{
    build({{10, 10}, {60, 20}});
    ed.settings.start_code = 1;
    ed.settings.end_code = 1;
    segtraj* cur = ed.cur;
    EXPECT_EQ(add_tail(ed, 60, 20), 1);
    EXPECT_EQ(add_head(ed, 10, 10), 1);
    EXPECT_EQ(points(), (P{{10, 10}, {60, 20}}));
    EXPECT_EQ(ed.cur, cur);
    EXPECT_EQ(ed.settings.start_code, 1);
    EXPECT_EQ(ed.settings.end_code, 1);
    // Equal to a point that is not the end it is attached to: accepted.
    EXPECT_EQ(add_tail(ed, 10, 10), 0);
    EXPECT_EQ(ed.traj->count, 3);
}

TEST_F(Editing, InsertOnCurvePutsTheSampleBetweenItsSegmentEnds)
{
    double x = 5, y = 5;
    EXPECT_EQ(insert_on_curve(ed, x, y), 1);
    build({{0, 0}});
    EXPECT_EQ(insert_on_curve(ed, x, y), 1);
    EXPECT_EQ(ed.traj->count, 1);
    add_tail(ed, 200, 0);
    x = 51.3;
    y = 20;
    ASSERT_EQ(insert_on_curve(ed, x, y), 0);
    EXPECT_EQ(ed.traj->count, 3);
    EXPECT_EQ(ed.cur, node(1));
    EXPECT_NEAR(x, 51.0, 1e-9);  // sample 51 of the 200 on the chord
    EXPECT_EQ(node(1)->pt[0], x);
    EXPECT_EQ(node(1)->pt[1], y);
    EXPECT_EQ(node(1)->prec, 0.0);
}

TEST_F(Editing, InsertAtAnEndSampleIsRefused)
{
    build({{0, 0}, {200, 0}});
    for (double px : {-40.0, 0.2, 199.8, 260.0}) {
        double x = px, y = 3;
        EXPECT_EQ(insert_on_curve(ed, x, y), 1) << px;
        EXPECT_EQ(points(), (P{{0, 0}, {200, 0}}));
    }
}

TEST_F(Editing, InsertKeepsEveryArcWithItsThreePoints)
{
    build_chained_arcs(ed);
    ASSERT_EQ(kinds(), (std::vector<int>{ARC, ARC, ARC, ARC, 1, 1}));
    struct Case {
        double x, y;  // near a sample inside the segment
        std::vector<int> kinds;
    };
    const Case cases[] = {
        // first half of the first arc: the arc now starts at the new point
        {40, -45, {1, ARC, ARC, ARC, ARC, 1, 1}},
        // second half of the first arc: its third point becomes the new one, the next arc stays
        {160, -45, {ARC, ARC, 1, ARC, ARC, 1, 1}},
        // second half of the second arc
        {360, 45, {ARC, ARC, ARC, ARC, 1, 1, 1}},
        // free segment
        {450, 0.5, {ARC, ARC, ARC, ARC, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        build_chained_arcs(ed);
        double x = c.x, y = c.y;
        ASSERT_EQ(insert_on_curve(ed, x, y), 0) << c.x << "," << c.y;
        EXPECT_EQ(kinds(), c.kinds) << c.x << "," << c.y;
        for (const arc_pair& p : scan_arc_pairs(ed.traj))
            EXPECT_NE(p.b->next, nullptr);
    }
}

TEST_F(Editing, DeletePointRemovesTheNearestAndMovesTheSelection)
{
    double x = 0, y = 0;
    EXPECT_EQ(delete_point(ed, x, y), 1);
    build({{0, 0}, {50, 10}, {100, 0}, {150, 30}});
    ed.settings.start_code = 1;
    ed.settings.end_code = 1;
    struct Case {
        double x, y;
        P left;
        double sel_x;  // x of the new current point, or NAN for none
        int start_code, end_code;
    };
    const Case cases[] = {
        {52, 12, {{0, 0}, {100, 0}, {150, 30}}, 100, 1, 1},
        {-5, 0, {{100, 0}, {150, 30}}, 100, 0, 1},
        {170, 40, {{100, 0}}, 100, 0, 0},
        {0, 0, {}, NAN, 0, 0},
    };
    for (const Case& c : cases) {
        x = c.x;
        y = c.y;
        ASSERT_EQ(delete_point(ed, x, y), 0);
        EXPECT_EQ(points(), c.left);
        if (std::isnan(c.sel_x))
            EXPECT_EQ(ed.cur, nullptr);
        else
            EXPECT_EQ(ed.cur->pt[0], c.sel_x);
        EXPECT_EQ(ed.settings.start_code, c.start_code);
        EXPECT_EQ(ed.settings.end_code, c.end_code);
        EXPECT_EQ(ed.traj->count, static_cast<int>(c.left.size()));
    }
}

TEST_F(Editing, DeleteThatBringsEqualPointsTogetherIsRefused)
{
    build({{0, 0}, {50, 40}, {0, 0}, {100, 0}});
    double x = 49, y = 41;
    EXPECT_EQ(delete_point(ed, x, y), 1);
    EXPECT_EQ(ed.traj->count, 4);
    x = 101;
    y = 0;
    EXPECT_EQ(delete_point(ed, x, y), 0);
    EXPECT_EQ(ed.traj->count, 3);
}

TEST_F(Editing, DeleteBreaksOnlyTheArcsThroughThePoint)
{
    // Arcs (0, 1, 2) and (2, 3, 4); point 5 ends a free segment.
    struct Case {
        int deleted;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {0, {1, ARC, ARC, 1, 1}},      // first point of the first arc
        {1, {1, ARC, ARC, 1, 1}},      // middle of the first arc
        {2, {1, 1, 1, 1, 1}},          // shared point: both arcs lose it
        {3, {ARC, ARC, 1, 1, 1}},      // middle of the second arc
        {4, {ARC, ARC, 1, 1, 1}},      // third point of the second arc
        {5, {ARC, ARC, ARC, ARC, 1}},  // free end
    };
    for (const Case& c : cases) {
        open_editor(ed);
        build_chained_arcs(ed);
        double x = node(c.deleted)->pt[0];
        double y = node(c.deleted)->pt[1];
        ASSERT_EQ(delete_point(ed, x, y), 0) << "point " << c.deleted;
        EXPECT_EQ(kinds(), c.kinds) << "point " << c.deleted;
        for (const arc_pair& p : scan_arc_pairs(ed.traj))
            ASSERT_NE(p.b->next, nullptr);
    }
}

TEST_F(Editing, MovePointRefusesNeighboursAndFlatArcs)
{
    build({{0, 0}, {100, -50}, {200, 0}, {300, 50}});
    double x = 100, y = -50;
    ASSERT_EQ(toggle_circle(ed, x, y), 0);
    struct Case {
        int node;
        double x, y;
        bool moved;
    };
    const Case cases[] = {
        {1, 0, 0, false},     // onto the previous point
        {1, 200, 0, false},   // onto the next point
        {1, 100, 0, false},   // the arc through it would be straight
        {0, 0, -100, false},  // the arc's first point in line with its others
        {2, 300, 50, false},  // the arc's third point onto its free neighbour
        {2, 200, 100, true}, {1, 100, -20, true},
        {3, 250, 40, true},  {0, 0, 0, false},  // its own position: nothing to do
    };
    for (const Case& c : cases) {
        ed.cur = node(c.node);
        const P before = points();
        move_point(ed, c.x, c.y);
        const bool moved = node(c.node)->pt[0] == c.x && node(c.node)->pt[1] == c.y && before != points();
        EXPECT_EQ(moved, c.moved) << c.node << " to " << c.x << "," << c.y;
        if (!c.moved) {
            EXPECT_EQ(points(), before);
        }
    }
    EXPECT_EQ(kinds()[0], ARC);
    EXPECT_EQ(kinds()[1], ARC);
}

TEST_F(Editing, MovingOntoItselfAndSamePrecisionDoNotRecompute)
{
    build({{0, 0}, {100, 50}, {200, 0}});
    // Recomputation rewrites row 0 from the point; a marker shows whether it ran.
    ed.cur = node(1);
    node(1)->row(0)[0] = -1;
    move_point(ed, 100, 50);
    EXPECT_EQ(node(1)->row(0)[0], -1);
    move_point(ed, 100, 60);
    EXPECT_EQ(node(1)->row(0)[0], 100);
    node(1)->row(0)[0] = -1;
    drag_prec(ed, 100, 60);  // distance 0, equal to the radius of a new point
    EXPECT_EQ(node(1)->row(0)[0], -1);
    drag_prec(ed, 103, 64);
    EXPECT_EQ(node(1)->prec, 5.0);
    EXPECT_EQ(node(1)->row(0)[0], 100);
    node(1)->row(0)[0] = -1;
    drag_prec(ed, 97, 56);
    EXPECT_EQ(node(1)->row(0)[0], -1);
}

TEST_F(Editing, TangentDragsPutTheHandleUnderThePointer)
{
    build({{100, 100}, {200, 120}, {300, 100}});
    ed.settings.start_code = 1;  // as picking the start handle sets it
    drag_start_tgt(ed, 100, 160);
    int hx, hy;
    ASSERT_TRUE(handle_pos(ed.traj->head, hx, hy));
    EXPECT_EQ(hx, 100);
    EXPECT_EQ(hy, 160);
    ed.settings.end_code = 1;
    drag_end_tgt(ed, 330, 70);
    ASSERT_TRUE(handle_pos(ed.traj->tail, hx, hy));
    EXPECT_EQ(hx, 330);
    EXPECT_EQ(hy, 70);
    // Fixed ends refuse the drags.
    node(0)->type = SEG_LINE;
    node(1)->type = SEG_LINE;
    recalc_traj(ed);
    const double s1 = ed.traj->head->row(1)[1];
    const double e1 = ed.traj->tail->row(1)[1];
    drag_start_tgt(ed, 100, 40);
    drag_end_tgt(ed, 300, 300);
    EXPECT_EQ(ed.traj->head->row(1)[1], s1);
    EXPECT_EQ(ed.traj->tail->row(1)[1], e1);
}

TEST_F(Editing, ToggleLineSwitchesThePickedSegment)
{
    double x = 0, y = 0;
    EXPECT_EQ(toggle_line(ed, x, y), 1);
    build({{0, 0}, {100, 80}, {200, 0}, {300, 80}});
    x = 250;
    y = 40;
    EXPECT_EQ(toggle_line(ed, x, y), 0);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 1, LIN, 1}));
    EXPECT_EQ(toggle_line(ed, x, y), 0);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 1, 1, 1}));
    double cx = 100, cy = 80;
    ASSERT_EQ(toggle_circle(ed, cx, cy), 0);
    for (auto p : {std::pair{50.0, 40.0}, std::pair{150.0, 40.0}}) {
        EXPECT_EQ(toggle_line(ed, p.first, p.second), 1);
        EXPECT_EQ(kinds(), (std::vector<int>{ARC, ARC, 1, 1}));
    }
}

TEST_F(Editing, ToggleCircleRules)
{
    struct Case {
        P pts;
        std::vector<std::pair<double, double>> presses;  // applied in order, the last is checked
        int result;
        std::vector<int> kinds;
    };
    const P zig = {{0, 0}, {100, -60}, {200, 0}, {300, 80}, {400, 0}};
    const Case cases[] = {
        {{{0, 0}, {100, 50}}, {{100, 50}}, 1, {1, 1}},  // fewer than 3 points
        {zig, {{0, 0}}, 1, {1, 1, 1, 1, 1}},            // the head
        {zig, {{400, 0}}, 1, {1, 1, 1, 1, 1}},          // the tail
        {zig, {{100, -60}}, 0, {ARC, ARC, 1, 1, 1}},
        {zig, {{100, -60}, {100, -60}}, 0, {1, 1, 1, 1, 1}},                     // twice restores
        {zig, {{100, -60}, {300, 80}}, 0, {ARC, ARC, ARC, ARC, 1}},              // chained at point 2
        {zig, {{100, -60}, {300, 80}, {300, 80}}, 0, {ARC, ARC, 1, 1, 1}},       // the second arc only
        {zig, {{100, -60}, {300, 80}, {100, -60}}, 0, {1, 1, ARC, ARC, 1}},      // the first arc only
        {zig, {{100, -60}, {300, 80}, {200, 0}}, 1, {ARC, ARC, ARC, ARC, 1}},    // junction of two arcs
        {zig, {{100, -60}, {200, 0}}, 1, {ARC, ARC, 1, 1, 1}},                   // after an arc's middle
        {zig, {{200, 0}, {100, -60}}, 1, {1, ARC, ARC, 1, 1}},                   // would overlap an arc
        {{{0, 0}, {100, 0}, {200, 0}, {250, 50}}, {{100, 0}}, 1, {1, 1, 1, 1}},  // collinear
        {{{0, 0}, {100, 50}, {0, 0}, {50, 80}}, {{100, 50}}, 1, {1, 1, 1, 1}},   // turns back on itself
    };
    for (const Case& c : cases) {
        open_editor(ed);
        for (const auto& p : c.pts)
            ASSERT_EQ(add_tail(ed, p.first, p.second), 0);
        int r = -1;
        for (const auto& p : c.presses)
            r = toggle_circle(ed, p.first, p.second);
        EXPECT_EQ(r, c.result) << "case with " << c.presses.size() << " presses";
        EXPECT_EQ(kinds(), c.kinds);
    }
    // Only polynomial segments around the point can become an arc.
    open_editor(ed);
    for (const auto& p : zig)
        add_tail(ed, p.first, p.second);
    toggle_circle(ed, 100, -60);
    ASSERT_EQ(toggle_line(ed, 250, 40), 0);
    EXPECT_EQ(toggle_circle(ed, 300, 80), 1);
    EXPECT_EQ(kinds(), (std::vector<int>{ARC, ARC, LIN, 1, 1}));
}

TEST_F(Editing, NearlyFlatArcIsRefused)
{
    // The bend at the middle point is far below what the arc angles can resolve.
    build({{0, 0}, {30000, 1}, {60000, 2.0000001}});
    EXPECT_EQ(toggle_circle(ed, 30000, 1), 1);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(arc_computable(node(0)->pt, node(1)->pt, node(2)->pt));
    const double a[2] = {0, 0}, b[2] = {100, -60}, c[2] = {200, 0}, d[2] = {200, -200};
    EXPECT_TRUE(arc_computable(a, b, c));
    EXPECT_TRUE(arc_computable(a, b, d));
    EXPECT_FALSE(arc_computable(a, b, a));
    EXPECT_FALSE(arc_computable(a, a, b));
}

}  // namespace
