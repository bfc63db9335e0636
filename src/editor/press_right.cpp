#include "editor/gestures.h"

gesture_outcome press_right(editor_state& ed, double px, double py, bool ctrl_shift, bool ctrl, bool shift)
{
    double x = 0.0;
    double y = 0.0;
    to_traj(ed.view, px, py, x, y);
    if (ctrl_shift || ctrl) {
        // A point added at an end stays under the pointer, which does not move.
        if ((ctrl_shift ? add_head(ed, x, y) : add_tail(ed, x, y)) == 0)
            return warp_to_pixel(px, py);
    } else if (shift && insert_on_curve(ed, x, y) == 0) {
        return warp_outcome(ed.view, x, y);
    }
    ed.pending = PEND_IDLE;
    return fail_outcome();
}
