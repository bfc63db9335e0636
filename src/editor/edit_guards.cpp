#include "editor/edit_guards.h"

#include <cmath>

std::vector<arc_pair> scan_arc_pairs(const trajlist* traj)
{
    std::vector<arc_pair> pairs;
    segtraj* node = traj->head;
    while (node != nullptr && node != traj->tail) {
        if (node->type == SEG_CIRCLE) {
            pairs.push_back({node, node->next});
            node = node->next->next;
        } else {
            node = node->next;
        }
    }
    return pairs;
}

int arc_role(const trajlist* traj, const segtraj* node)
{
    for (const arc_pair& p : scan_arc_pairs(traj)) {
        if (p.a == node)
            return ARC_FIRST;
        if (p.b == node)
            return ARC_SECOND;
    }
    return ARC_NONE;
}

bool arcs_computable_with(const trajlist* traj, const segtraj* node, const double* pos)
{
    auto at = [&](const segtraj* n) { return n == node && pos != nullptr ? pos : n->pt; };
    for (const arc_pair& p : scan_arc_pairs(traj)) {
        const segtraj* c = p.b->next;
        if (c == nullptr)
            return false;
        if (node != nullptr && p.a != node && p.b != node && c != node)
            continue;
        if (!arc_computable(at(p.a), at(p.b), at(c)))
            return false;
    }
    return true;
}

bool to_pixel(double v, int& out)
{
    if (!(std::fabs(v) < PIXEL_LIMIT))
        return false;
    out = static_cast<int>(v);
    return true;
}
