// The view between trajectory coordinates and client pixels: picks, drags,
// warps and the drawing go through it; zoom, pan and fit move it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

using Rng = std::mt19937_64;

double uniform(Rng& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// Scales 1e-3 .. 1e3, evenly on a log scale; offsets of a few thousand pixels.
view_xf random_view(Rng& rng)
{
    view_xf v;
    v.scale = std::pow(10.0, uniform(rng, -3.0, 3.0));
    v.off_x = uniform(rng, -3000.0, 3000.0);
    v.off_y = uniform(rng, -3000.0, 3000.0);
    return v;
}

std::string describe(const view_xf& v)
{
    return "scale " + std::to_string(v.scale) + " offset " + std::to_string(v.off_x) + "," + std::to_string(v.off_y);
}

struct pixel {
    double x, y;
};

// A client pixel at least `gap` pixels from every pixel of `taken`.
pixel free_pixel(Rng& rng, const std::vector<pixel>& taken, double gap)
{
    for (;;) {
        const pixel p{std::floor(uniform(rng, 40, 960)), std::floor(uniform(rng, 40, 660))};
        bool ok = true;
        for (const pixel& q : taken)
            ok = ok && std::hypot(p.x - q.x, p.y - q.y) >= gap;
        if (ok)
            return p;
    }
}

pixel screen_of(const view_xf& v, const double* p)
{
    pixel s{};
    to_screen(v, p[0], p[1], s.x, s.y);
    return s;
}

std::vector<pixel> point_pixels(const editor_state& ed)
{
    std::vector<pixel> v;
    for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next)
        v.push_back(screen_of(ed.view, n->pt));
    return v;
}

// A scene placed by a user working at the editor's view: 3 to 8 points
// appended with Ctrl + right presses at separated client pixels, a
// continuity type, precision radii of a few pixels in the smoothing modes,
// now and then a straight line or an arc, and the curvature comb or not.
void build_scene(editor_state& ed, const view_xf& v, Rng& rng)
{
    open_editor(ed);
    ed.view = v;
    apply_command(ed, CMD_C2 + static_cast<int>(rng() % 4));
    std::vector<pixel> taken;
    const int n = 3 + static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) {
        const pixel p = free_pixel(rng, taken, 40);
        taken.push_back(p);
        ASSERT_EQ(press_right(ed, p.x, p.y, false, true, false).kind, GESTURE_WARP);
        button_release(ed);
    }
    for (segtraj* s = ed.traj->head; s != nullptr; s = s->next)
        s->prec = uniform(rng, 0.0, 15.0) / v.scale;
    if (rng() % 2 == 0) {
        const segtraj* a = ed.traj->head->next;
        toggle_line(ed, 0.5 * (a->pt[0] + a->next->pt[0]), 0.5 * (a->pt[1] + a->next->pt[1]));
    }
    if (rng() % 2 == 0) {
        const segtraj* m = ed.traj->tail->prev;
        toggle_circle(ed, m->pt[0], m->pt[1]);
    }
    ed.comb = rng() % 2 == 0;
    recalc_traj(ed);
}

// The same scene drawn by hand in client pixels: positions mapped through
// the view, vectors (derivatives, radii) scaled, the parameters unchanged.
void copy_transformed(const editor_state& src, const view_xf& v, editor_state& dst)
{
    open_editor(dst);
    dst.cont_cmd = src.cont_cmd;
    dst.comb = src.comb;
    for (const segtraj* n = src.traj->head; n != nullptr; n = n->next) {
        const pixel p = screen_of(v, n->pt);
        const double q[2] = {p.x, p.y};
        segtraj* m = append_segtraj(q, dst.traj);
        m->type = n->type;
        m->u0 = n->u0;
        m->len = n->len;
        m->prec = n->prec * v.scale;
        const pixel r0 = screen_of(v, n->row(0));
        m->row(0)[0] = r0.x;
        m->row(0)[1] = r0.y;
        for (int r = 1; r < PT_ROW; ++r) {
            for (int j = 0; j < 2; ++j) {
                // Rows 1..3 are derivatives for every type, rows 4..7 polynomial
                // coefficients; an arc keeps (radius, angle) in row 4.
                const bool vector = r <= 3 || n->type >= 1 || (n->type == SEG_CIRCLE && r == 4 && j == 0);
                m->row(r)[j] = vector ? n->row(r)[j] * v.scale : n->row(r)[j];
            }
        }
    }
    dst.traj->ulen = src.traj->ulen;
}

