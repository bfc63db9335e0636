// Locating along the trajectory by its global parameter: a search from the
// head, and a sequential evaluator whose cursor only moves forward.
#include "eval/eval.h"

namespace {

bool ends_before(const segtraj* node, double u)
{
    return node->u0 + node->len < u;
}

}  // namespace

void initu_trajlist(trajlist* traj)
{
    traj->cursor = traj->head;
}

void ptu_trajlist(double* out, double u, trajlist* traj)
{
    while (ends_before(traj->cursor, u) && !is_last_segment(traj->cursor, traj))
        traj->cursor = traj->cursor->next;
    ptu_segtraj(out, u - traj->cursor->u0, traj->cursor);
}

segtraj* locu_trajlist(double u, const trajlist* traj)
{
    segtraj* node = traj->head;
    while (ends_before(node, u) && !is_last_segment(node, traj))
        node = node->next;
    return node;
}
