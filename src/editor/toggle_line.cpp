#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status toggle_line(editor_state& ed, double x, double y)
{
    if (ed.traj->count < 2)
        return refuse(ed, "il faut au moins deux points pour une droite");
    begin_edit(ed);
    double px = x;
    double py = y;
    pick_curve(ed, px, py);
    segtraj* cur = ed.cur;
    // An arc segment (either half of a pair) cannot be turned into a line.
    if (cur == nullptr || cur == ed.traj->tail)
        return refuse(ed, "aucun segment sous le pointeur");
    if (cur->type == SEG_CIRCLE || arc_role(ed.traj, cur) != ARC_NONE)
        return refuse(ed, "le segment du point " + point_number(ed.traj, cur) + " fait partie d'un arc");
    cur->type = cur->type == SEG_LINE ? SEG_POLY : SEG_LINE;
    return finish_edit(ed);
}
