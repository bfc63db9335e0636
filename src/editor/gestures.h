#pragma once

#include "editor/editor.h"

// Outcome of a successful press: move the pointer onto the client pixel
// (trunc(px), trunc(py)) and redraw. A target the platform's 16-bit pointer
// coordinates cannot hold (signed or unsigned) only asks for the redraw.
gesture_outcome warp_to_pixel(double px, double py);
// The same for a trajectory position, mapped through the view.
gesture_outcome warp_outcome(const view_xf& v, double x, double y);
// Outcome of a refused press.
gesture_outcome fail_outcome();
