// The profile's data without its window: the arc length a plan reaches at a
// time, the summary line of a plan and of its reference, and the worker
// planning the reference in the same turn as the trajectory.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor.h"
#include "eval/eval.h"
#include "work/profile_plot.h"

namespace {

// Two stations apart in time, the second a joint's pair, then the end.
motion_result three_stations()
{
    motion_result m;
    m.time = 3.0;
    m.stations = {{0.0, 0.0, 0.0, 2.0}, {1.0, 1.0, 2.0, 0.0}, {3.0, 2.0, 2.0, -2.0}, {3.0, 2.0, 2.0, -2.0},
                  {4.0, 3.0, 0.0, 0.0}};
    return m;
}

TEST(ProfilePlot, ArcLengthAtATimeFollowsTheStations)
{
    const motion_result m = three_stations();
    struct row {
        double t;
        double scale;
        double s;  // document units
    };
    const row rows[] = {
        {-1.0, 1.0, 0.0},   // before the start: the start
        {0.0, 1.0, 0.0},    //
        {0.5, 1.0, 0.25},   // s = a t^2 / 2 from rest
        {0.5, 2.0, 0.125},  // at 2 mm per unit
        {1.0, 1.0, 1.0},    // on a station
        {1.5, 1.0, 2.0},    // at constant speed
        {2.5, 1.0, 3.75},   // braking after the joint's pair
        {3.0, 1.0, 4.0},    // the end
        {9.0, 1.0, 4.0},    // after it
        {NAN, 1.0, 0.0},    // no time: the start
    };
    for (const row& r : rows)
        EXPECT_DOUBLE_EQ(plan_arc_at(m, r.scale, r.t), r.s) << r.t << " at scale " << r.scale;
    // a path acceleration that would pass the next station stops at it
    motion_result fast = m;
    fast.stations[0].accel = 10.0;
    EXPECT_DOUBLE_EQ(plan_arc_at(fast, 1.0, 0.9), 1.0);
    EXPECT_EQ(plan_arc_at(motion_result{}, 1.0, 0.5), 0.0);
}

TEST(ProfilePlot, SummaryGivesBothPlansWhileComparing)
{
    motion_plan p;
    EXPECT_EQ(plan_summary(p), "Aucun mouvement : placer au moins deux points");
    p.made = true;
    p.report = {MOTION_NOT_PLANNABLE, "l'avance ne peut pas passer", nullptr};
    EXPECT_EQ(plan_summary(p), "Aucun mouvement : l'avance ne peut pas passer");
    p.report = motion_report{};
    p.limits = {100.0, {200.0, 200.0}, {500.0, 500.0}, {0.0, 0.0}, false, 1.0, 0.001};
    p.result.time = 12.3454;
    p.result.stops = {1.0, 2.0};
    p.result.samples = {motion_sample{0.0, {0.0, 0.0}, {100.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}};
    EXPECT_EQ(plan_summary(p), "durée 12.345 s · arrêts 2 · limite la plus contraignante : avance");
    p.reference.on = true;
    p.reference.result.time = 12.9096;
    p.reference.result.samples = {motion_sample{0.0, {0.0, 0.0}, {10.0, 0.0}, {500.0, 0.0}, {0.0, 0.0}}};
    EXPECT_EQ(plan_summary(p), "durée 12.345 s / 12.910 s · arrêts 2 / 0 · limite la plus contraignante : avance / "
                               "accélération x");
    p.reference.report = {MOTION_NOT_PLANNABLE, "l'avance ne peut pas passer", nullptr};
    EXPECT_EQ(plan_summary(p), "durée 12.345 s · arrêts 2 · limite la plus contraignante : avance · référence : "
                               "l'avance ne peut pas passer");
}

// The reference is planned with the trajectory, on the reference's curve;
// turning it on or off alone, or changing its settings, is a new plan.
TEST(ProfilePlot, TheWorkerPlansTheReferenceWithTheTrajectory)
{
    editor_state ed;
    open_editor(ed);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {30.0, 40.0}, {70.0, 10.0}, {90.0, 60.0}, {120.0, 20.0}})
        ASSERT_EQ(add_tail(ed, x, y), EDIT_OK);
    motion_worker w;
    motion_plan p;
    w.submit(ed);
    w.wait_idle();
    ASSERT_TRUE(w.take_plan(p));
    ASSERT_EQ(p.report.status, MOTION_OK);
    EXPECT_FALSE(p.reference.on);

    calc_settings other = ed.settings;
    other.cont_type = other.cont_type == CONT_C3 ? CONT_C2 : CONT_C3;
    set_reference(ed, other);
    ASSERT_TRUE(ed.reference_ok);
    w.submit(ed);
    w.wait_idle();
    ASSERT_TRUE(w.take_plan(p)) << "comparing alone is a new plan";
    ASSERT_TRUE(p.reference.on);
    ASSERT_EQ(p.reference.report.status, MOTION_OK);
    motion_result ref;
    motion_result main;
    gens_trajlist(ed.reference);
    gens_trajlist(ed.traj);
    ASSERT_EQ(plan_motion(ed.reference, ed.motion, false, ref).status, MOTION_OK);
    ASSERT_EQ(plan_motion(ed.traj, ed.motion, false, main).status, MOTION_OK);
    EXPECT_EQ(p.reference.result.time, ref.time);
    EXPECT_EQ(p.result.time, main.time) << "comparing does not change the trajectory's plan";
    EXPECT_NE(ref.time, main.time);
    EXPECT_EQ(p.reference.slen, ed.reference->slen);
    ASSERT_FALSE(p.reference.result.samples.empty());
    EXPECT_NEAR(p.reference.result.samples.back().t, ref.time, 1e-9);

    clear_reference(ed);
    w.submit(ed);
    w.wait_idle();
    ASSERT_TRUE(w.take_plan(p)) << "no longer comparing is a new plan";
    EXPECT_FALSE(p.reference.on);
    EXPECT_EQ(p.result.time, main.time);
    close_editor(ed);
}

}  // namespace
