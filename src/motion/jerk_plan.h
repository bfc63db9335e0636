#pragma once

#include <vector>

#include "motion/motion_limits.h"
#include "motion/plan_motion.h"
#include "motion/stations.h"

// The feed under speed, acceleration and jerk limits, as a sequence of
// linear programs in (x_k, a_k) per station, x = (ds/dt)^2 and a the path
// acceleration, linear in s between stations (the quadratic pieces of
// motion/time_law.h; from-rest and to-rest pieces next to the rest stations,
// which tie a to x there and bound x by the jerk of the rest station).
//
// Per axis the jerk at an end e of an interval is sqrt(x_e) g_e with
// g_e = p'_i (a_{k+1} - a_k) / ds + 3 p''_i a_e + p'''_i x_e, linear; the
// bound |g_e| <= J_i / sqrt(x_e) is not convex, and each program replaces
// its right side by the tangent of J_i / sqrt(x) at the previous plan, which
// lies below it for every x (the function is convex). The jerk is bounded
// at both ends of each interval and at its quarters (on the geometry
// evaluated there), speed and acceleration at the stations and the quarters: every program's
// solution meets the true constraint, and the previous plan is feasible for
// the next program, so the time does not grow. Each program is solved by
// motion/banded_lp.h. The first tangent is taken
// at the plan without jerk limits. The sequence stops when the time gains
// less than MOTION_JERK_GAIN (relative) or after MOTION_JERK_ROUNDS
// programs.
constexpr double MOTION_JERK_GAIN = 2e-4;
constexpr int MOTION_JERK_ROUNDS = 30;

struct jerk_plan {
    std::vector<double> x;  // per station
    std::vector<double> a;  // per station
};

// x_start: the plan without jerk limits on the same stations.
motion_status plan_jerk(const motion_stations& st, const motion_limits& lim, const std::vector<double>& x_start,
                        jerk_plan& out);
