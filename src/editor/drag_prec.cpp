/*
 * Sets the selected point's precision radius to the pointer's distance from its passage point,
 * then recomputes; an unchanged radius returns before begin_edit, so no state is saved and nothing
 * is recomputed.
 */
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status drag_prec(editor_state& ed, double x, double y)
{
    segtraj* cur = ed.cur;
    if (cur == nullptr)
        return EDIT_OK;
    const double dx = cur->pt[0] - x;
    const double dy = cur->pt[1] - y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == cur->prec)
        return EDIT_OK;
    // a radius a document accepts: finite, at least 0
    if (!std::isfinite(r))
        return refuse(ed, "rayon de précision non fini");
    begin_edit(ed);
    cur->prec = r;
    return finish_edit(ed);
}
