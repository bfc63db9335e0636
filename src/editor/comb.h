#pragma once

// The curvature comb: its teeth at the curve samples.

#include <vector>

#include "editor/curve_walk.h"

// A tooth of the curvature comb: from the curve point (x0, y0), in
// trajectory coordinates, to that point's pixel plus (dx, dy) pixels, along
// the normal to the outside of the bend, of length comb scale * |kappa|
// whatever the view. A sample without a defined curvature has no tooth.
struct comb_tooth {
    bool defined = false;
    double kappa = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double dx = 0.0;
    double dy = 0.0;
};

// Length in pixels of the comb's longest tooth.
constexpr double COMB_LONGEST = 80.0;

// The comb's teeth at the samples; returns the scale, COMB_LONGEST over the
// largest |kappa|, or 0 (and teeth of no length) when the curve is straight.
double calc_comb(const std::vector<curve_sample>& samples, std::vector<comb_tooth>& teeth);
