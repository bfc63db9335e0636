#include "editor/editor.h"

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
    ed.pending = PEND_IDLE;
    end_pan(ed);
    if (ed.reference_due)
        measure_reference(ed);
}
