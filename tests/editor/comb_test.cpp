// The curvature comb: teeth along the normal, outside the bend, proportional
// to |kappa| with the longest at 80 px; drawn before the scene in its own pen,
// and absent (the scene exactly as without it) when switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "compute/compute.h"
#include "editor_fixture.h"
#include "eval/eval.h"

namespace {

using Ops = std::vector<surface_op>;

struct Comb : EditorFixture {
    Ops draw()
    {
        surface s;
        draw_traj(ed, s);
        return s.ops;
    }
    std::vector<comb_tooth> teeth()
    {
        std::vector<curve_sample> samples;
        collect_curve_samples(ed.traj, samples);
        std::vector<comb_tooth> t;
        scale = calc_comb(samples, t);
        return t;
    }
    double scale = 0.0;
};

double length(const comb_tooth& t)
{
    return std::hypot(t.dx, t.dy);
}

// A generic C2 curve (turning both ways): every tooth is perpendicular to
// the curve, its length is 80 |kappa| / max |kappa|, and it points away from
// the centre of curvature.
TEST_F(Comb, TeethAreProportionalToCurvatureOutsideTheBend)
{
    build({{60, 300}, {140, 180}, {260, 210}, {330, 90}, {470, 150}, {520, 310}});
    const std::vector<comb_tooth> t = teeth();
    std::vector<curve_sample> samples;
    collect_curve_samples(ed.traj, samples);
    ASSERT_EQ(t.size(), samples.size());
    double kmax = 0.0;
    for (const comb_tooth& c : t) {
        ASSERT_TRUE(c.defined);
        kmax = std::max(kmax, std::fabs(c.kappa));
    }
    ASSERT_GT(kmax, 0.0);
    EXPECT_DOUBLE_EQ(scale, 80.0 / kmax);
    double longest = 0.0;
    bool turns_both_ways[2] = {false, false};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const comb_tooth& c = t[i];
        const curve_sample& p = samples[i];
        EXPECT_EQ(c.x0, p.p[0]);
        EXPECT_EQ(c.y0, p.p[1]);
        EXPECT_NEAR(length(c), 80.0 * std::fabs(c.kappa) / kmax, 1e-9) << i;
        longest = std::max(longest, length(c));
        double d1[2];
        double d2s[2];
        d1Mdu_segtraj(d1, p.u - p.seg->u0, p.seg);
        d2Mdsu_segtraj(d2s, p.u - p.seg->u0, p.seg);  // points to the centre of curvature
        const double dx = c.dx;
        const double dy = c.dy;
        EXPECT_NEAR((dx * d1[0] + dy * d1[1]) / std::hypot(d1[0], d1[1]), 0.0, 1e-9) << i;
        if (length(c) > 1.0) {
            EXPECT_LT(dx * d2s[0] + dy * d2s[1], 0.0) << i;
        }
        turns_both_ways[c.kappa > 0] = true;
    }
    EXPECT_NEAR(longest, 80.0, 1e-9);
    EXPECT_TRUE(turns_both_ways[0] && turns_both_ways[1]);
}

// On a circular arc every tooth is 80 px long and ends 80 px beyond the
// circle, whichever way the arc turns.
TEST_F(Comb, ArcTeethAreEqualAndOutside)
{
    for (double dir : {1.0, -1.0}) {
        open_editor(ed);
        const double cx = 300, cy = 300, R = 100;
        for (double deg : {20.0, 80.0, 150.0}) {
            const double a = dir * deg * 3.14159265358979 / 180;
            ASSERT_EQ(add_tail(ed, cx + R * std::cos(a), cy + R * std::sin(a)), 0);
        }
        double x = ed.traj->head->next->pt[0];
        double y = ed.traj->head->next->pt[1];
        ASSERT_EQ(toggle_circle(ed, x, y), 0);
        for (const comb_tooth& c : teeth()) {
            ASSERT_TRUE(c.defined);
            EXPECT_NEAR(length(c), 80.0, 1e-6) << dir;
            EXPECT_NEAR(std::hypot(c.x0 + c.dx - cx, c.y0 + c.dy - cy), R + 80.0, 1e-6) << dir;
            EXPECT_NEAR(c.kappa, dir / R, 1e-9);
        }
    }
}

