#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status toggle_line(editor_state& ed, double x, double y)
{
    if (ed.traj->count < 2)
        return EDIT_REFUSED;
    begin_edit(ed);
    double px = x;
    double py = y;
    pick_curve(ed, px, py);
    segtraj* cur = ed.cur;
    // An arc segment (either half of a pair) cannot be turned into a line.
    if (cur == nullptr || cur == ed.traj->tail || cur->type == SEG_CIRCLE || arc_role(ed.traj, cur) != ARC_NONE)
        return EDIT_REFUSED;
    cur->type = cur->type == SEG_LINE ? SEG_POLY : SEG_LINE;
    return finish_edit(ed);
}
