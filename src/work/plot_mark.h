#pragma once

// The place a pointer over a plot marks on the main window's curve.

#include "editor/surface.h"
#include "editor/view_xf.h"

// A point of the trajectory, in trajectory coordinates, while on.
struct curve_mark {
    bool on = false;
    double x = 0.0;
    double y = 0.0;
};

// Half the diagonal of the mark's diamond, in pixels whatever the zoom.
inline constexpr int CURVE_MARK_SIZE = 6;

// A diamond around the mark's pixel under the view, in the pen in force;
// nothing while the mark is off or when it has no pixel.
void draw_curve_mark(surface& s, const curve_mark& m, const view_xf& v);
