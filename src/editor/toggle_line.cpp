#include "editor/edit_guards.h"
#include "editor/editor.h"

int toggle_line(editor_state& ed, double x, double y)
{
    if (ed.traj->count < 2)
        return 1;
    double px = x;
    double py = y;
    pick_curve(ed, px, py);
    segtraj* cur = ed.cur;
    // An arc segment (either half of a pair) cannot be turned into a line.
    if (cur == nullptr || cur == ed.traj->tail || cur->type == SEG_CIRCLE || arc_role(ed.traj, cur) != ARC_NONE)
        return 1;
    cur->type = cur->type == SEG_LINE ? SEG_POLY : SEG_LINE;
    recalc_traj(ed);
    return 0;
}
