#pragma once

// Editing the trajectory: adding, inserting, deleting, dragging and
// toggling segment types.

#include "editor/edit_status.h"
#include "editor/editor_state.h"

// Picking and editing. Positions are doubles; where a position is passed
// by reference it is overwritten with the position that was found. Results
// are EDIT_OK for success and EDIT_REFUSED for an edit that does not apply
// (nothing changed in the trajectory; a pick may have moved cur). An edit
// whose recomputation is refused returns that status (EDIT_CALC_FAILED ..
// EDIT_OUT_OF_RANGE) with the whole state, cur and pending included, as it
// was before the call.

// Adding at either end is refused only when the new point would coincide
// with the end point it is attached to.
edit_status add_head(editor_state& ed, double x, double y);
edit_status add_tail(editor_state& ed, double x, double y);
edit_status insert_on_curve(editor_state& ed, double& x, double& y);
edit_status delete_point(editor_state& ed, double& x, double& y);

// Drags: a move that would make the current point coincide with a
// neighbour, or an arc through it collinear, is refused (EDIT_REFUSED) and
// leaves the point where it is; so is a move whose recomputation is refused.
// A move that changes nothing is EDIT_OK.
edit_status move_point(editor_state& ed, double x, double y);
edit_status drag_prec(editor_state& ed, double x, double y);
edit_status drag_start_tgt(editor_state& ed, double x, double y);
edit_status drag_end_tgt(editor_state& ed, double x, double y);

edit_status toggle_line(editor_state& ed, double x, double y);
edit_status toggle_circle(editor_state& ed, double x, double y);
