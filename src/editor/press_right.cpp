#include "editor/edit_guards.h"
#include "editor/gestures.h"

gesture_outcome press_right(editor_state& ed, double px, double py, bool ctrl_shift, bool ctrl, bool shift)
{
    end_warm_drag(ed);
    double x = 0.0;
    double y = 0.0;
    to_traj(ed.view, px, py, x, y);
    edit_status r = EDIT_REFUSED;
    if (ctrl_shift || ctrl) {
        // A point added at an end stays under the pointer, which does not move.
        r = ctrl_shift ? add_head(ed, x, y) : add_tail(ed, x, y);
        if (r == EDIT_OK)
            return warp_to_pixel(px, py);
    } else if (shift) {
        r = insert_on_curve(ed, x, y);
        if (r == EDIT_OK)
            return warp_outcome(ed.view, x, y);
    } else {
        refuse(ed, "un clic droit ajoute un point avec Ctrl, en insère un avec Shift");
    }
    // A refused recomputation has put pending back with the rest.
    if (r == EDIT_REFUSED)
        ed.pending = PEND_IDLE;
    return fail_outcome();
}
