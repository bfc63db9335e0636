// Plans against closed forms: straight lines under feed and acceleration
// (trapezoid or triangle) and under jerk (the seven-phase S-curve), an arc
// where the acceleration binds, the stops at corners and at a curvature
// jump, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "motion_fixture.h"

namespace {

// Time of a straight move of length L from rest to rest under speed F and
// acceleration A: trapezoid when L >= F^2 / A, else triangle.
double trapezoid_time(double L, double F, double A)
{
    return L >= F * F / A ? L / F + F / A : 2.0 * std::sqrt(L / A);
}

// Distance to reach speed v from rest, and back, under A and J (each half
// an S: jerk +J, acceleration A held when v > A^2 / J, jerk -J), and the
// time of that half.
double s_half_distance(double v, double A, double J)
{
    return v >= A * A / J ? 0.5 * v * (v / A + A / J) : v * std::sqrt(v / J);
}
double s_half_time(double v, double A, double J)
{
    return v >= A * A / J ? v / A + A / J : 2.0 * std::sqrt(v / J);
}

// The seven-phase time over L: cruise at F when both halves fit, else the
// peak speed at which they just fit.
double s_curve_time(double L, double F, double A, double J)
{
    if (2.0 * s_half_distance(F, A, J) <= L)
        return 2.0 * s_half_time(F, A, J) + (L - 2.0 * s_half_distance(F, A, J)) / F;
    double v = std::cbrt(J * L * L / 4.0);
    if (v >= A * A / J)
        v = 0.5 * (-A * A / J + std::sqrt(A * A * A * A / (J * J) + 4.0 * A * L));
    return 2.0 * s_half_time(v, A, J);
}

struct line_case {
    const char* name;
    double L;      // length
    double angle;  // degrees from the x axis
    double F, V, A, J;
    double tol;  // relative
};

// Per-axis limits V, A, J on a line at angle theta give the path limits
// V / max|cos|, |sin| and so on, with the feed on top.
double path_limit(double axis_limit, double angle_deg)
{
    const double th = angle_deg * std::numbers::pi / 180.0;
    return axis_limit / std::max(std::fabs(std::cos(th)), std::fabs(std::sin(th)));
}

motion_doc line_doc(double L, double angle_deg)
{
    const double th = angle_deg * std::numbers::pi / 180.0;
    return motion_doc({{0.0, 0.0, SEG_LINE}, {L * std::cos(th), L * std::sin(th), SEG_LINE}});
}

// Without jerk limits the trapezoid or triangle, with them the seven-phase
// S-curve, along an axis and at an angle with per-axis limits. The plan aims
// MOTION_PLAN_MARGIN below the limits; where a switch of phase falls between
// two stations the plan switches at a station: within 0.2 % (the trapezoid
// along x switches at stations). Under jerk the acceleration is linear in s
// between stations: within 0.5 %.
TEST(PlanMotion, StraightLinesAgainstClosedForms)
{
    for (const line_case& c : {line_case{"trapeze x", 400.0, 0.0, 100.0, 1e9, 500.0, 0, 1e-3},
                               line_case{"triangle x", 12.0, 0.0, 100.0, 1e9, 500.0, 0, 2e-3},
                               line_case{"trapeze 45", 400.0, 45.0, 1e9, 60.0, 300.0, 0, 2e-3},
                               line_case{"triangle 45", 30.0, 45.0, 1e9, 60.0, 300.0, 0, 2e-3},
                               line_case{"feed binds 45", 400.0, 45.0, 70.0, 60.0, 300.0, 0, 2e-3},
                               line_case{"S cruise x", 600.0, 0.0, 100.0, 1e9, 500.0, 5000.0, 5e-3},
                               line_case{"S no cruise x", 40.0, 0.0, 100.0, 1e9, 500.0, 5000.0, 5e-3},
                               line_case{"S acceleration not reached", 200.0, 0.0, 100.0, 1e9, 2000.0, 5000.0, 5e-3},
                               line_case{"S cruise 45", 600.0, 45.0, 1e9, 60.0, 300.0, 3000.0, 5e-3},
                               line_case{"S no cruise 30", 60.0, 30.0, 1e9, 60.0, 300.0, 3000.0, 5e-3}}) {
        motion_doc d = line_doc(c.L, c.angle);
        motion_result r;
        const motion_report rep = plan_motion(d.traj, limits(c.F, c.V, c.A, c.J), false, r);
        ASSERT_EQ(rep.status, MOTION_OK) << c.name;
        const double F = std::min(c.F, path_limit(c.V, c.angle));
        const double A = path_limit(c.A, c.angle);
        const double T = c.J > 0.0 ? s_curve_time(c.L, F, A, path_limit(c.J, c.angle)) : trapezoid_time(c.L, F, A);
        EXPECT_GE(r.time, T) << c.name;
        EXPECT_NEAR(r.time, T, c.tol * T) << c.name;
        EXPECT_TRUE(r.stops.empty()) << c.name;
    }
}

// The arc through three points of a circle of radius R.
motion_doc arc_doc(double R, double a0, double a1, double a2)
{
    auto on = [R](double deg, int type) {
        const double th = deg * std::numbers::pi / 180.0;
        return doc_point{R * std::cos(th), R * std::sin(th), type};
    };
    return motion_doc({on(a0, SEG_CIRCLE), on(a1, SEG_CIRCLE), on(a2, SEG_POLY)});
}

// On an arc of radius R the normal acceleration v^2 / R is bound by A where
// the normal is along an axis: the top of the arc goes at sqrt(A R).
TEST(PlanMotion, ArcWhereTheAccelerationBinds)
{
    const double R = 150.0, A = 400.0;
    motion_doc d = arc_doc(R, -10.0, 90.0, 190.0);
    for (double J : {0.0, 20000.0}) {
        motion_result r;
        ASSERT_EQ(plan_motion(d.traj, limits(1e4, 1e4, A, J), false, r).status, MOTION_OK);
        const double top = 0.5 * d.traj->slen;
        double at_top = 0.0, fastest = 0.0;
        for (const motion_station& s : r.stations) {
            if (std::fabs(s.s - top) < 1e-9 * top)
                at_top = s.speed;
            fastest = std::max(fastest, s.speed);
        }
        EXPECT_NEAR(at_top, std::sqrt(A * R), 2e-3 * std::sqrt(A * R)) << J;
        // Away from the axes the normal splits over both: faster, but never
        // beyond sqrt(sqrt(2) A R), the bound where it is at 45 degrees.
        EXPECT_GT(fastest, at_top);
        EXPECT_LE(fastest, std::sqrt(std::sqrt(2.0) * A * R) * (1 + 1e-9));
    }
}

// Two lines at an angle stop where they meet, with and without jerk limits.
TEST(PlanMotion, CornerStops)
{
    motion_doc d({{0, 0, SEG_LINE}, {100, 0, SEG_LINE}, {100, 80, SEG_LINE}});
    for (double J : {0.0, 5000.0}) {
        motion_result r;
        ASSERT_EQ(plan_motion(d.traj, limits(100, 1e9, 500, J), false, r).status, MOTION_OK);
        ASSERT_EQ(r.stops.size(), 1u) << J;
        EXPECT_NEAR(r.stops[0], 100.0, 1e-9);
        // Each leg alone from rest to rest.
        const double T = J > 0.0 ? s_curve_time(100, 100, 500, J) + s_curve_time(80, 100, 500, J)
                                 : trapezoid_time(100, 100, 500) + trapezoid_time(80, 100, 500);
        EXPECT_NEAR(r.time, T, 5e-3 * T) << J;
        for (const motion_station& s : r.stations) {
            if (s.s == 100.0) {
                EXPECT_EQ(s.speed, 0.0);
            }
        }
    }
}

// A line tangent to an arc: the tangent is continuous and the curvature
// jumps from 0 to 1/R, which makes the acceleration jump unless the feed
// stops, so it stops under jerk limits only.
TEST(PlanMotion, LineArcJoinStopsUnderJerkOnly)
{
    const double R = 100.0;
    const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
    motion_doc d({{-120, 0, SEG_LINE}, {0, 0, SEG_CIRCLE}, {R * s, R - R * c, SEG_CIRCLE}, {R, R, SEG_POLY}});
    motion_result r;
    ASSERT_EQ(plan_motion(d.traj, limits(100, 1e9, 500), false, r).status, MOTION_OK);
    EXPECT_TRUE(r.stops.empty());
    motion_result rj;
    ASSERT_EQ(plan_motion(d.traj, limits(100, 1e9, 500, 5000), false, rj).status, MOTION_OK);
    ASSERT_EQ(rj.stops.size(), 1u);
    EXPECT_NEAR(rj.stops[0], 120.0, 1e-9);
}

TEST(PlanMotion, FailuresAreStatuses)
{
    motion_doc line = line_doc(100.0, 0.0);
    const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL};
    struct field_case {
        const char* name;
        double motion_limits::*member;
        double (motion_limits::*pair)[2];
        int axis;
    };
    for (const field_case& f :
         {field_case{"feed", &motion_limits::feed, nullptr, 0}, field_case{"vmax[1]", nullptr, &motion_limits::vmax, 1},
          field_case{"amax[0]", nullptr, &motion_limits::amax, 0},
          field_case{"jmax[1]", nullptr, &motion_limits::jmax, 1},
          field_case{"scale", &motion_limits::scale, nullptr, 0},
          field_case{"period", &motion_limits::period, nullptr, 0}}) {
        for (double v : bad) {
            motion_limits lim = limits(100, 100, 500, 5000);
            if (f.member != nullptr)
                lim.*f.member = v;
            else
                (lim.*f.pair)[f.axis] = v;
            motion_result r;
            r.time = 1.0;
            const motion_report rep = plan_motion(line.traj, lim, true, r);
            EXPECT_EQ(rep.status, MOTION_BAD_LIMITS) << f.name << " " << v;
            EXPECT_STREQ(rep.field, f.name) << v;
            EXPECT_NE(rep.message, nullptr);
            EXPECT_EQ(r.time, 0.0);
            EXPECT_TRUE(r.stations.empty());
        }
    }
    // Without jerk limits the jerk fields are not read.
    motion_limits lim = limits(100, 100, 500);
    lim.jmax[0] = -1.0;
    motion_result r;
    EXPECT_EQ(plan_motion(line.traj, lim, false, r).status, MOTION_OK);

