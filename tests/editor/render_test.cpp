#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editor/editor.h"

namespace {

using Ops = std::vector<surface_op>;

void cross(Ops& o, int x, int y)
{
    o.push_back({SURF_MOVE, x - 4, y});
    o.push_back({SURF_LINE, x + 4, y});
    o.push_back({SURF_MOVE, x, y - 4});
    o.push_back({SURF_LINE, x, y + 4});
}

// The start of a scene whose head is at the origin with tangent (1, 0): its
// cross, its handle with the arrow head, then the polyline's first move.
Ops scene_start_at_origin()
{
    Ops o;
    cross(o, 0, 0);
    o.insert(o.end(),
             {{SURF_MOVE, 0, 0}, {SURF_LINE, 30, 0}, {SURF_LINE, 22, 8}, {SURF_MOVE, 30, 0}, {SURF_LINE, 22, -8}});
    o.push_back({SURF_MOVE, 0, 0});
    return o;
}

int count_crosses(const Ops& ops, int x, int y)
{
    Ops c;
    cross(c, x, y);
    int n = 0;
    for (std::size_t i = 0; i + 4 <= ops.size(); ++i)
        if (ops[i] == c[0] && ops[i + 1] == c[1] && ops[i + 2] == c[2] && ops[i + 3] == c[3])
            ++n;
    return n;
}

// The dots in a scene, wherever they are.
int count_dots(const Ops& ops)
{
    int n = 0;
    for (std::size_t i = 0; i + 5 <= ops.size(); ++i) {
        surface d;
        draw_dot(d, ops[i].x + 1, ops[i].y + 1);
        if (std::equal(d.ops.begin(), d.ops.end(), ops.begin() + std::ptrdiff_t(i)))
            ++n;
    }
    return n;
}

// A trajectory of straight degree-1 segments between the given points, with
// its parameters filled in by hand, so that the samples are known exactly.
struct Render : ::testing::Test {
    editor_state ed;
    surface s;
    void SetUp() override { open_editor(ed); }

