#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status move_point(editor_state& ed, double x, double y)
{
    segtraj* cur = ed.cur;
    if (cur == nullptr || (cur->pt[0] == x && cur->pt[1] == y))
        return EDIT_OK;
    const double p[2] = {x, y};
    // Dropping the point on a neighbour, or flattening an arc through it, is
    // not taken: the point stays where it is and the drag goes on.
    const std::string moved = "le point " + point_number(ed.traj, cur);
    if (!within_bounds(ed, p) || refuse_if_coincident(ed, p, cur->prev, moved.c_str()) ||
        refuse_if_coincident(ed, p, cur->next, moved.c_str()))
        return EDIT_REFUSED;
    arc_pair arc{};
    if (!arcs_computable_with(ed.traj, cur, p, &arc))
        return refuse(ed, arc_refusal(ed.traj, arc.a, arc.b, arc.b->next));
    begin_edit(ed);
    cur->pt[0] = x;
    cur->pt[1] = y;
    return finish_edit(ed);
}