struct View : ::testing::Test {
    editor_state ed;
    Rng rng{20261222};
    void SetUp() override { open_editor(ed); }
};

// A press on the transformed position of each point picks that point and
// warps onto its pixel; the drag that follows puts it at the inverse-
// transformed pointer.
TEST_F(View, PressesPickAndDragsFollowThePointerAtAnyView)
{
    for (int round = 0; round < 60; ++round) {
        const view_xf v = random_view(rng);
        build_scene(ed, v, rng);
        ASSERT_FALSE(HasFatalFailure());
        const std::string what = describe(v) + " round " + std::to_string(round);
        int k = 0;
        for (segtraj* n = ed.traj->head; n != nullptr; n = n->next, ++k) {
            const pixel s = screen_of(v, n->pt);
            const gesture_outcome out = press_left(ed, s.x, s.y, false, false, false);
            ASSERT_EQ(out.kind, GESTURE_WARP) << what << " point " << k;
            EXPECT_EQ(ed.pending, PEND_POINT) << what << " point " << k;
            EXPECT_EQ(ed.cur, n) << what << " point " << k;
            EXPECT_EQ(out.x, static_cast<int>(s.x)) << what << " point " << k;
            EXPECT_EQ(out.y, static_cast<int>(s.y)) << what << " point " << k;

            std::vector<pixel> others = point_pixels(ed);
            others.erase(others.begin() + k);
            const pixel q = free_pixel(rng, others, 40);
            EXPECT_EQ(pointer_move(ed, q.x, q.y).kind, GESTURE_REDRAW);
            double tx = 0, ty = 0;
            to_traj(v, q.x, q.y, tx, ty);
            EXPECT_EQ(n->pt[0], tx) << what << " point " << k;
            EXPECT_EQ(n->pt[1], ty) << what << " point " << k;
            button_release(ed);
        }
        EXPECT_EQ(ed.view.scale, v.scale) << what;  // editing leaves the view alone
    }
}

// The drawing at a view equals the 1:1 drawing of the transformed scene, up
// to the truncation of each coordinate: crosses, arrow heads and the comb's
// teeth keep their pixel size, hexagons and handles scale.
TEST_F(View, DrawingEqualsTheOneToOneDrawingOfTheTransformedScene)
{
    editor_state moved;
    for (int round = 0; round < 60; ++round) {
        const view_xf v = random_view(rng);
        build_scene(ed, v, rng);
        ASSERT_FALSE(HasFatalFailure());
        copy_transformed(ed, v, moved);
        surface at_view, one_to_one;
        draw_traj(ed, at_view);
        draw_traj(moved, one_to_one);
        const std::string what = describe(v) + " cont " + std::to_string(ed.cont_cmd);
        ASSERT_EQ(at_view.ops.size(), one_to_one.ops.size()) << what;
        ASSERT_GT(at_view.ops.size(), 200u) << what;
        for (std::size_t i = 0; i < at_view.ops.size(); ++i) {
            const surface_op& a = at_view.ops[i];
            const surface_op& b = one_to_one.ops[i];
            ASSERT_EQ(a.op, b.op) << what << " op " << i;
            ASSERT_LE(std::abs(a.x - b.x), 1) << what << " op " << i;
            ASSERT_LE(std::abs(a.y - b.y), 1) << what << " op " << i;
        }
    }
}

