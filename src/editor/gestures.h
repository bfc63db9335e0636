#pragma once

#include "editor/editor.h"

// Outcome of a successful press: move the pointer onto (trunc(x), trunc(y))
// and redraw; a position that is no pixel only asks for the redraw.
gesture_outcome warp_outcome(double x, double y);
// Outcome of a refused press.
gesture_outcome fail_outcome();
