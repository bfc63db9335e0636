#include "editor/edit_guards.h"
#include "editor/editor.h"

// Only the end constraint is reset: a start condition set by the user at the
// other end survives appending points.
edit_status add_tail(editor_state& ed, double x, double y)
{
    const double p[2] = {x, y};
    segtraj* old_tail = ed.traj->tail;
    if (!within_bounds(ed, p) || refuse_if_coincident(ed, p, old_tail, "le point ajouté"))
        return EDIT_REFUSED;
    begin_edit(ed);
    // The old tail now starts a segment; it must not start an arc that has
    // only two points.
    if (old_tail != nullptr && old_tail->type == SEG_CIRCLE)
        old_tail->type = SEG_POLY;
    segtraj* node = append_segtraj(p, ed.traj);
    ed.cur = node;
    node->prec = 0.0;
    ed.settings.end_code = 0;
    return finish_edit(ed);
}