// Dragging a handle to the same trajectory position gives the same tangent
// at any zoom; zoomed out so far that a handle falls on its point's pixel,
// a press there takes the point.
TEST_F(View, HandlesAreTrajectoryQuantities)
{
    const double target[2] = {260.0, 20.0};
    std::vector<double> tangents;
    for (double scale : {0.5, 1.0, 3.0, 40.0}) {
        open_editor(ed);
        for (auto [x, y] : {std::pair{100.0, 100.0}, {200.0, 160.0}, {300.0, 100.0}})
            ASSERT_EQ(add_tail(ed, x, y), 0);
        ed.view = view_xf{scale, 50.0 - 100.0 * scale, 70.0 - 100.0 * scale};  // the head at (50, 70)
        int hx = 0, hy = 0;
        ASSERT_TRUE(handle_pos(ed.view, ed.traj->head, hx, hy));
        const gesture_outcome out = press_left(ed, hx, hy, false, false, false);
        ASSERT_EQ(ed.pending, PEND_START_TGT) << scale;
        ASSERT_EQ(out.kind, GESTURE_WARP) << scale;
        EXPECT_EQ(out.x, hx) << scale;
        EXPECT_EQ(out.y, hy) << scale;
        const pixel s = screen_of(ed.view, target);
        pointer_move(ed, s.x, s.y);
        button_release(ed);
        tangents.push_back(ed.traj->head->row(1)[0]);
        tangents.push_back(ed.traj->head->row(1)[1]);
    }
    for (std::size_t i = 2; i < tangents.size(); ++i)
        EXPECT_NEAR(tangents[i], tangents[i % 2], 1e-9) << i;
    EXPECT_NEAR(tangents[0], (260.0 - 100.0) / 30, 1e-9);

    // The head off the pixel grid, so that its pixel is nearer to the press
    // than the head itself.
    open_editor(ed);
    for (auto [x, y] : {std::pair{100.37, 100.61}, {200.0, 160.0}, {300.0, 100.0}})
        ASSERT_EQ(add_tail(ed, x, y), 0);
    ed.view = view_xf{0.01, 500.0, 400.0};
    const pixel head = screen_of(ed.view, ed.traj->head->pt);
    int hx = 0, hy = 0;
    ASSERT_TRUE(handle_pos(ed.view, ed.traj->head, hx, hy));
    ASSERT_EQ(hx, static_cast<int>(head.x));
    ASSERT_EQ(hy, static_cast<int>(head.y));
    EXPECT_EQ(press_left(ed, hx, hy, false, false, false).kind, GESTURE_WARP);
    EXPECT_EQ(ed.pending, PEND_POINT);
    EXPECT_EQ(ed.cur, ed.traj->head);
}

// The wheel zooms by 1.25 per notch around the pointer: the trajectory point
// under it stays there; the same notches back restore the view.
TEST_F(View, WheelZoomKeepsThePointUnderThePointer)
{
    const double notches[] = {1, -1, 3, -2, 0.25, -0.5};
    for (int round = 0; round < 50; ++round) {
        const view_xf v = random_view(rng);
        build_scene(ed, v, rng);
        ASSERT_FALSE(HasFatalFailure());
        for (double n : notches) {
            const view_xf before = ed.view;
            const pixel p{std::floor(uniform(rng, 0, 1000)), std::floor(uniform(rng, 0, 700))};
            double tx = 0, ty = 0;
            to_traj(before, p.x, p.y, tx, ty);
            ASSERT_TRUE(wheel_view(ed, p.x, p.y, n)) << describe(before) << " notches " << n;
            EXPECT_NEAR(ed.view.scale, before.scale * std::pow(1.25, n), 1e-12 * ed.view.scale);
            double sx = 0, sy = 0;
            to_screen(ed.view, tx, ty, sx, sy);
            EXPECT_NEAR(sx, p.x, 1e-6) << describe(before) << " notches " << n;
            EXPECT_NEAR(sy, p.y, 1e-6) << describe(before) << " notches " << n;
            ASSERT_TRUE(wheel_view(ed, p.x, p.y, -n));
            EXPECT_NEAR(ed.view.scale, before.scale, 1e-12 * before.scale);
            EXPECT_NEAR(ed.view.off_x, before.off_x, 1e-6);
            EXPECT_NEAR(ed.view.off_y, before.off_y, 1e-6);
        }
    }
}