    motion_doc one({{5, 5}});
    EXPECT_EQ(plan_motion(one.traj, limits(100, 100, 500), true, r).status, MOTION_NO_TRAJECTORY);
    EXPECT_NE(plan_motion(one.traj, limits(100, 100, 500), true, r).message, nullptr);

    // A node never computed cannot be evaluated.
    motion_doc raw({{0, 0}, {50, 0}, {80, 30}});
    raw.traj->head->next->type = SEG_POLY;
    EXPECT_EQ(plan_motion(raw.traj, limits(100, 100, 500), true, r).status, MOTION_BAD_TRAJECTORY);

    // A period far too short for the motion.
    lim = limits(1, 1, 1);
    lim.period = 1e-9;
    EXPECT_EQ(plan_motion(line.traj, lim, true, r).status, MOTION_TOO_MANY_SAMPLES);
    EXPECT_EQ(plan_motion(line.traj, lim, false, r).status, MOTION_OK);
}

}  // namespace

namespace {

// A cusp: M(u) = ((u - 1)^3 + 1, (u - 1)^2 - 1), whose speed vanishes at
// u = 1, where the tangent turns back between two stations. The plan finds
// it cannot pass (or, under jerk limits, the solver gives up on the
// curvature that grows without bound there): a status and a message.
// One cubic segment whose speed vanishes inside it.
trajlist_ptr segment_with_a_point_of_zero_speed()
{
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    const double p0[2] = {0.0, 0.0}, p1[2] = {2.0, 0.0};
    segtraj* a = append_segtraj(p0, traj);
    append_segtraj(p1, traj);
    a->type = 3;
    a->len = 2.0;
    const double rows[4][2] = {{0.0, 0.0}, {3.0, -2.0}, {-3.0, 1.0}, {1.0, 0.0}};
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 2; ++j)
            a->row(r)[j] = rows[r][j];
    gens_trajlist(traj);
    return owner;
}

