#pragma once

#include <vector>

#include "model/trajlist.h"
#include "motion/motion_limits.h"
#include "motion/plan_motion.h"

// The stations along arc length on which a motion is planned.
//
// Each segment of non-zero length is cut into n equal arc-length intervals,
// n the largest of MOTION_MIN_INTERVALS (so at least 10 stations strictly
// inside), its length over MOTION_STATION_STEP (no two stations of a segment
// further apart than that many document units), and its largest turning
// rate (estimated from the tangent at 13 equal parameter steps) times its
// length over MOTION_STATION_TURN; n is at most MOTION_MAX_INTERVALS. A
// joint gives two stations at the same s: the end of the earlier segment and
// the start of the later one. Next to a rest station (the ends, the stops)
// the feed rises from rest over a short distance, over which equal
// intervals would hold it back: without jerk limits the acceleration to the
// speed bound V at the acceleration bound A, r0 = V^2 / (2 A), ends between
// two stations; with them the path acceleration grows from 0 as the cube
// root of the distance, which the plan, linear in s between stations, only
// follows on short intervals, over r0 = A^3 / (6 J^2) (to A at the jerk
// bound J) or (J / 6) (V / J)^(3/2) (to half of V), whichever comes first.
// A, J, V are the tightest bounds along the tangent there. A zone of length
// P = min(2 r0, a third of the segment, 25 steps) is cut at P r^-j,
// j = 0 .. m, from the rest station (r = MOTION_REST_RATIO, m =
// MOTION_REST_LEVELS: the innermost cut at about P / 4, within the rise,
// where under jerk limits the piece from rest of motion/time_law.h is the
// exact constant-jerk start); beyond P the cuts grow apart by
// MOTION_REST_GROWTH until they are a step apart, and the rest of the
// segment is cut into equal intervals of at most a step.
constexpr int MOTION_MIN_INTERVALS = 11;
constexpr int MOTION_MAX_INTERVALS = 20000;
constexpr double MOTION_STATION_STEP = 5.0;
constexpr double MOTION_STATION_TURN = 0.08;  // radians
constexpr int MOTION_REST_LEVELS = 36;
constexpr double MOTION_REST_RATIO = 1.04;
constexpr double MOTION_REST_GROWTH = 1.25;
// Without jerk limits a station inside a polynomial segment may sit off its
// cut by up to MOTION_PLACE_TOL of the gap to the cut before (it is where a
// guess of the parameter lands, at its exact arc length; see
// motion/stations.cpp), so its segment's n counts with (1 + 2
// MOTION_PLACE_TOL) L: no two stations are further apart than
// MOTION_STATION_STEP all the same.
constexpr double MOTION_PLACE_TOL = 0.01;

// A joint is a stop when the angle between its one-sided tangents exceeds
// MOTION_TANGENT_TOL (radians), when either side has no tangent (a point of
// zero speed), and, under jerk limits, when its one-sided curvature vectors
// differ by more than MOTION_CURV_TOL times the largest of their two
// magnitudes and 1 / (the trajectory's length). Inside a segment a station
// without a tangent is a stop too.
constexpr double MOTION_TANGENT_TOL = 1e-6;
constexpr double MOTION_CURV_TOL = 1e-6;

// Geometry of one station in millimetres: arc length, and the derivatives
// by arc length of the path, p' (the unit tangent), p'' (1/mm) and p'''
// (1/mm^2). A rest station is one where the feed must stand still (the two
// ends, the stops); its derivatives are zero when the path has none there.
struct motion_station_geom {
    double s = 0.0;
    double d1[2] = {0.0, 0.0};
    double d2[2] = {0.0, 0.0};
    double d3[2] = {0.0, 0.0};
    bool rest = false;
};

// The geometry at the fraction f of the way between two stations of one
// segment, by cubic Hermite interpolation of p' (from p' and p'' at both
// ends) and of p'' (from p'' and p'''), p''' linear: the plans bound their
// speed and acceleration between stations too, where the plan can pass a
// bound that it meets at both ends.
motion_station_geom between_geom(const motion_station_geom& a, const motion_station_geom& b, double f);

struct motion_stations {
    std::vector<motion_station_geom> st;
    // Under jerk limits, the geometry at the quarters of each interval: 3 per
    // interval, 3 (st.size() - 1) in all (copies of the station for the two
    // stations of a joint).
    std::vector<motion_station_geom> inner;
    std::vector<double> stops;  // arc length (mm) of each interior stop, once
};

// The stations of traj under lim, at lim.scale millimetres per unit (MOTION_OK, or the
// status of a trajectory that cannot be planned on), each segment's interval
// count multiplied by refine (1 for a plan; more to check that a plan has
// converged). Needs gens_trajlist after the last computation; moves the
// arc-length walk's cursor.
motion_status make_stations(trajlist* traj, const motion_limits& lim, motion_stations& out, int refine = 1);