// Fit shows every point and handle inside the client area, the whole
// drawing within the margin and filling it on at least one axis.
TEST_F(View, FitPutsTheWholeDrawingInsideTheClientArea)
{
    for (int round = 0; round < 60; ++round) {
        const view_xf v = random_view(rng);
        build_scene(ed, v, rng);
        ASSERT_FALSE(HasFatalFailure());
        // Anywhere, at any zoom, before fitting.
        ed.view = random_view(rng);
        // Room enough for the comb's teeth (80 pixels each side) within half of it.
        const int w = 400 + static_cast<int>(rng() % 1200);
        const int h = 360 + static_cast<int>(rng() % 840);
        const std::string what = describe(v) + " client " + std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(fit_view(ed, w, h)) << what;
        for (const pixel& p : point_pixels(ed)) {
            EXPECT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) << what << " point " << p.x << "," << p.y;
        }
        for (const segtraj* n : {ed.traj->head, ed.traj->tail}) {
            int hx = 0, hy = 0;
            ASSERT_TRUE(handle_pos(ed.view, n, hx, hy)) << what;
            EXPECT_TRUE(hx >= 0 && hx < w && hy >= 0 && hy < h) << what << " handle " << hx << "," << hy;
        }
        // The whole drawing, with its crosses, arrow heads and comb teeth,
        // inside the margin, filling it on one axis.
        surface s;
        draw_traj(ed, s);
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (const surface_op& op : s.ops) {
            if (op.op == SURF_PEN)
                continue;
            x0 = std::min(x0, op.x), y0 = std::min(y0, op.y);
            x1 = std::max(x1, op.x), y1 = std::max(y1, op.y);
        }
        const double mx = 0.05 * w - 2, my = 0.05 * h - 2;
        EXPECT_TRUE(x0 >= mx && y0 >= my && x1 <= w - mx && y1 <= h - my)
            << what << " drawing " << x0 << "," << y0 << " " << x1 << "," << y1;
        EXPECT_TRUE(x1 - x0 >= 0.9 * w - 2 || y1 - y0 >= 0.9 * h - 2) << what;
    }
}

// Fit with no trajectory, one point, an empty client area.
TEST_F(View, FitEdgeCases)
{
    EXPECT_FALSE(fit_view(ed, 800, 600));
    EXPECT_EQ(ed.view.scale, 1.0);
    ASSERT_EQ(add_tail(ed, 1000.5, -20.25), 0);
    ed.view.scale = 4.0;
    EXPECT_FALSE(fit_view(ed, 0, 600));
    ASSERT_TRUE(fit_view(ed, 800, 600));
    EXPECT_EQ(ed.view.scale, 4.0);  // one point: centred, the scale kept
    const pixel p = screen_of(ed.view, ed.traj->head->pt);
    EXPECT_DOUBLE_EQ(p.x, 400.0);
    EXPECT_DOUBLE_EQ(p.y, 300.0);
}

// An opened document keeps 1:1 when it fits the window, else it is fitted.
TEST_F(View, OpenedDocumentIsFittedOnlyWhenOutside)
{
    struct Case {
        std::vector<std::pair<double, double>> pts;
        bool fitted;
    };
    const Case cases[] = {
        {{{100, 100}, {300, 200}, {500, 120}}, false},
        {{{100, 100}, {300, 200}, {5000, 120}}, true},
        {{{-40, 100}, {300, 200}, {500, 120}}, true},
        {{{10.1, 40.2}, {30.3, 50.25}, {50.5, 45.1}}, false},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        for (auto [x, y] : c.pts)
            ASSERT_EQ(add_tail(ed, x, y), 0);
        ed.view = view_xf{2.0, 10.0, 10.0};
        EXPECT_TRUE(fit_view_if_outside(ed, 800, 600));
        const bool one = ed.view.scale == 1.0 && ed.view.off_x == 0.0 && ed.view.off_y == 0.0;
        EXPECT_EQ(one, !c.fitted) << c.pts[2].first;
        for (const pixel& p : point_pixels(ed))
            EXPECT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600) << c.pts[2].first;
    }
}

