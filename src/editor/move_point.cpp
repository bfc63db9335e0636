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
    if ((cur->prev != nullptr && points_coincide(p, cur->prev->pt)) ||
        (cur->next != nullptr && points_coincide(p, cur->next->pt)))
        return EDIT_REFUSED;
    if (!arcs_computable_with(ed.traj, cur, p))
        return EDIT_REFUSED;
    begin_edit(ed);
    cur->pt[0] = x;
    cur->pt[1] = y;
    return finish_edit(ed);
}
