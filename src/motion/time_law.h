#pragma once

#include <vector>

#include "model/trajlist.h"
#include "motion/motion_result.h"
#include "motion/plan_motion.h"
#include "motion/stations.h"

// The time law s(t) of a plan, one piece per interval between stations
// (sigma = s - s0 the distance into the piece, tau = t - t0 the time):
// - linear (no jerk limits): x = (ds/dt)^2 = x0 + 2 a0 sigma, the path
//   acceleration a0 constant: s = s0 + v0 tau + a0 tau^2 / 2, dt = 2 ds /
//   (v0 + v1); the path jerk is 0 inside (it is an impulse at the stations);
// - quadratic (jerk limits): x = x0 + 2 a0 sigma + d sigma^2, the path
//   acceleration a0 + d sigma linear in s and its jerk d sqrt(x); the time
//   is the integral of 1 / sqrt(x), taken by Gauss-Legendre after the
//   change sigma = ds (1 - cos(pi theta)) / 2 that keeps it smooth where x
//   vanishes at an end, and inverted by safeguarded Newton steps;
// - from rest and to rest (jerk limits): a constant path jerk j from or to
//   rest, s = j tau^3 / 6 from the rest station, so x grows as sigma^(4/3)
//   and the far station has path acceleration +-2 x / (3 ds); dt = 3 ds /
//   sqrt(x) at the far station.
// A piece of no length (the two stations of a joint) takes no time.
enum time_piece_kind { PIECE_LINEAR, PIECE_QUADRATIC, PIECE_FROM_REST, PIECE_TO_REST };

struct time_piece {
    time_piece_kind kind = PIECE_LINEAR;
    double s0 = 0.0;  // mm
    double ds = 0.0;
    double t0 = 0.0;
    double dt = 0.0;
    double x0 = 0.0;  // squared speed at the start
    double a0 = 0.0;  // path acceleration at the start (linear, quadratic)
    double d = 0.0;   // quadratic: d(path acceleration)/ds; rest pieces: the path jerk
};

// Path state at a time: s (mm), ds/dt, d2s/dt2, d3s/dt3.
struct feed_state {
    double s = 0.0;
    double v = 0.0;
    double a = 0.0;
    double j = 0.0;
};

// Pieces of a plan in x (per station) and path acceleration: per interval u
// (linear pieces, a.size() == st.size() - 1) or per station (jerk, with
// from/to-rest pieces next to the rest stations). MOTION_NOT_PLANNABLE when
// a piece of non-zero length would take no finite time: both its ends at a
// speed below 1e-12 of the plan's fastest (so near a point of zero speed
// inside a segment, a cusp, which the plan does not stop at).
motion_status make_time_law(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                            const std::vector<double>& a, bool jerk, std::vector<time_piece>& out);

// The time at which the plan passes each station, from the same pieces as
// make_time_law without keeping them: t[k] the start of piece k, the last
// the traversal time. Same statuses.
motion_status station_times(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                            const std::vector<double>& a, bool jerk, std::vector<double>& t);

// The plan's stations without jerk limits from x and the path acceleration
// u per interval (the last station takes the last interval's): the times of
// station_times, with the same statuses, and the speeds sqrt(max(x, 0)),
// in one loop; MOTION_NO_TRAJECTORY for fewer than two stations.
motion_status linear_plan_stations(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                                   const std::vector<double>& u, std::vector<motion_station>& out);

// The state tau into a piece, 0 <= tau <= dt.
feed_state piece_state(const time_piece& p, double tau);

// Samples at t = m * period, m = 0 .. ceil(T / period), the last one at T
// (at rest at the end), from the pieces; positions and derivatives from
// traj at scale (the arc-length walk, so it moves its cursor). Per axis:
// velocity p' v, acceleration p' a + p'' v^2, jerk p' j + 3 p'' v a + p''' v^3.
// MOTION_TOO_MANY_SAMPLES beyond MOTION_MAX_SAMPLES.
motion_status timed_samples(trajlist* traj, double scale, double period, const std::vector<time_piece>& pieces,
                            std::vector<motion_sample>& out);