// At the bounds of the scale and of the coordinates the wheel and the pan
// do nothing; the drawing stays within what the renderer draws.
TEST_F(View, ZoomAndPanStopAtTheLimits)
{
    struct Case {
        std::vector<std::pair<double, double>> pts;
        double px, py;  // the pointer
        double notch;
    };
    const Case cases[] = {
        {{}, 10, 10, 1},  // scale bound, no points
        {{}, 10, 10, -1},
        {{{100, 100}, {300, 200}}, 100, 100, 1},  // whichever bound comes first
        {{{100, 100}, {300, 200}}, 100, 100, -1},
        {{{100, 100}, {9000, 200}}, 0, 0, 1},  // a point far from the pointer: coordinate bound
    };
    for (const Case& c : cases) {
        open_editor(ed);
        for (auto [x, y] : c.pts)
            ASSERT_EQ(add_tail(ed, x, y), 0);
        int refused = 0;
        for (int i = 0; i < 400 && refused < 3; ++i) {
            const view_xf before = ed.view;
            if (wheel_view(ed, c.px, c.py, c.notch))
                continue;
            ++refused;
            EXPECT_EQ(ed.view.scale, before.scale);
            EXPECT_EQ(ed.view.off_x, before.off_x);
            EXPECT_EQ(ed.view.off_y, before.off_y);
        }
        EXPECT_EQ(refused, 3) << c.notch;
        EXPECT_GE(ed.view.scale, VIEW_MIN_SCALE);
        EXPECT_LE(ed.view.scale, VIEW_MAX_SCALE);
        for (const pixel& p : point_pixels(ed))
            EXPECT_TRUE(std::fabs(p.x) < VIEW_COORD_LIMIT && std::fabs(p.y) < VIEW_COORD_LIMIT);
        surface s;
        draw_traj(ed, s);
        EXPECT_EQ(s.ops.empty(), c.pts.empty());
    }
    // Panning a point towards the bound.
    open_editor(ed);
    ASSERT_EQ(add_tail(ed, 100, 100), 0);
    EXPECT_TRUE(pan_view(ed, 0.9 * VIEW_COORD_LIMIT, 0));
    EXPECT_FALSE(pan_view(ed, 0.2 * VIEW_COORD_LIMIT, 0));
    EXPECT_EQ(ed.view.off_x, 0.9 * VIEW_COORD_LIMIT);
}

// A warp goes only where the platform's 16-bit pointer coordinates reach;
// beyond, the press redraws without moving the pointer.
TEST_F(View, WarpsStayWithinPointerCoordinates)
{
    struct Case {
        double x;  // of the only point, at 1:1
        double scale;
        int kind;
    };
    const Case cases[] = {
        {65535.5, 1, GESTURE_WARP},  {65536, 1, GESTURE_REDRAW}, {-32768, 1, GESTURE_WARP},
        {-32769, 1, GESTURE_REDRAW}, {100, 600, GESTURE_WARP},   {200, 600, GESTURE_REDRAW},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        ASSERT_EQ(add_tail(ed, c.x, 10), 0);
        ed.view.scale = c.scale;
        const gesture_outcome out = press_left(ed, 0, 0, false, false, false);
        EXPECT_EQ(out.kind, c.kind) << c.x << " at " << c.scale;
        EXPECT_EQ(ed.pending, PEND_POINT) << c.x;
        if (c.kind == GESTURE_WARP) {
            EXPECT_EQ(out.x, static_cast<int>(c.x * c.scale));
        }
    }
}

