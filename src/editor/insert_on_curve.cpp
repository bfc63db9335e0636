#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status insert_on_curve(editor_state& ed, double& x, double& y)
{
    begin_edit(ed);
    pick_curve(ed, x, y);
    segtraj* cur = ed.cur;
    if (cur == nullptr || cur->next == nullptr)
        return refuse(ed, "il faut une courbe d'au moins deux points pour y insérer un point");
    segtraj* succ = cur->next;
    const double p[2] = {x, y};
    if (!within_bounds(ed, p))
        return EDIT_REFUSED;
    // The sample may be an end of the segment (always so at samples 0 and 200).
    if (refuse_if_coincident(ed, p, cur, "le point inséré") || refuse_if_coincident(ed, p, succ, "le point inséré"))
        return EDIT_REFUSED;

    // Arc bookkeeping by the roles of the pair scan: inside the first half of
    // an arc A, B, C the arc now starts at the new point (new, B, C); inside
    // the second half its third point becomes the new one (A, B, new).
    const int role = arc_role(ed.traj, cur);
    if (role == ARC_FIRST && !arc_computable(p, succ->pt, succ->next->pt))
        return refuse(ed, "l'arc par le point inséré et les points " + point_number(ed.traj, succ) + " et " +
                              point_number(ed.traj, succ->next) + " serait plat");
    if (role == ARC_SECOND && !arc_computable(cur->prev->pt, cur->pt, p))
        return refuse(ed, "l'arc par les points " + point_number(ed.traj, cur->prev) + " et " +
                              point_number(ed.traj, cur) + " et le point inséré serait plat");

    segtraj* node = insert_segtraj(p, succ, ed.traj);
    node->prec = 0.0;
    if (role == ARC_FIRST) {
        node->type = SEG_CIRCLE;
        cur->type = SEG_POLY;
    }
    ed.cur = node;
    return finish_edit(ed);
}