    void chain(const std::vector<std::pair<double, double>>& pts)
    {
        for (const auto& p : pts) {
            const double q[2] = {p.first, p.second};
            segtraj* n = append_segtraj(q, ed.traj);
            n->row(0)[0] = q[0];
            n->row(0)[1] = q[1];
        }
        double u0 = 0;
        for (segtraj* n = ed.traj->head; n->next != nullptr; n = n->next) {
            const double dx = n->next->pt[0] - n->pt[0];
            const double dy = n->next->pt[1] - n->pt[1];
            n->type = 1;
            n->len = std::sqrt(dx * dx + dy * dy);
            n->u0 = u0;
            u0 += n->len;
            n->row(1)[0] = dx / n->len;
            n->row(1)[1] = dy / n->len;
            n->next->row(1)[0] = n->row(1)[0];
            n->next->row(1)[1] = n->row(1)[1];
        }
        ed.traj->ulen = u0;
    }
};

TEST_F(Render, CrossAndHexagon)
{
    draw_cross(s, 10, -3);
    EXPECT_EQ(s.ops, (Ops{{SURF_MOVE, 6, -3}, {SURF_LINE, 14, -3}, {SURF_MOVE, 10, -7}, {SURF_LINE, 10, 1}}));
    s.ops.clear();
    draw_dot(s, 10, -3);
    EXPECT_EQ(s.ops, (Ops{{SURF_MOVE, 9, -4}, {SURF_LINE, 11, -4}, {SURF_LINE, 11, -2}, {SURF_LINE, 9, -2},
                          {SURF_LINE, 9, -4}}));
    struct Case {
        int r;
        int c, h;  // side offset trunc(0.867 r) and half height r / 2
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {-5, 0, 0}, {2, 1, 1}, {3, 2, 1}, {10, 8, 5}, {1000, 867, 500}};
    for (const Case& k : cases) {
        s.ops.clear();
        draw_hexagon(s, 50, 60, k.r);
        if (k.r < 2) {
            EXPECT_TRUE(s.ops.empty()) << k.r;
            continue;
        }
        const Ops want = {{SURF_MOVE, 50 + k.c, 60 - k.h}, {SURF_LINE, 50 + k.c, 60 + k.h}, {SURF_LINE, 50, 60 + k.r},
                          {SURF_LINE, 50 - k.c, 60 + k.h}, {SURF_LINE, 50 - k.c, 60 - k.h}, {SURF_LINE, 50, 60 - k.r},
                          {SURF_LINE, 50 + k.c, 60 - k.h}};
        EXPECT_EQ(s.ops, want) << k.r;
    }
}

TEST_F(Render, HandleWithArrowHead)
{
    chain({{100, 100}, {200, 100}});
    segtraj* h = ed.traj->head;
    struct Case {
        double r0x, r0y, tx, ty;
        Ops want;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {100,
         100,
         1,
         0,
         {{SURF_MOVE, 100, 100},
          {SURF_LINE, 130, 100},
          {SURF_LINE, 122, 108},
          {SURF_MOVE, 130, 100},
          {SURF_LINE, 122, 92}}},
        {50.7,
         50.2,
         0,
         -2,  // n = 2, a = (0, -8), tip (50, -9)
         {{SURF_MOVE, 50, 50}, {SURF_LINE, 50, -9}, {SURF_LINE, 58, -1}, {SURF_MOVE, 50, -9}, {SURF_LINE, 42, -1}}},
        {100, 100, 0, 0, {{SURF_MOVE, 100, 100}, {SURF_LINE, 100, 100}}},  // zero tangent: no arrow
        {100, 100, nan, 0, {{SURF_MOVE, 100, 100}}},                       // no handle position
        {nan, 100, 1, 0, {}},
        {3e9, 100, 1, 0, {}},
    };
    for (const Case& c : cases) {
        s.ops.clear();
        h->row(0)[0] = c.r0x;
        h->row(0)[1] = c.r0y;
        h->row(1)[0] = c.tx;
        h->row(1)[1] = c.ty;
        draw_handle(s, h);
        EXPECT_EQ(s.ops, c.want) << c.r0x << "," << c.r0y << " t " << c.tx << "," << c.ty;
    }
}

TEST_F(Render, EmptyAndSinglePoint)
{
    draw_traj(ed, s);
    EXPECT_TRUE(s.ops.empty());
    chain({{40.9, 30.2}});
    ed.traj->head->prec = 10.6;
    struct Case {
        int cont;
        double prec;
        bool hexagon;
        bool dot;
    };
    const Case cases[] = {{13, 10.6, false, false}, {15, 10.6, false, false}, {14, 10.6, true, false},
                          {16, 10.6, true, false},  {14, 1.9, false, false},  {16, 0.0, false, false},
                          {16, 2.0, true, false},   {20, 10.6, true, true},   {21, 10.6, true, true},
                          {21, 0.0, false, true}};
    for (const Case& c : cases) {
        ed.cont_cmd = c.cont;
        ed.traj->head->prec = c.prec;
        s.ops.clear();
        draw_traj(ed, s);
        surface want;
        draw_cross(want, 40, 30);
        // around the circle under the tolerance types, inside it under smoothing
        if (c.hexagon)
            draw_hexagon(want, 40, 30, static_cast<int>(c.prec * (c.dot ? 2 / std::sqrt(3.0) : 1.0)));
        if (c.dot)
            draw_dot(want, 40, 30);
        EXPECT_EQ(s.ops, want.ops) << c.cont << " " << c.prec;
    }
}

// Under the tolerance types every marker shows where the curve passes: the
// dot of row 0 inside the hexagon around the placed point, scaled with the
// view; the smoothing types draw no dot, and a moved point that cannot be
// placed draws none either.
TEST_F(Render, MovedPassagePointsAsDotsInsideTheirHexagons)
{
    struct Case {
        int cont;
        double scale;
        double moved_y;  // row 0 of the middle point; it was placed at (100, 40)
        bool dot;
        int dot_x, dot_y;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {CMD_C2_TOL, 1.0, 33.5, true, 100, 33},   {CMD_C3_TOL, 1.0, 46.0, true, 100, 46},
        {CMD_C3_TOL, 2.0, 33.5, true, 200, 67},   {CMD_C2_SMOOTH, 1.0, 33.5, false, 0, 0},
        {CMD_C3_SMOOTH, 1.0, 46.0, false, 0, 0},  {CMD_C2_TOL, 1.0, nan, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cont << " scale " << c.scale << " y " << c.moved_y);
        open_editor(ed);
        chain({{0, 0}, {100, 40}, {200, 0}});
        segtraj* mid = ed.traj->head->next;
        mid->prec = 8.0;
        mid->row(0)[1] = c.moved_y;
        ed.cont_cmd = c.cont;
        ed.view.scale = c.scale;
        s.ops.clear();
        draw_traj(ed, s);
        const int x = static_cast<int>(100 * c.scale);
        const int y = static_cast<int>(40 * c.scale);
        const bool tolerance = c.cont == CMD_C2_TOL || c.cont == CMD_C3_TOL;
        const int r = static_cast<int>(8 * c.scale * (tolerance ? 2 / std::sqrt(3.0) : 1.0));
        surface marker;
        draw_cross(marker, x, y);
        draw_hexagon(marker, x, y, r);
        if (c.dot) {
            draw_dot(marker, c.dot_x, c.dot_y);
            // inside the hexagon's inscribed circle
            EXPECT_LT(std::hypot(c.dot_x - x, c.dot_y - y), 0.867 * r);
        }
        const auto at = std::search(s.ops.begin(), s.ops.end(), marker.ops.begin(), marker.ops.end());
        ASSERT_NE(at, s.ops.end()) << "the middle marker as a whole";
        // one dot per marker under a tolerance type (the ends are not moved
        // here), none otherwise
        EXPECT_EQ(count_dots(s.ops), c.dot ? 3 : c.cont == CMD_C2_TOL ? 2 : 0);
    }
}

TEST_F(Render, PolylineSamplesAndMarkers)
{
    // Lengths 100 and 50: 200 samples at steps of 0.75, samples 1..133 on the first segment.
    chain({{0, 0}, {100, 0}, {100, 50}});
    draw_traj(ed, s);
    Ops want = scene_start_at_origin();
    for (int i = 1; i <= CURVE_SAMPLES; ++i) {
        const double u = 0.75 * i;
        const int x = u <= 100 ? static_cast<int>(u) : 100;
        const int y = u <= 100 ? 0 : static_cast<int>(u - 100);
        want.push_back({SURF_LINE, x, y});
        if (i == 134) {
            cross(want, 100, 0);
            want.push_back({SURF_MOVE, x, y});
        }
    }
    cross(want, 100, 50);
    want.insert(
        want.end(),
        {{SURF_MOVE, 100, 50}, {SURF_LINE, 100, 80}, {SURF_LINE, 92, 72}, {SURF_MOVE, 100, 80}, {SURF_LINE, 108, 72}});
    EXPECT_EQ(s.ops, want);
}

TEST_F(Render, SmoothedStartAndShortSegmentWithoutMarker)
{
    // Segment 1 (length 1.5) is shorter than the step (2.0075) and gets no
    // sample, so its start (201, 0) gets no marker; its end (201, 1.5) does.
    chain({{0, 0}, {201, 0}, {201, 1.5}, {400, 1.5}});
    ed.traj->head->row(0)[1] = 3.0;  // as a smoothing scheme would move it
    ed.cont_cmd = 14;
    draw_traj(ed, s);
    EXPECT_EQ(count_crosses(s.ops, 0, 0), 1);  // the marker stays at the placed point
    EXPECT_EQ(count_crosses(s.ops, 201, 0), 0);
    EXPECT_EQ(count_crosses(s.ops, 201, 1), 1);
    EXPECT_EQ(count_crosses(s.ops, 400, 1), 1);
    // The polyline starts at the smoothed position: after the head's handle.
    const surface_op start{SURF_MOVE, 0, 3};
    ASSERT_GE(s.ops.size(), 10u);
    EXPECT_TRUE(s.ops[4] == start);  // the handle starts from row 0 too
    EXPECT_TRUE(s.ops[9] == start);
    int lines = 0;
    for (std::size_t i = 10; i < s.ops.size(); ++i)
        if (s.ops[i].op == SURF_LINE)
            ++lines;
    // The samples, two strokes for each of the 2 further crosses and 3 for the tail handle.
    EXPECT_EQ(lines, CURVE_SAMPLES + 2 * 2 + 3);
}

TEST_F(Render, UnrepresentableSamplesBreakThePolyline)
{
    // Lengths 100 each: step 1.5; samples 1..66 on segment 0, 67..133 on segment 1, 134..200 on segment 2.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e12}) {
        open_editor(ed);
        chain({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
        ed.traj->head->next->row(1)[0] = bad;
        s.ops.clear();
        draw_traj(ed, s);
        Ops want = scene_start_at_origin();
        for (int i = 1; i <= CURVE_SAMPLES; ++i) {
            const double u = 1.5 * i;
            if (i == 67)
                cross(want, 100, 0);
            if (i >= 67 && i <= 133)
                continue;
            const int x = static_cast<int>(u);
            if (i == 134) {
                want.push_back({SURF_MOVE, x, 0});  // a new piece
                cross(want, 200, 0);
                want.push_back({SURF_MOVE, x, 0});
                continue;
            }
            want.push_back({SURF_LINE, x, 0});
        }
        cross(want, 300, 0);
        want.insert(
            want.end(),
            {{SURF_MOVE, 300, 0}, {SURF_LINE, 330, 0}, {SURF_LINE, 322, 8}, {SURF_MOVE, 330, 0}, {SURF_LINE, 322, -8}});
        EXPECT_EQ(s.ops, want) << bad;
    }
}

// Up to 20 segments the polyline has 200 samples; beyond, 10 per segment, at
// equal steps of the whole parameter length. Segments of length 7 on the x
// axis: sample i lies at x = trunc(i * step) and every interior node gets its
// cross when the first sample past it is drawn.
TEST_F(Render, SampleCountFollowsTheSegments)
{
    struct count_case {
        int segments;
        int samples;
    };
    for (const count_case& c : {count_case{1, 200}, count_case{20, 200}, count_case{21, 210}, count_case{64, 640}}) {
        open_editor(ed);
        std::vector<std::pair<double, double>> pts;
        for (int k = 0; k <= c.segments; ++k)
            pts.emplace_back(7.0 * k, 0.0);
        chain(pts);
        s.ops.clear();
        draw_traj(ed, s);
        EXPECT_EQ(count_curve_samples(ed.traj), c.samples);
        Ops want = scene_start_at_origin();
        const double step = ed.traj->ulen / c.samples;
        int seg = 0;
        for (int i = 1; i <= c.samples; ++i) {
            const double u = i * step;
            const int x = static_cast<int>(u);
            want.push_back({SURF_LINE, x, 0});
            while (seg + 1 < c.segments && 7.0 * (seg + 1) < u) {
                ++seg;
                cross(want, 7 * seg, 0);
                want.push_back({SURF_MOVE, x, 0});
            }
        }
        const int end = 7 * c.segments;
        cross(want, end, 0);
        want.insert(want.end(), {{SURF_MOVE, end, 0},
                                 {SURF_LINE, end + 30, 0},
                                 {SURF_LINE, end + 22, 8},
                                 {SURF_MOVE, end + 30, 0},
                                 {SURF_LINE, end + 22, -8}});
        EXPECT_EQ(s.ops, want) << c.segments << " segments";
    }
}

// pick_curve searches the same samples: beyond 20 segments it finds a point
// between two of the 201 samples of a short trajectory, and a sample on a
// segment end belongs to the segment that ends there.
TEST_F(Render, PickCurveUsesTheFinerSamples)
{
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k <= 30; ++k)
        pts.emplace_back(7.0 * k, 0.0);
    chain(pts);  // 30 segments, 300 samples, step 0.7
    double x = 3.5, y = 2.0;
    ASSERT_EQ(pick_curve(ed, x, y), EDIT_OK);
    EXPECT_NEAR(x, 3.5, 1e-12);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(ed.cur, ed.traj->head);

    x = 70.0;
    y = -3.0;
    ASSERT_EQ(pick_curve(ed, x, y), EDIT_OK);
    EXPECT_NEAR(x, 70.0, 1e-9);
    segtraj* ninth = ed.traj->head;
    for (int k = 0; k < 9; ++k)
        ninth = ninth->next;
    EXPECT_EQ(ed.cur, ninth);
}

}  // namespace
