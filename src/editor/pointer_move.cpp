#include "editor/editor.h"

bool pointer_move(editor_state& ed, double px, double py)
{
    if (ed.panning) {
        pan_view(ed, px - ed.pan_x, py - ed.pan_y);
        ed.pan_x = px;
        ed.pan_y = py;
        return true;
    }
    double x = 0.0;
    double y = 0.0;
    to_traj(ed.view, px, py, x, y);
    switch (ed.pending) {
    case PEND_POINT: move_point(ed, x, y); return true;
    case PEND_START_TGT: drag_start_tgt(ed, x, y); return true;
    case PEND_END_TGT: drag_end_tgt(ed, x, y); return true;
    case PEND_PREC: drag_prec(ed, x, y); return true;
    default: return false;
    }
}

void button_release(editor_state& ed)
{
    ed.pending = PEND_IDLE;
    end_pan(ed);
}
