#pragma once

#include "model/trajlist.h"
#include "motion/motion_limits.h"
#include "motion/motion_result.h"

// Outcome of a plan. Every failure leaves the result empty and gives a
// French message; none ends the process.
enum motion_status {
    MOTION_OK = 0,
    MOTION_BAD_LIMITS = 1,        // a limit is not a finite positive number (field names it)
    MOTION_NO_TRAJECTORY = 2,     // fewer than two points, or a trajectory of no length
    MOTION_BAD_TRAJECTORY = 3,    // a segment of a type that cannot be evaluated, or not finite
    MOTION_NOT_PLANNABLE = 4,     // the feed cannot get along: somewhere it can only stand still
    MOTION_SOLVER_FAILED = 5,     // a linear program under jerk limits did not converge
    MOTION_TOO_MANY_SAMPLES = 6,  // the timed samples would exceed MOTION_MAX_SAMPLES
    MOTION_NO_MEMORY = 7,         // work storage could not be had
};

struct motion_report {
    motion_status status = MOTION_OK;
    const char* message = nullptr;  // French, null when status is MOTION_OK
    const char* field = nullptr;    // the bad limit for MOTION_BAD_LIMITS
};

// The plan aims this far (relative) below the speed and acceleration
// limits, and MOTION_JERK_MARGIN below the jerk limits, so that they hold
// between stations too, where only the stations and a few points between
// them are checked.
constexpr double MOTION_PLAN_MARGIN = 3e-4;
constexpr double MOTION_JERK_MARGIN = 2e-3;

// Largest number of timed samples one plan gives.
constexpr long MOTION_MAX_SAMPLES = 20000000;

// The time-optimal feed along traj (planar, coordinates 0 and 1) under lim,
// on the stations described in motion/stations.h, from rest at s = 0 to
// rest at the end. Needs gens_trajlist after the last computation; moves the
// arc-length walk's cursor. Without jerk limits the plan is exact on its
// stations (x = (ds/dt)^2 piecewise linear in s, the path acceleration
// constant between stations, both passes of the reachable sets); with jerk
// limits it is the last of a sequence of linear programs, each feasible,
// around the previous plan (see motion/jerk_plan.h). With with_samples, the
// timed samples of motion/time_law.h are added at lim.period.
motion_report plan_motion(trajlist* traj, const motion_limits& lim, bool with_samples, motion_result& out);
