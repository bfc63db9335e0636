#pragma once

#include <vector>

// One station of a plan: arc length s (mm), time t (s) at which the feed
// passes it, path speed ds/dt (mm/s) and path acceleration d2s/dt2 (mm/s^2).
// Without jerk limits the path acceleration is constant between stations
// and the value given is that of the interval starting at the station (the
// one ending there for the last station); with jerk limits it is continuous
// and the value is the station's own.
struct motion_station {
    double s = 0.0;
    double t = 0.0;
    double speed = 0.0;
    double accel = 0.0;
};

// One timed sample: time, then per axis (x, y) the position (mm), velocity
// (mm/s), acceleration (mm/s^2) and jerk (mm/s^3).
struct motion_sample {
    double t = 0.0;
    double pos[2] = {0.0, 0.0};
    double vel[2] = {0.0, 0.0};
    double acc[2] = {0.0, 0.0};
    double jerk[2] = {0.0, 0.0};
};

// The plan: the traversal time from rest to rest, the arc lengths of the
// interior places where the feed stops (each once, in order), every station
// in order of arc length (a joint gives two stations at the same s, the end
// of the earlier segment first), and the timed samples when they were asked
// for (empty otherwise).
struct motion_result {
    double time = 0.0;
    std::vector<double> stops;
    std::vector<motion_station> stations;
    std::vector<motion_sample> samples;
};
