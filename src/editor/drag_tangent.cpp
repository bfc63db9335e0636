/*
 * Moves the tangent handle of the first or last node to the pointer. Each entry checks that the
 * end segment takes a tangent, then that the new components are finite, and only then saves the
 * state, writes row 1 and recomputes.
 */
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

// A tangent a document accepts: both components finite.
bool tangent_allowed(editor_state& ed, const segtraj* node, double x, double y)
{
    const double* r0 = node->row(0);
    if (std::isfinite((x - r0[0]) / 30) && std::isfinite((y - r0[1]) / 30))
        return true;
    refuse(ed, "tangente non finie");
    return false;
}

}  // namespace

// The tangent is set so that its handle (row 0 + 30 x row 1) lands under the pointer.
static void set_tangent(segtraj* node, double x, double y)
{
    const double* r0 = node->row(0);
    double* r1 = node->row(1);
    r1[0] = (x - r0[0]) / 30;
    r1[1] = (y - r0[1]) / 30;
}

edit_status drag_start_tgt(editor_state& ed, double x, double y)
{
    trajlist* traj = ed.traj;
    if (traj->count < 2 || traj->head->type < 0)
        return EDIT_OK;
    if (!tangent_allowed(ed, traj->head, x, y))
        return EDIT_REFUSED;
    begin_edit(ed);
    set_tangent(traj->head, x, y);
    return finish_edit(ed);
}

edit_status drag_end_tgt(editor_state& ed, double x, double y)
{
    trajlist* traj = ed.traj;
    // A segment's type is held by the node that starts it, so the last segment is judged by the
    // tail's predecessor, which the count test before it guarantees to exist.
    if (traj->count < 2 || traj->tail->prev->type < 0)
        return EDIT_OK;
    if (!tangent_allowed(ed, traj->tail, x, y))
        return EDIT_REFUSED;
    begin_edit(ed);
    set_tangent(traj->tail, x, y);
    return finish_edit(ed);
}
