// A point by its numbers: the values shown for a node and the changes of
// segment kind set_point makes, with the arc pairs kept whole.
#include "editor_fixture.h"
#include "support/editor_compare.h"

namespace {

// Table-driven checks of reading a point's values and writing them back. Each case builds a short
// trajectory, picks the current node, passes a set of values to set_point and compares the result
// with the table. The node must be picked first, since set_point receives only the editor and the
// values. One test follows accepted changes of segment kind, the other refusals.
constexpr int ARC = SEG_CIRCLE;
constexpr int LINE = SEG_LINE;

using PointValues = EditorFixture;

TEST_F(PointValues, SegmentKindsChangeWithTheirPairsWhole)
{
    const struct {
        const char* name;
        std::vector<int> start;  // kinds before (1 a polynomial)
        int point;
        point_segment shown;  // what the dialog shows before
        point_segment segment;
        // Changing either half of an arc frees the other: {ARC, ARC, 1, 1, 1} with point 1 made a
        // line gives {1, LINE, 1, 1, 1}.
        std::vector<int> after;
    } cases[] = {
        {"free to arc", {1, 1, 1, 1, 1}, 1, POINT_FREE, POINT_ARC, {1, ARC, ARC, 1, 1}},
        {"free to line", {1, 1, 1, 1, 1}, 2, POINT_FREE, POINT_LINE, {1, 1, LINE, 1, 1}},
        {"line to arc", {1, LINE, 1, 1, 1}, 1, POINT_LINE, POINT_ARC, {1, ARC, ARC, 1, 1}},
        {"first half of an arc to free", {ARC, ARC, 1, 1, 1}, 0, POINT_ARC, POINT_FREE, {1, 1, 1, 1, 1}},
        {"second half of an arc to line", {ARC, ARC, 1, 1, 1}, 1, POINT_ARC, POINT_LINE, {1, LINE, 1, 1, 1}},
        {"an arc stays", {1, ARC, ARC, 1, 1}, 2, POINT_ARC, POINT_ARC, {1, ARC, ARC, 1, 1}},
        {"the last point", {1, 1, 1, 1, 1}, 4, POINT_FREE, POINT_FREE, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_editor(ed);
        build({{0, 0}, {100, 60}, {200, 0}, {300, 70}, {400, 10}});
        // Only the negative kinds, arcs and lines, are written; an entry of 1 keeps the type build
        // left.
        for (std::size_t i = 0; i < c.start.size(); ++i)
            if (c.start[i] < 0)
                node(int(i))->type = c.start[i];
        ASSERT_EQ(recalc_traj(ed), EDIT_OK);
        ed.cur = node(c.point);
        point_values v = values_of_point(ed, ed.cur);
        EXPECT_EQ(v.segment, c.shown);
        EXPECT_EQ(v.x, node(c.point)->pt[0]);
        EXPECT_EQ(v.y, node(c.point)->pt[1]);
        // Position and precision stay as read, so the segment kind is the only change requested.
        v.segment = c.segment;
        const point_edit e = set_point(ed, v);
        EXPECT_EQ(e.status, EDIT_OK) << e.reason;
        EXPECT_EQ(kinds(), c.after);
        EXPECT_EQ(values_of_point(ed, ed.cur).segment, c.segment);
    }
}

TEST_F(PointValues, RefusalsLeaveEverythingAsItWas)
{
    // With four points, node 3 is the last and node 2 has a single successor, one short of what an
    // arc needs.
    build({{0, 0}, {100, 60}, {200, 0}, {300, 70}});
    ed.cur = node(1);
    const point_values here = values_of_point(ed, ed.cur);
    auto with = [&](double x, double y, double prec, point_segment s) { return point_values{x, y, prec, s}; };
    const struct {
        point_values v;
        segtraj* cur;
        // A fragment to find in the refusal text. The "plat" case depends on the requested
        // position: (100, -70), (200, 0) and (300, 70) are each (100, 70) apart.
        const char* reason;
    } cases[] = {
        {with(0, 0, 0, POINT_FREE), node(1), "voisin"},
        {with(NAN, 60, 0, POINT_FREE), node(1), "coordonnées"},
        {with(100, 2e7, 0, POINT_FREE), node(1), "coordonnées"},
        {with(100, 60, -1, POINT_FREE), node(1), "rayon"},
        {with(100, 60, INFINITY, POINT_FREE), node(1), "rayon"},
        {with(300, 70, 0, POINT_LINE), node(3), "dernier point"},
        {with(200, 0, 0, POINT_ARC), node(2), "deux points après"},
        {with(100, -70, 0, POINT_ARC), node(1), "plat"},  // three aligned points
        {here, nullptr, "aucun point"},
    };
    for (const auto& c : cases) {
        ed.cur = c.cur;
        // Copied after the pick, so any difference comes from set_point alone.
        const editor_copy before = copy_editor(ed);
        const point_edit e = set_point(ed, c.v);
        EXPECT_EQ(e.status, EDIT_REFUSED);
        EXPECT_NE(std::string(e.reason).find(c.reason), std::string::npos) << e.reason;
        EXPECT_EQ(editor_difference(before, copy_editor(ed)), "");
    }
}

}  // namespace