TEST(PlanMotion, PointOfZeroSpeedGivesAStatus)
{
    trajlist_ptr owner = segment_with_a_point_of_zero_speed();
    trajlist* traj = owner.get();
    for (double J : {0.0, 5000.0}) {
        motion_result r;
        const motion_report rep = plan_motion(traj, limits(100, 100, 500, J), true, r);
        EXPECT_TRUE(rep.status == MOTION_OK || rep.status == MOTION_NOT_PLANNABLE ||
                    (J > 0.0 && rep.status == MOTION_SOLVER_FAILED))
            << rep.status;
        if (rep.status != MOTION_OK) {
            EXPECT_NE(rep.message, nullptr);
            continue;
        }
        EXPECT_TRUE(std::isfinite(r.time)) << J;
        for (const motion_sample& s : r.samples)
            for (double v : {s.pos[0], s.pos[1], s.vel[0], s.vel[1], s.acc[0], s.acc[1], s.jerk[0], s.jerk[1]})
                ASSERT_TRUE(std::isfinite(v)) << J << " at " << s.t;
    }
}

// Without jerk limits, the plan without samples takes its station times by
// its own loop: the same status, time and stations as the plan with
// samples, bit for bit, on computed documents and where the speed
// vanishes.
TEST(PlanMotion, SameStationsWithAndWithoutSamples)
{
    std::vector<trajlist_ptr> owners;
    std::vector<trajlist*> trajs;
    std::vector<motion_doc> docs;
    docs.emplace_back(wandering_points(10, 7), CONT_C2);
    docs.emplace_back(wandering_points(10, 8), CONT_C3);
    for (motion_doc& d : docs)
        trajs.push_back(d.traj);
    owners.push_back(segment_with_a_point_of_zero_speed());
    trajs.push_back(owners.back().get());
    for (std::size_t d = 0; d < trajs.size(); ++d) {
        const motion_limits lim = limits(120.0, 90.0, 600.0);
        motion_result with, without;
        const motion_status s_with = plan_motion(trajs[d], lim, true, with).status;
        const motion_status s_without = plan_motion(trajs[d], lim, false, without).status;
        ASSERT_EQ(s_with, s_without) << d;
        EXPECT_EQ(with.time, without.time) << d;
        ASSERT_EQ(with.stations.size(), without.stations.size()) << d;
        for (std::size_t k = 0; k < with.stations.size(); ++k) {
            const motion_station& a = with.stations[k];
            const motion_station& b = without.stations[k];
            ASSERT_TRUE(a.s == b.s && a.t == b.t && a.speed == b.speed && a.accel == b.accel)
                << d << " station " << k << ": " << a.t << " " << b.t << ", " << a.speed << " " << b.speed << ", "
                << a.accel << " " << b.accel;
        }
        EXPECT_TRUE(without.samples.empty());
    }
}

}  // namespace
