#include "editor/edit_guards.h"
#include "editor/gestures.h"

gesture_outcome warp_outcome(double x, double y)
{
    gesture_outcome out;
    if (to_pixel(x, out.x) && to_pixel(y, out.y))
        out.kind = GESTURE_WARP;
    else
        out = gesture_outcome{GESTURE_REDRAW, 0, 0};
    return out;
}

gesture_outcome fail_outcome()
{
    return gesture_outcome{GESTURE_FAIL, 0, 0};
}

gesture_outcome press_left(editor_state& ed, double x, double y, bool ctrl_shift, bool ctrl, bool shift)
{
    // An armed segment toggle takes the press whatever the modifiers, and
    // stays armed after a refusal.
    if (ed.pending == PEND_LINE || ed.pending == PEND_CIRCLE) {
        const edit_status r = ed.pending == PEND_LINE ? toggle_line(ed, x, y) : toggle_circle(ed, x, y);
        return r == EDIT_OK ? gesture_outcome{GESTURE_REDRAW, 0, 0} : fail_outcome();
    }
    if (ctrl_shift) {
        const edit_status r = delete_point(ed, x, y);
        if (r == EDIT_OK)
            return warp_outcome(x, y);
        // A refused recomputation has put pending back with the rest.
        if (r == EDIT_REFUSED)
            ed.pending = PEND_IDLE;
        return fail_outcome();
    }
    if (ctrl) {
        ed.pending = PEND_IDLE;
        return fail_outcome();
    }
    if (shift) {
        if ((ed.cont_cmd == CMD_C2_SMOOTH || ed.cont_cmd == CMD_C3_SMOOTH) && pick_handle(ed, x, y) == PICK_POINT) {
            ed.pending = PEND_PREC;
            return gesture_outcome{};
        }
        ed.pending = PEND_IDLE;
        return fail_outcome();
    }
    switch (pick_handle(ed, x, y)) {
    case PICK_START_TGT:
        ed.pending = PEND_START_TGT;
        set_start_code(ed, CMD_START_TANGENT);
        return warp_outcome(x, y);
    case PICK_POINT:
        ed.pending = PEND_POINT;
        return warp_outcome(x, y);
    case PICK_END_TGT:
        ed.pending = PEND_END_TGT;
        set_end_code(ed, CMD_END_TANGENT);
        return warp_outcome(x, y);
    default:
        ed.pending = PEND_IDLE;
        return fail_outcome();
    }
}
