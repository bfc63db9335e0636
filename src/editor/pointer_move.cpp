/*
 * Handles pointer motion and button release. A move pans the view or, according to pending, passes
 * the trajectory coordinates to one drag function, with the warm start of the command in force
 * switched on first. Release switches it off, recomputes once from the recorded input, then sets
 * pending to idle and measures a reference distance that the drag left due.
 */
#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "schemes/band_twist.h"
#include "schemes/tol_system.h"

void begin_warm_drag(editor_state& ed)
{
    const bool tolerance = command_is_tolerance(ed.cont_cmd);
    if (ed.warm_drag || (!tolerance && ed.cont_cmd != CMD_C3))
        return;
    ed.warm_drag = true;
    if (tolerance)
        tol_set_warm_start(true);
    else
        band_set_drag(true);
}

bool end_warm_drag(editor_state& ed)
{
    if (!ed.warm_drag)
        return false;
    ed.warm_drag = false;
    // Both are switched off without asking cont_cmd, so the result does not depend on the command
    // still being the one that began the drag.
    tol_set_warm_start(false);
    band_set_drag(false);
    if (ed.traj == nullptr || ed.traj->count < 2)
        return false;
    begin_edit(ed);
    if (recalc_recorded(ed) != EDIT_OK)
        restore_snapshot(ed, ed.before_edit);
    return true;
}

gesture_outcome pointer_move(editor_state& ed, double px, double py)
{
    if (ed.panning) {
        pan_view(ed, px - ed.pan_x, py - ed.pan_y);
        ed.pan_x = px;
        ed.pan_y = py;
        return gesture_outcome{GESTURE_REDRAW, 0, 0};
    }
    double x = 0.0;
    double y = 0.0;
    to_traj(ed.view, px, py, x, y);
    edit_status status = EDIT_OK;
    if (ed.pending == PEND_POINT || ed.pending == PEND_START_TGT || ed.pending == PEND_END_TGT ||
        ed.pending == PEND_PREC)
        begin_warm_drag(ed);
    switch (ed.pending) {
    case PEND_POINT: status = move_point(ed, x, y); break;
    case PEND_START_TGT: status = drag_start_tgt(ed, x, y); break;
    case PEND_END_TGT: status = drag_end_tgt(ed, x, y); break;
    case PEND_PREC: status = drag_prec(ed, x, y); break;
    default: return gesture_outcome{};
    }
    return gesture_outcome{status == EDIT_OK ? GESTURE_REDRAW : GESTURE_FAIL, 0, 0};
}

void button_release(editor_state& ed)
{
    // Runs while pending still names the drag, so its recomputation only marks the reference
    // distance as due and the distance is measured once, below.
    end_warm_drag(ed);
    ed.pending = PEND_IDLE;
    end_pan(ed);
    if (ed.reference_due)
        measure_reference(ed);
}
