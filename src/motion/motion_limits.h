#pragma once

// The limits of the machine that follows a trajectory. Lengths of the
// trajectory are in document units; scale converts them to millimetres, and
// every limit is in millimetres and seconds.
struct motion_limits {
    double feed = 0.0;            // path speed |ds/dt|, mm/s
    double vmax[2] = {0.0, 0.0};  // per-axis speed |v_x|, |v_y|, mm/s
    double amax[2] = {0.0, 0.0};  // per-axis acceleration, mm/s^2
    double jmax[2] = {0.0, 0.0};  // per-axis jerk, mm/s^3, read only when jerk_limited
    bool jerk_limited = false;
    double scale = 1.0;     // millimetres per document unit
    double period = 0.001;  // seconds between two timed samples
};

// Name of the first field that is not a finite positive number, in the
// order feed, vmax, amax, jmax (when jerk is limited), scale, period, with
// the axis for the pairs ("vmax[1]"); null when every field is usable.
const char* bad_motion_limit(const motion_limits& lim);
