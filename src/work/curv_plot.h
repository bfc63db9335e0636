#pragma once

// What the curvature analysis window shows, apart from the window itself:
// the plotted samples, the two plots in the client area (on work/plot_view.h),
// the cursor's values and the texts.

#include <string>
#include <vector>

#include "eval/eval.h"
#include "model/trajlist.h"
#include "work/plot_view.h"

// The curvature the window plots: equal arc-length samples, the joints and
// their arc lengths, the plotted sequence (the samples with both sides of
// every joint in place, so that a jump is a vertical step) and the largest
// relative jumps; values is the storage the value ranges reorder.
struct curv_view {
    double slen = 0.0;
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    std::vector<double> joint_s;
    std::vector<curv_sample> points;
    curv_jump jump;
    std::vector<double> values;
};

// The units of the axes: document units for the arc length.
inline constexpr const char* CURV_S_UNIT = "s (u)";
inline constexpr const char* CURV_KAPPA_UNIT = "1/u";
inline constexpr const char* CURV_DKAPPA_UNIT = "1/u²";

void merge_curv_plot(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints,
                     std::vector<curv_sample>& out);
// Builds the arc-length table of traj and the view at
// resolution + 1 samples; an empty view with fewer than 2 nodes.
void fill_curv_view(trajlist* traj, int resolution, curv_view& v);
// The two plots, kappa above dkappa/ds, in a client area of width x height:
// each its title line above it and the line of its arc-length labels below,
// the value labels at its left; below both the line of jumps and the line
// of the cursor. The arc length shown is span (fitted to 0..slen, the whole
// by default), the values each plot's robust range with zero over that
// span; the extremes are the whole curve's. With a reference (its view
// filled as v's) the span reaches the longer of both, and the ranges hold
// the reference's values too.
void layout_curv_plots(int width, int height, curv_view& v, const curv_view* ref, plot_span& span,
                       plot_view& kappa, plot_view& dkappa);
void layout_curv_plots(int width, int height, curv_view& v, plot_span& span, plot_view& kappa, plot_view& dkappa);
void layout_curv_plots(int width, int height, curv_view& v, plot_view& kappa, plot_view& dkappa);
// The tops of the line of jumps and of the line of the cursor below it.
int curv_summary_line(const plot_view& dkappa);
int curv_cursor_line(const plot_view& dkappa);
// Client coordinates of arc length s and of value v: x grows with s, y
// decreases as v grows; both stay inside the box.
int plot_x(const plot_view& f, double s);
int plot_y(const plot_view& f, double v);

// The trajectory at an arc length: the point and its curvature.
struct curv_cursor {
    bool on = false;
    double s = 0.0;
    double x = 0.0;
    double y = 0.0;
    curv_value c;
};

// The cursor at arc length s, kept within 0..slen, of a trajectory of 2
// nodes or more whose arc-length table is current (fill_curv_view); off
// otherwise. At a joint the values are those of the segment ending there.
void curv_cursor_at(trajlist* traj, double s, curv_cursor& out);

// "0.0123": three significant digits, a decimal point whatever the locale.
std::string curv_value_text(double v);
// "κ max = 0.0123   κ min = -0.004"
std::string curv_extremes_text(const char* name, const plot_view& f);
// "saut κ max 2.1e-12 · saut dκ/ds max 3.4e-02"
std::string curv_jump_text(const curv_jump& j);
// The summary line while comparing, the curve's value first, then the
// reference's: "|κ| max 0.0123 / 0.0131 · saut κ max 2.1e-12 / 3.0e-01 ·
// saut dκ/ds max 3.4e-02 / 1.2e+00" (|κ| max the largest magnitude of the
// samples).
std::string curv_compare_text(const curv_view& v, const curv_view& ref);
// "s = 123 u · κ = 0.0123 1/u · dκ/ds = -4.5e-05 1/u²", or
// The summary line while comparing, the curve's value first, then the
// reference's: "|κ| max 0.0123 / 0.0131 · saut κ max 2.1e-12 / 3.0e-01 ·
// saut dκ/ds max 3.4e-02 / 1.2e+00" (|κ| max the largest magnitude of the
// samples).
std::string curv_compare_text(const curv_view& v, const curv_view& ref);
// "s = 123 u · courbure non définie".
std::string curv_cursor_text(const curv_cursor& c);
