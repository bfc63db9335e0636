#pragma once

// What the speed profile window shows, apart from the window itself: the
// four plots of a plan against time in the client area (on
// work/plot_view.h), the place of a time on the curve, the cursor's values
// and the texts.

#include <string>
#include <vector>

#include "model/trajlist.h"
#include "work/motion_work.h"
#include "work/plot_view.h"

// The plots, top to bottom: the path speed, then per axis the velocity, the
// acceleration and the jerk.
enum profile_plot_kind { PROFILE_SPEED = 0, PROFILE_VEL = 1, PROFILE_ACC = 2, PROFILE_JERK = 3 };
inline constexpr int PROFILE_PLOTS = 4;

inline constexpr const char* PROFILE_T_UNIT = "t (s)";
// The unit of a plot's values: "mm/s", "mm/s", "mm/s²", "mm/s³".
const char* profile_unit(int kind);
// The value of a sample a plot shows: the path speed, or axis i's velocity,
// acceleration or jerk.
double profile_value(const motion_sample& q, int kind, int axis);

// The plots as last laid out; values is the storage the ranges reorder.
struct profile_view {
    plot_view plot[PROFILE_PLOTS];
    std::vector<double> values;
};

// The time the plots span: the longer of the plan's and, while comparing,
// its reference's; 0 without a plan.
double profile_duration(const motion_plan& p);
// The four plots in a client area of width x height, each its title line
// above it and the line of its time labels below, the value labels at its
// left; below them the summary line and the two lines of the cursor. The
// time shown is span (fitted to the duration, the whole by default), the
// values each plot's robust range with zero over that span of the plan's
// samples and its reference's, the feed and the limits among them (shown
// when near the values, left out as outliers otherwise).
void layout_profile_plots(int width, int height, const motion_plan& p, plot_span& span, profile_view& v);
// The top of line i (from 0) of the texts below the plots.
int profile_text_line(const profile_view& v, int i);

// The arc length reached at time t (clamped to the plan), in document
// units: between two stations at the path acceleration of the earlier one,
// kept between their arc lengths. 0 for a plan without stations.
double plan_arc_at(const motion_result& m, double scale, double t);

// The plan at a time: the place on the curve and the values of the timed
// samples there (between two samples, on the line joining them).
struct profile_cursor {
    bool on = false;
    double t = 0.0;
    double s = 0.0;  // document units
    double x = 0.0;  // the point of the curve at s, trajectory coordinates
    double y = 0.0;
    double speed = 0.0;
    double vel[2] = {0.0, 0.0};
    double acc[2] = {0.0, 0.0};
    double jerk[2] = {0.0, 0.0};
};
// The cursor at time t, kept within the plan, with the point of traj at the
// arc length reached (kept within traj's length; traj's arc-length table
// current); off without a plan, without samples or without a trajectory of
// 2 nodes.
void profile_cursor_at(const motion_plan& p, trajlist* traj, double t, profile_cursor& out);

// "t = 1.23 s · s = 45.6 u · v = 120 mm/s"
std::string profile_cursor_text(const profile_cursor& c);
// "vx = 100 vy = -66.3 mm/s · ax = 1.2e+03 ay = 0 mm/s² · jx = … jy = … mm/s³"
std::string profile_axes_text(const profile_cursor& c);
// A plot's title, drawn right of its unit; the speed's gives the scale
// ("vitesse : avance, limites de vitesse, d'accélération, de jerk · 1 u =
// 0.1 mm"), the axes' velocity the colours (the reference's while compared).
std::string profile_title(int kind, const motion_limits& lim, bool compared);
