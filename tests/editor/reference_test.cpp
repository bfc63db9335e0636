#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "eval/eval.h"
#include "support/editor_compare.h"
#include "support/random_edits.h"

namespace {

using Ops = std::vector<surface_op>;

calc_settings c3_settings()
{
    calc_settings s;
    s.cont_type = CONT_C3;
    s.n_option = 6;
    return s;
}

struct Reference : EditorFixture {
    Ops draw()
    {
        surface s;
        draw_traj(ed, s);
        return s.ops;
    }

    void build_wave()
    {
        build({{40, 200}, {120, 80}, {220, 260}, {320, 90}, {420, 240}, {500, 120}});
    }
};

// The check of every accepted computation keeps the samples of its walk,
// and the drawing draws them: they are those of a fresh walk of the curve
// as it is now, for the trajectory and the reference, after an accepted
// edit, after refused ones, after a snapshot put back (as undo does, a node
// released) and after a change of continuity; and the drawing is the one a
// fresh walk gives.
TEST_F(Reference, TheDrawingDrawsTheSamplesOfTheLastCheck)
{
    const auto same_walk = [](const std::vector<curve_sample>& kept, trajlist* traj) {
        std::vector<curve_sample> fresh;
        collect_curve_samples(traj, fresh);
        ASSERT_EQ(kept.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_EQ(kept[i].i, fresh[i].i);
            ASSERT_EQ(kept[i].u, fresh[i].u) << i;
            ASSERT_EQ(kept[i].p[0], fresh[i].p[0]) << i;
            ASSERT_EQ(kept[i].p[1], fresh[i].p[1]) << i;
            ASSERT_EQ(kept[i].seg, fresh[i].seg) << i;
        }
    };
    const auto move = [](editor_state& e, int k, double x, double y) {
        e.cur = segtraj_at(e.traj, k);
        return move_point(e, x, y);
    };
    struct step {
        const char* name;
        std::function<void(editor_state&)> act;
    };
    const step steps[] = {
        {"accepted move", [&](editor_state& e) { EXPECT_EQ(move(e, 2, 230, 250), EDIT_OK); }},
        {"refused move onto a neighbour", [&](editor_state& e) { EXPECT_NE(move(e, 4, 500, 120), EDIT_OK); }},
        {"refused append after a longer list",
         [&](editor_state& e) {
             EXPECT_EQ(add_tail(e, 560, 60), EDIT_OK);
             EXPECT_NE(add_tail(e, 560, 60), EDIT_OK);
         }},
        {"snapshot put back after an accepted change",
         [&](editor_state& e) {
             editor_snapshot before;
             take_snapshot(e, before);
             EXPECT_EQ(add_tail(e, 600, 200), EDIT_OK);
             restore_snapshot(e, before);
         }},
        {"C3 smoothing", [&](editor_state& e) { EXPECT_EQ(select_continuity(e, CMD_C3_SMOOTH), COMMAND_REDRAW); }},
    };
    build_wave();
    ed.comb = true;
    calc_settings c2;
    set_reference(ed, c2);
    ASSERT_EQ(select_continuity(ed, CMD_C3), COMMAND_REDRAW);
    for (const step& st : steps) {
        SCOPED_TRACE(st.name);
        st.act(ed);
        ASSERT_TRUE(ed.reference_ok);
        const Ops drawn = draw();
        if (ed.samples_walked)
            same_walk(ed.samples, ed.traj);
        same_walk(ed.reference_samples, ed.reference);
        ed.samples_walked = false;
        EXPECT_EQ(draw(), drawn);
        same_walk(ed.samples, ed.traj);
    }
}

// With the reference off the drawing is record for record the one of an
// editor that never compared; on, the reference comes first and what
// follows is that same drawing.
TEST_F(Reference, OffDrawsAsBeforeAndOnDrawsItFirst)
{
    build_wave();
    for (bool comb : {false, true}) {
        SCOPED_TRACE(comb ? "comb" : "no comb");
        ed.comb = comb;
        const Ops never = draw();
        set_reference(ed, c3_settings());
        ASSERT_TRUE(ed.reference_ok);
        const Ops on = draw();
        const curve_distance d = ed.reference_distance;
        clear_reference(ed);
        EXPECT_EQ(draw(), never);

        ASSERT_FALSE(on.empty());
        EXPECT_EQ(on.front(), (surface_op{SURF_PEN, comb ? PEN_REFERENCE_COMB : PEN_REFERENCE, 0}));
        const auto back = std::find(on.begin(), on.end(), surface_op{SURF_PEN, PEN_CURVE, 0});
        ASSERT_NE(back, on.end());
        const Ops rest(back + 1, on.end());
        if (!comb) {
            EXPECT_EQ(rest, never);
        } else {
            // Both combs on one scale: the reference's curvature is larger,
            // so only the trajectory's teeth may be shorter.
            EXPECT_EQ(rest.size(), never.size());
        }
        // The reference's curve: one move, one line per sample, then the
        // segment of the largest distance between its two ends.
        const auto ref_pen = std::find(on.begin(), on.end(), surface_op{SURF_PEN, PEN_REFERENCE, 0});
        ASSERT_NE(ref_pen, on.end());
        const std::size_t samples = static_cast<std::size_t>(count_curve_samples(ed.traj)) + 1;
        ASSERT_EQ(static_cast<std::size_t>(back - ref_pen - 1), samples + 2);
        const surface_op a = *(back - 2);
        const surface_op b = *(back - 1);
        EXPECT_EQ(a.op, SURF_MOVE);
        EXPECT_EQ(b.op, SURF_LINE);
        int ax = 0, ay = 0, bx = 0, by = 0;
        ASSERT_TRUE(view_pixel(ed.view, d.at_a.p[0], d.at_a.p[1], ax, ay));
        ASSERT_TRUE(view_pixel(ed.view, d.at_b.p[0], d.at_b.p[1], bx, by));
        EXPECT_EQ(a, (surface_op{SURF_MOVE, ax, ay}));
        EXPECT_EQ(b, (surface_op{SURF_LINE, bx, by}));
    }
}

TEST_F(Reference, TheSettingsInForceGiveTheTrajectoryItself)
{
    build_wave();
    set_reference(ed, ed.settings);
    ASSERT_TRUE(ed.reference_ok);
    EXPECT_EQ(editor_difference(copy_traj(ed.traj), copy_traj(ed.reference)), "");
    EXPECT_LT(ed.reference_distance.distance, 1e-9);
    set_reference(ed, c3_settings());
    EXPECT_GT(ed.reference_distance.distance, 1.0);
}

// Every snapshot taken in a random session, restored later, gives back the
// reference it had: on or off, its settings and its trajectory.
TEST_F(Reference, UndoGivesBackTheReferenceOfEveryStep)
{
    struct kept {
        editor_snapshot snap;
        bool on;
        bool ok;
        editor_copy ref;
        double distance;
    };
    std::vector<kept> steps;
    edit_rng rng{2612};
    for (int step = 0; step < 400; ++step) {
        const int what = rng.below(20);
        if (what == 0) {
            calc_settings s = c3_settings();
            s.cont_type = CONT_C2 + rng.below(4);
            set_reference(ed, s);
        } else if (what == 1) {
            clear_reference(ed);
        } else if (what == 2 && !steps.empty()) {
            const kept& k = steps[static_cast<std::size_t>(rng.below(static_cast<int>(steps.size())))];
            restore_snapshot(ed, k.snap);
            SCOPED_TRACE("restored at step " + std::to_string(step));
            ASSERT_EQ(ed.reference_on, k.on);
            ASSERT_EQ(ed.reference_ok, k.ok);
            if (k.ok) {
                ASSERT_EQ(editor_difference(copy_traj(ed.reference), k.ref), "");
                ASSERT_TRUE(same_bits(ed.reference_distance.distance, k.distance));
            }
        } else {
            random_edit(ed, rng);
        }
        kept k{{}, ed.reference_on, ed.reference_ok, {}, ed.reference_distance.distance};
        take_snapshot(ed, k.snap);
        if (ed.reference_ok)
            k.ref = copy_traj(ed.reference);
        steps.push_back(std::move(k));
    }
}

// A drag computes the reference at every step but measures its distance
// once, at the release: the distance is then that of the final curves.
TEST_F(Reference, DragDefersTheDistanceToTheRelease)
{
    build_wave();
    set_reference(ed, c3_settings());
    const double x = node(2)->pt[0], y = node(2)->pt[1];
    press_left(ed, x, y, false, false, false);
    ASSERT_EQ(ed.pending, PEND_POINT);
    ASSERT_EQ(pointer_move(ed, x + 30, y - 40).kind, GESTURE_REDRAW);
    EXPECT_TRUE(ed.reference_ok);
    EXPECT_TRUE(ed.reference_due);
    EXPECT_FALSE(ed.reference_distance.defined);
    EXPECT_EQ(reference_summary(ed, gens_trajlist(ed.traj)).rfind("écart max … px · longueurs ", 0), 0u);
    // No segment of the distance: the reference's pen draws its curve only.
    const Ops during = draw();
    const auto ref_pen = std::find(during.begin(), during.end(), surface_op{SURF_PEN, PEN_REFERENCE, 0});
    const auto back = std::find(during.begin(), during.end(), surface_op{SURF_PEN, PEN_CURVE, 0});
    ASSERT_TRUE(ref_pen != during.end() && back != during.end());
    EXPECT_EQ(static_cast<std::size_t>(back - ref_pen - 1), static_cast<std::size_t>(count_curve_samples(ed.traj)) + 1);

    button_release(ed);
    EXPECT_FALSE(ed.reference_due);
    ASSERT_TRUE(ed.reference_distance.defined);
    curve_distance_work work;
    EXPECT_TRUE(same_bits(ed.reference_distance.distance, hausdorff_trajlist(ed.traj, ed.reference, work).distance));
}

TEST_F(Reference, StatusLineText)
{
    build({{10, 0}, {40, 40}});
    EXPECT_EQ(reference_summary(ed, gens_trajlist(ed.traj)), "");
    set_reference(ed, c3_settings());
    EXPECT_EQ(reference_summary(ed, gens_trajlist(ed.traj)), "écart max 0.0 px · longueurs 50.0 / 50.0");
    build({{140, 40}, {170, 90}});
    ed.view.scale = 2.0;
    const std::string text = reference_summary(ed, gens_trajlist(ed.traj));
    char expected[160];
    std::snprintf(expected, sizeof expected, "écart max %.1f px · longueurs %.1f / %.1f",
                  2.0 * ed.reference_distance.distance, ed.traj->slen, ed.reference->slen);
    EXPECT_EQ(text, expected);
    EXPECT_GT(ed.reference_distance.distance, 0.5);
}

}  // namespace
