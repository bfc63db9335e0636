#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status delete_point(editor_state& ed, double& x, double& y)
{
    begin_edit(ed);
    pick_point(ed, x, y);
    segtraj* cur = ed.cur;
    if (cur == nullptr)
        return refuse(ed, "aucun point à supprimer");
    // Removing a point must not bring two equal points together.
    if (cur->prev != nullptr && cur->next != nullptr && points_coincide(cur->prev->pt, cur->next->pt))
        return refuse(ed, "sans le point " + point_number(ed.traj, cur) + ", les points " +
                              point_number(ed.traj, cur->prev) + " et " + point_number(ed.traj, cur->next) +
                              " seraient confondus");

    segtraj* next_sel = cur->next;
    if (cur == ed.traj->head)
        ed.settings.start_code = 0;
    if (cur == ed.traj->tail) {
        next_sel = cur->prev;
        ed.settings.end_code = 0;
    }
    // Every arc that passes through the point (as its first, middle or third
    // point) loses it: both nodes of that pair become polynomial.
    for (const arc_pair& pair : scan_arc_pairs(ed.traj)) {
        if (pair.a == cur || pair.b == cur || pair.b->next == cur) {
            pair.a->type = SEG_POLY;
            pair.b->type = SEG_POLY;
        }
    }
    remove_segtraj(cur, ed.traj);
    ed.cur = next_sel;
    return finish_edit(ed);
}
