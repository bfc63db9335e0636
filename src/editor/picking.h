#pragma once

// Picking: the point, the handle or the place on the curve nearest to a
// position. Positions and results as in editor/edits.h.

#include "editor/edit_status.h"
#include "editor/editor_state.h"
#include "editor/view_xf.h"
#include "model/trajlist.h"

// Results of pick_handle.
enum pick_result {
    PICK_NONE = 0,
    PICK_START_TGT = 1,
    PICK_POINT = 2,
    PICK_END_TGT = 3,
};

// Handle position of a node: (trunc(30 * row1.x + row0.x), trunc(30 * row1.y + row0.y)).
// Returns false, leaving hx, hy unchanged, when a coordinate is not finite or
// not representable as a pixel.
bool handle_pos(const segtraj* node, int& hx, int& hy);
// The pixel of the handle under a view: the handle row0 + 30 * row1 is a
// trajectory position, mapped and then truncated.
bool handle_pos(const view_xf& v, const segtraj* node, int& hx, int& hy);

// The nearest passage point becomes cur: EDIT_OK, or EDIT_REFUSED (cur
// null) when there is none.
edit_status pick_point(editor_state& ed, double& x, double& y);
// The handles are candidates at their pixel under the view (handle_pos with
// ed.view), mapped back to trajectory coordinates; a handle drawn on the
// pixel of the nearest point is hidden under it and is no candidate.
pick_result pick_handle(editor_state& ed, double& x, double& y);
// The nearest curve sample: its segment's start becomes cur. EDIT_OK, or
// EDIT_REFUSED for an empty trajectory.
edit_status pick_curve(editor_state& ed, double& x, double& y);
