/*
 * Walks a trajectory before an exporter writes it and returns the first reason to refuse, or an
 * empty string.
 */
#include "exchange/export_check.h"

std::string export_refusal(const trajlist* traj, const char* what)
{
    if (traj == nullptr || traj->count < 2 || traj->dim != 2)
        return "Rien à exporter : la trajectoire a moins de deux points.";
    int place = 0;
    // The tail node is not checked: export_gcode's loop stops before it too.
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next, ++place) {
        const bool known =
            (seg->type >= 1 && seg->type <= MAXDEG) || seg->type == SEG_LINE || seg->type == SEG_CIRCLE;
        // Written as !(len > 0.0) so that a NaN length is refused too.
        if (!known || seg->dim != 2 || !(seg->len > 0.0) || !finite_segtraj(seg))
            return std::string(what) + " impossible : le segment " + std::to_string(place + 1) +
                   " n'est pas calculé ou n'est pas fini.";
    }
    return {};
}
