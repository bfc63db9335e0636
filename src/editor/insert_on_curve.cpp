#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status insert_on_curve(editor_state& ed, double& x, double& y)
{
    begin_edit(ed);
    pick_curve(ed, x, y);
    segtraj* cur = ed.cur;
    if (cur == nullptr || cur->next == nullptr)
        return EDIT_REFUSED;
    segtraj* succ = cur->next;
    const double p[2] = {x, y};
    // The sample may be an end of the segment (always so at samples 0 and 200).
    if (points_coincide(p, cur->pt) || points_coincide(p, succ->pt))
        return EDIT_REFUSED;

    // Arc bookkeeping by the roles of the pair scan: inside the first half of
    // an arc A, B, C the arc now starts at the new point (new, B, C); inside
    // the second half its third point becomes the new one (A, B, new).
    const int role = arc_role(ed.traj, cur);
    if (role == ARC_FIRST && !arc_computable(p, succ->pt, succ->next->pt))
        return EDIT_REFUSED;
    if (role == ARC_SECOND && !arc_computable(cur->prev->pt, cur->pt, p))
        return EDIT_REFUSED;

    segtraj* node = insert_segtraj(p, succ, ed.traj);
    node->prec = 0.0;
    if (role == ARC_FIRST) {
        node->type = SEG_CIRCLE;
        cur->type = SEG_POLY;
    }
    ed.cur = node;
    return finish_edit(ed);
}
