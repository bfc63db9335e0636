#pragma once

// The curve coloured by the speed of the feed ("Couleur selon la vitesse"):
// the path of the last finished plan drawn over the curve in a colour ramp
// of the path speed over the feed, the stops as small marks (their colours:
// work/pen_colour.h).

#include "editor/surface.h"
#include "editor/view_xf.h"
#include "work/motion_work.h"

// The ramp's pen of a path speed over the feed (clamped to 0..1).
int speed_pen(double ratio);
// Appends the coloured path and the stops' marks of a plan made without
// refusal (nothing otherwise), under the view, and ends on PEN_CURVE.
void draw_speed_colours(const motion_plan& plan, const view_xf& v, surface& s);
