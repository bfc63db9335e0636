#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status toggle_circle(editor_state& ed, double x, double y)
{
    if (ed.traj->count < 3)
        return refuse(ed, "il faut au moins trois points pour un arc");
    begin_edit(ed);
    double px = x;
    double py = y;
    pick_point(ed, px, py);
    segtraj* cur = ed.cur;
    if (cur == nullptr || cur == ed.traj->head || cur == ed.traj->tail)
        return refuse(ed, "un arc se place sur un point intérieur, pas sur une extrémité");
    segtraj* pred = cur->prev;
    const int pred_role = arc_role(ed.traj, pred);
    if (pred_role == ARC_FIRST) {
        // The point is the middle of an arc: back to two polynomial segments.
        pred->type = SEG_POLY;
        cur->type = SEG_POLY;
    } else if (cur->type > 0 && pred->type >= 0 && pred_role == ARC_NONE && arc_role(ed.traj, cur) == ARC_NONE) {
        // The two segments around the point become one arc through pred, cur
        // and the successor, provided such an arc can be computed.
        if (!arc_computable(pred->pt, cur->pt, cur->next->pt))
            return refuse(ed, "les points " + point_number(ed.traj, pred) + ", " + point_number(ed.traj, cur) +
                                  " et " + point_number(ed.traj, cur->next) + " sont alignés : pas d'arc");
        pred->type = SEG_CIRCLE;
        cur->type = SEG_CIRCLE;
    } else {
        return refuse(ed, "un segment du point " + point_number(ed.traj, cur) +
                              " est déjà une droite ou la moitié d'un autre arc");
    }
    return finish_edit(ed);
}
