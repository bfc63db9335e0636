#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status add_head(editor_state& ed, double x, double y)
{
    const double p[2] = {x, y};
    // A point on top of the first one would make a segment of zero length.
    if (!within_bounds(ed, p) || refuse_if_coincident(ed, p, ed.traj->head, "le point ajouté"))
        return EDIT_REFUSED;
    begin_edit(ed);
    segtraj* node = insert_segtraj(p, ed.traj->head, ed.traj);
    ed.cur = node;
    node->prec = 0.0;
    ed.settings.start_code = 0;
    return finish_edit(ed);
}
