#pragma once

// The renderer: the trajectory, its markers, handles and comb on a surface.

#include <vector>

#include "editor/comb.h"
#include "editor/editor_state.h"
#include "editor/surface.h"
#include "editor/view_xf.h"
#include "model/trajlist.h"

// Renderer. Non-finite or unrepresentable coordinates are never drawn:
// such a sample breaks the polyline, and a marker or handle that cannot be
// placed is left out. A zero tangent draws the handle line without arrow head.
// Every position drawn goes through the view (view_pixel); the precision
// radius and the handles scale with it, the crosses and arrow heads keep
// their size in pixels, as do the comb and the dots of the moved passage
// points, drawn under the tolerance types (whose hexagons are drawn around
// the circle of the radius, the smoothing types' inside it). With the comb on, the comb is
// drawn first in PEN_COMB, then PEN_CURVE is selected again for the scene;
// with it off no pen is selected. With a reference that could be computed,
// it is drawn before all of that (reference.h): its comb in
// PEN_REFERENCE_COMB when the comb is on, its curve and the segment of the
// largest distance in PEN_REFERENCE, then PEN_CURVE is selected.
void draw_traj(editor_state& ed, surface& s);  // with ed.view
void draw_traj(editor_state& ed, const view_xf& v, surface& s);
// Each tooth from its point's pixel under the view, then the polyline
// through the tooth ends, broken where a tooth is missing or cannot be drawn.
void draw_comb(surface& s, const std::vector<comb_tooth>& teeth, const view_xf& v);
void draw_cross(surface& s, int x, int y);
// A dot of 3 x 3 pixels centred on (x, y): a moved passage point.
void draw_dot(surface& s, int x, int y);
void draw_hexagon(surface& s, int x, int y, int r);
void draw_handle(surface& s, const segtraj* node);  // at 1:1
void draw_handle(surface& s, const segtraj* node, const view_xf& v);
