#include "editor/gestures.h"

gesture_outcome press_right(editor_state& ed, double x, double y, bool ctrl_shift, bool ctrl, bool shift)
{
    edit_status r = EDIT_REFUSED;
    if (ctrl_shift)
        r = add_head(ed, x, y);
    else if (ctrl)
        r = add_tail(ed, x, y);
    else if (shift)
        r = insert_on_curve(ed, x, y);
    if (r == EDIT_OK)
        return warp_outcome(x, y);
    // A refused recomputation has put pending back with the rest.
    if (r == EDIT_REFUSED)
        ed.pending = PEND_IDLE;
    return fail_outcome();
}
