#pragma once

// What the curvature analysis window shows, apart from the window itself:
// the plotted samples, the frames of the two plots in the client area, the
// coordinates of a value and the texts.

#include <string>
#include <vector>

#include "eval/eval.h"
#include "model/trajlist.h"

// The curvature the window plots: equal arc-length samples, the joints, the
// plotted sequence (the samples with both sides of every joint in place, so
// that a jump is a vertical step) and the largest relative jumps.
struct curv_view {
    double slen = 0.0;
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    std::vector<curv_sample> points;
    curv_jump jump;
};

// One plot in client pixels: the box, the line of its label above it, the
// arc-length span and the value range shown (zero included), and the
// extreme values plotted.
struct plot_frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int label_y = 0;
    double smax = 0.0;
    double vmin = -1.0;
    double vmax = 1.0;
    double lo = 0.0;
    double hi = 0.0;
};

void merge_curv_plot(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints,
                     std::vector<curv_sample>& out);
// Builds the arc-length table of traj and the view at resolution + 1
// samples; an empty view with fewer than 2 nodes.
void fill_curv_view(trajlist* traj, int resolution, curv_view& v);
// The two plots, kappa above dkappa/ds, in a client area of width x height.
void layout_curv_plots(int width, int height, const curv_view& v, plot_frame& kappa, plot_frame& dkappa);
// Client coordinates of arc length s and of value v: x grows with s, y
// decreases as v grows; both stay inside the box.
int plot_x(const plot_frame& f, double s);
int plot_y(const plot_frame& f, double v);
// "0.0123": three significant digits, a decimal point whatever the locale.
std::string curv_value_text(double v);
// "κ max = 0.0123   κ min = -0.004"
std::string curv_extremes_text(const char* name, const plot_frame& f);
// "saut κ max 2.1e-12 · saut dκ/ds max 3.4e-02"
std::string curv_jump_text(const curv_jump& j);
