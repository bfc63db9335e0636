#pragma once

// View operations: zoom, pan, fit and the "Affichage" commands.

#include "editor/editor_state.h"
#include "editor/view_xf.h"

// View operations. Zoom is bounded so that the view keeps every node
// (passage points, segment starts, handles) within VIEW_COORD_LIMIT pixels of
// the origin, well inside what the renderer draws, and its scale within
// VIEW_MIN_SCALE .. VIEW_MAX_SCALE, and its offset below VIEW_MAX_OFFSET
// (where pixels are still resolved exactly); a change past those bounds is refused
// and leaves the view as it was (VIEW_KEPT).
constexpr double VIEW_ZOOM_STEP = 1.25;  // factor of one wheel notch or menu step
constexpr double VIEW_MIN_SCALE = 1e-6;
constexpr double VIEW_MAX_SCALE = 1e6;
constexpr double VIEW_COORD_LIMIT = 1e8;
constexpr double VIEW_MAX_OFFSET = 1e12;
constexpr double VIEW_FIT_MARGIN = 0.05;  // of the client size, on every side

// Outcome of a view operation.
enum view_outcome {
    VIEW_KEPT = 0,  // the view is as it was: the change was refused or had nothing to do
    VIEW_SET = 1,   // the view was set: redraw
};

// Whether a view keeps the scene within the bounds above.
bool view_allowed(const editor_state& ed, const view_xf& v);

// Multiplies the scale by factor around the client point (sx, sy): the
// trajectory point under it stays under it.
view_outcome zoom_view(editor_state& ed, double sx, double sy, double factor);
// Zoom by wheel notches (fractions allowed): VIEW_ZOOM_STEP per notch away
// from the user (positive), its inverse towards.
view_outcome wheel_view(editor_state& ed, double sx, double sy, double notches);
// Shifts the view by (dx, dy) client pixels.
view_outcome pan_view(editor_state& ed, double dx, double dy);
// Shows the whole drawing (trajectory, markers, handles, comb) centred in a
// client area of width x height pixels with VIEW_FIT_MARGIN on every side;
// what keeps its size in pixels (crosses, arrow heads, teeth) takes its room
// first, up to half of it. A
// drawing without extent (one point) keeps the scale and is centred. VIEW_KEPT
// for an empty trajectory or an empty client area.
view_outcome fit_view(editor_state& ed, int width, int height);
// Back to 1:1 at the origin.
void reset_view(editor_state& ed);
// For a newly opened document: 1:1 at the origin when the drawing fits the
// client area that way, else fit_view. Returns VIEW_SET (redraw).
view_outcome fit_view_if_outside(editor_state& ed, int width, int height);
// The "Affichage" commands 40..43 on a client area of width x height pixels;
// zoom in and out act around its centre. pending is left as it is (a view
// change is no edit). VIEW_SET when the view changed.
view_outcome view_command(editor_state& ed, int id, int width, int height);
