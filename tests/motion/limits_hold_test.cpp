// Every limit holds at every timed sample of computed documents, and the
// plan without jerk is within 0.5 % of the plan on ten times more stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "motion/time_law.h"
#include "motion/va_plan.h"
#include "motion_fixture.h"

namespace {

struct worst {
    double speed = 0, vel = 0, acc = 0, jerk = 0;
};

// Largest ratio of each quantity to its limit over the samples.
worst sample_ratios(const motion_result& r, const motion_limits& lim)
{
    worst w;
    for (const motion_sample& s : r.samples) {
        w.speed = std::max(w.speed, std::hypot(s.vel[0], s.vel[1]) / lim.feed);
        for (int i = 0; i < 2; ++i) {
            w.vel = std::max(w.vel, std::fabs(s.vel[i]) / lim.vmax[i]);
            w.acc = std::max(w.acc, std::fabs(s.acc[i]) / lim.amax[i]);
            if (lim.jerk_limited)
                w.jerk = std::max(w.jerk, std::fabs(s.jerk[i]) / lim.jmax[i]);
        }
    }
    return w;
}

TEST(LimitsHold, AtEverySampleOfComputedDocuments)
{
    for (int cont : {CONT_C2, CONT_C3, CONT_C3_SMOOTH}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            motion_doc d(wandering_points(12, seed), cont);
            for (double J : {0.0, 4000.0}) {
                motion_limits lim = limits(120.0, 90.0, 600.0, J);
                lim.vmax[1] = 70.0;
                lim.amax[1] = 450.0;
                lim.jmax[1] = 0.8 * J;
                motion_result r;
                ASSERT_EQ(plan_motion(d.traj, lim, true, r).status, MOTION_OK) << cont << " " << seed << " " << J;
                const worst w = sample_ratios(r, lim);
                const std::string where = std::to_string(cont) + " seed " + std::to_string(seed) + " J " +
                                          std::to_string(J);
                EXPECT_LE(w.speed, 1.001) << where;
                EXPECT_LE(w.vel, 1.001) << where;
                EXPECT_LE(w.acc, 1.001) << where;
                EXPECT_LE(w.jerk, 1.001) << where;
                // The limits are reached somewhere: the plan is not merely slow.
                EXPECT_GT(std::max({w.speed, w.vel, w.acc}), 0.99) << where;
                // Samples at the period, from rest to rest at the end.
                ASSERT_GE(r.samples.size(), 2u);
                EXPECT_NEAR(r.samples[1].t - r.samples[0].t, lim.period, 1e-15);
                EXPECT_EQ(r.samples.back().t, r.time);
                EXPECT_NEAR(std::hypot(r.samples.back().vel[0], r.samples.back().vel[1]), 0.0, 1e-9);
                EXPECT_NEAR(r.samples.back().pos[0], d.traj->tail->row(0)[0], 1e-3) << where;
                EXPECT_NEAR(r.samples.back().pos[1], d.traj->tail->row(0)[1], 1e-3) << where;
            }
        }
    }
}

// The time on stations ten times denser, from the same passes.
double dense_time(trajlist* traj, const motion_limits& lim)
{
    motion_stations st;
    EXPECT_EQ(make_stations(traj, lim, st, 10), MOTION_OK);
    va_plan va;
    plan_va(st.st, lim, va);
    std::vector<time_piece> pieces;
    EXPECT_EQ(make_time_law(st.st, va.x, va.u, false, pieces), MOTION_OK);
    return pieces.back().t0 + pieces.back().dt;
}

TEST(LimitsHold, TimeWithinHalfAPercentOfDenserStations)
{
    for (int cont : {CONT_C2, CONT_C3}) {
        for (unsigned seed : {4u, 5u, 6u}) {
            motion_doc d(wandering_points(15, seed), cont);
            const motion_limits lim = limits(150.0, 100.0, 500.0);
            motion_result r;
            ASSERT_EQ(plan_motion(d.traj, lim, false, r).status, MOTION_OK);
            const double dense = dense_time(d.traj, lim);
            EXPECT_NEAR(r.time, dense, 5e-3 * dense) << cont << " " << seed;
        }
    }
}

}  // namespace