// A pan drag shifts the view by the pointer's steps and edits nothing; it
// ends with end_pan or any button release.
TEST_F(View, PanDragShiftsTheViewOnly)
{
    for (auto [x, y] : {std::pair{100.0, 100.0}, {200.0, 160.0}, {300.0, 100.0}})
        ASSERT_EQ(add_tail(ed, x, y), 0);
    const auto pts = point_pixels(ed);
    for (bool by_release : {false, true}) {
        reset_view(ed);
        apply_command(ed, CMD_LINE);  // an armed toggle survives the pan
        begin_pan(ed, 100, 100);
        EXPECT_EQ(pointer_move(ed, 130, 90).kind, GESTURE_REDRAW);
        EXPECT_EQ(pointer_move(ed, 135, 95).kind, GESTURE_REDRAW);
        EXPECT_EQ(ed.view.off_x, 35.0);
        EXPECT_EQ(ed.view.off_y, -5.0);
        EXPECT_EQ(ed.view.scale, 1.0);
        EXPECT_EQ(ed.pending, PEND_LINE);
        if (by_release)
            button_release(ed);
        else
            end_pan(ed);
        EXPECT_FALSE(ed.panning);
        EXPECT_EQ(ed.pending, by_release ? PEND_IDLE : PEND_LINE);
        EXPECT_EQ(pointer_move(ed, 300, 300).kind, GESTURE_NONE);
        EXPECT_EQ(ed.view.off_x, 35.0);
        ed.view = view_xf{};
        const auto now = point_pixels(ed);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(now[i].x, pts[i].x);
            EXPECT_EQ(now[i].y, pts[i].y);
        }
    }
}

// The "Affichage" commands: zoom around the client centre, back to 1:1,
// fit; none of them disarms a pending toggle.
TEST_F(View, ViewCommands)
{
    for (auto [x, y] : {std::pair{100.0, 100.0}, {2200.0, 160.0}, {300.0, 1900.0}})
        ASSERT_EQ(add_tail(ed, x, y), 0);
    apply_command(ed, CMD_CIRCLE);
    struct Case {
        int id;
        view_outcome outcome;
        double scale;  // expected afterwards, 0: fitted
    };
    const Case cases[] = {
        {CMD_ZOOM_IN, VIEW_SET, 1.25},    {CMD_ZOOM_IN, VIEW_SET, 1.5625},   {CMD_ZOOM_OUT, VIEW_SET, 1.25},
        {CMD_VIEW_ACTUAL, VIEW_SET, 1.0}, {CMD_VIEW_ACTUAL, VIEW_KEPT, 1.0}, {CMD_VIEW_FIT, VIEW_SET, 0.0},
        {CMD_LINE, VIEW_KEPT, 0.0},
    };
    for (const Case& c : cases) {
        const view_xf before = ed.view;
        double cx = 0, cy = 0;
        to_traj(before, 400, 300, cx, cy);
        EXPECT_EQ(view_command(ed, c.id, 800, 600), c.outcome) << c.id;
        EXPECT_EQ(ed.pending, PEND_CIRCLE) << c.id;
        if (c.id == CMD_ZOOM_IN || c.id == CMD_ZOOM_OUT) {
            EXPECT_DOUBLE_EQ(ed.view.scale, c.scale);
            double sx = 0, sy = 0;
            to_screen(ed.view, cx, cy, sx, sy);
            EXPECT_NEAR(sx, 400, 1e-9);
            EXPECT_NEAR(sy, 300, 1e-9);
        } else if (c.id == CMD_VIEW_ACTUAL) {
            EXPECT_EQ(ed.view.scale, 1.0);
            EXPECT_EQ(ed.view.off_x, 0.0);
            EXPECT_EQ(ed.view.off_y, 0.0);
        } else if (c.id == CMD_VIEW_FIT) {
            EXPECT_LT(ed.view.scale, 1.0);
            for (const pixel& p : point_pixels(ed))
                EXPECT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600);
        } else {
            EXPECT_EQ(ed.view.scale, before.scale);
        }
    }
}

}  // namespace
