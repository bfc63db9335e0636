#pragma once

#include <vector>

#include "motion/motion_limits.h"
#include "motion/stations.h"

// The time-optimal feed under speed and acceleration limits on the stations.
// With x = (ds/dt)^2 at the stations and u the path acceleration, constant
// on each interval (so x is linear in s there: x_{k+1} = x_k + 2 ds u_k),
// every constraint is linear in (x, u): x at most the speed bound of its
// station (path speed F and per-axis |p'_i| sqrt(x) <= V_i), and per axis
// |p'_i u + p''_i x| <= A_i at both ends of the interval and its quarters
// (the speed bound halfway too; see between_geom). A backward pass
// gives the largest x from which the end can still be reached at rest (a
// two-variable linear program per station, solved by elimination of u), a
// forward pass from rest takes the largest admissible u. Linear in the
// number of stations. x is 0 at the rest stations. Most intervals are
// settled without solving: one pair (x_k, x_{k+1}) shown to meet every row,
// first by bounds on p' and p'' over the interval, then row by row.
struct va_plan {
    std::vector<double> x;  // per station
    std::vector<double> u;  // per interval (stations - 1)
};

// The bound on x at a station from the speed limits alone (0 at rest).
double station_speed_bound(const motion_station_geom& g, const motion_limits& lim);

void plan_va(const std::vector<motion_station_geom>& st, const motion_limits& lim, va_plan& out);
