#include "editor/editor.h"

gesture_outcome pointer_move(editor_state& ed, double x, double y)
{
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
}
