/*
 * Finds the passage point nearest to a position by scanning all nodes.
 */
#include "editor/editor.h"

edit_status pick_point(editor_state& ed, double& x, double& y)
{
    const double x0 = x;
    const double y0 = y;
    double best = 1e100;
    ed.cur = nullptr;
    for (segtraj* node = ed.traj->head; node != nullptr; node = node->next) {
        const double dx = node->pt[0] - x0;
        const double dy = node->pt[1] - y0;
        const double d = dx * dx + dy * dy;
        // A tie keeps the earlier node; a NaN position matches none, so cur stays null.
        if (d < best) {
            best = d;
            ed.cur = node;
            x = node->pt[0];
            y = node->pt[1];
        }
    }
    return ed.cur == nullptr ? EDIT_REFUSED : EDIT_OK;
}