// Off: no pen is selected and the scene is the same before and after the
// comb was on. On: the comb's pen, a tooth at every drawn sample and the
// polyline through their ends, then the curve's pen and the unchanged scene.
TEST_F(Comb, DrawnBeforeTheSceneAndAbsentWhenOff)
{
    build({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    const Ops off = draw();
    for (const surface_op& op : off)
        ASSERT_NE(op.op, SURF_PEN);

    EXPECT_TRUE(apply_command(ed, CMD_COMB));
    EXPECT_TRUE(ed.comb);
    const Ops on = draw();
    const std::vector<comb_tooth> t = teeth();
    const std::size_t n = t.size();
    ASSERT_EQ(n, 201u);
    ASSERT_EQ(on.size(), 2 + 2 * n + n + off.size());
    EXPECT_EQ(on.front(), (surface_op{SURF_PEN, PEN_COMB, 0}));
    for (std::size_t i = 0; i < n; ++i) {
        const int x1 = int(t[i].x0 + t[i].dx);
        const int y1 = int(t[i].y0 + t[i].dy);
        EXPECT_EQ(on[1 + 2 * i], (surface_op{SURF_MOVE, int(t[i].x0), int(t[i].y0)})) << i;
        EXPECT_EQ(on[2 + 2 * i], (surface_op{SURF_LINE, x1, y1})) << i;
        EXPECT_EQ(on[1 + 2 * n + i], (surface_op{i == 0 ? SURF_MOVE : SURF_LINE, x1, y1})) << i;
    }
    EXPECT_EQ(on[1 + 3 * n], (surface_op{SURF_PEN, PEN_CURVE, 0}));
    EXPECT_EQ(Ops(on.begin() + long(2 + 3 * n), on.end()), off);
    EXPECT_DOUBLE_EQ(ed.comb_scale, scale);

    EXPECT_TRUE(apply_command(ed, CMD_COMB));
    EXPECT_FALSE(ed.comb);
    EXPECT_EQ(draw(), off);

    // A new editor starts without the comb.
    apply_command(ed, CMD_COMB);
    open_editor(ed);
    EXPECT_FALSE(ed.comb);
}

// Under a zoomed and shifted view the teeth start at their points' pixels
// and keep their length in pixels: the longest is still 80 px.
TEST_F(Comb, TeethKeepTheirPixelLengthUnderTheView)
{
    build({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    apply_command(ed, CMD_COMB);
    const std::vector<comb_tooth> t = teeth();
    const view_xf v{2.5, -40.0, 17.0};
    surface s;
    draw_traj(ed, v, s);
    ASSERT_EQ(s.ops.front(), (surface_op{SURF_PEN, PEN_COMB, 0}));
    double longest = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        int px = 0;
        int py = 0;
        ASSERT_TRUE(view_pixel(v, t[i].x0, t[i].y0, px, py));
        const surface_op& from = s.ops[1 + 2 * i];
        const surface_op& to = s.ops[2 + 2 * i];
        EXPECT_EQ(from, (surface_op{SURF_MOVE, px, py})) << i;
        const double drawn = std::hypot(to.x - from.x, to.y - from.y);
        EXPECT_NEAR(drawn, length(t[i]), 1.5) << i;
        longest = std::max(longest, drawn);
    }
    EXPECT_NEAR(longest, 80.0, 1.5);
}

// A sample where the speed is zero (an imposed start tangent of zero length)
// has no tooth, and the polyline of the tooth ends starts after it; a
// straight trajectory has no comb at all.
TEST_F(Comb, NoToothWithoutCurvatureAndNoCombWhenStraight)
{
    build({{100, 200}, {250, 120}, {400, 260}});
    ed.traj->head->row(1)[0] = 0.0;
    ed.traj->head->row(1)[1] = 0.0;
    set_start_code(ed, CMD_START_TANGENT);
    recalc_traj(ed);
    apply_command(ed, CMD_COMB);
    const std::vector<comb_tooth> t = teeth();
    EXPECT_FALSE(t[0].defined);
    EXPECT_TRUE(std::all_of(t.begin() + 1, t.end(), [](const comb_tooth& c) { return c.defined; }));
    const Ops on = draw();
    ASSERT_GT(on.size(), 2 * t.size());
    EXPECT_EQ(on[1], (surface_op{SURF_MOVE, int(t[1].x0), int(t[1].y0)}));
    const std::size_t envelope = 1 + 2 * (t.size() - 1);
    EXPECT_EQ(on[envelope], (surface_op{SURF_MOVE, int(t[1].x0 + t[1].dx), int(t[1].y0 + t[1].dy)}));
    EXPECT_EQ(on[envelope + 1], (surface_op{SURF_LINE, int(t[2].x0 + t[2].dx), int(t[2].y0 + t[2].dy)}));

    open_editor(ed);
    build({{100, 100}, {200, 100}, {300, 100}});
    apply_command(ed, CMD_COMB);
    const Ops straight = draw();
    EXPECT_EQ(ed.comb_scale, 0.0);
    for (const surface_op& op : straight)
        EXPECT_NE(op.op, SURF_PEN);
}

}  // namespace
