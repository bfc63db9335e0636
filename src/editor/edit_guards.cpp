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

bool points_coincide(const double* p, const double* q)
{
    const double dx = p[0] - q[0];
    const double dy = p[1] - q[1];
    return !(dx * dx + dy * dy >= MIN_POINT_GAP * MIN_POINT_GAP);
}

bool arc_computable(const double* p0, const double* p1, const double* p2)
{
    if (points_coincide(p0, p1) || points_coincide(p1, p2))
        return false;
    const double d1x = p1[0] - p0[0], d1y = p1[1] - p0[1];
    const double d2x = p2[0] - p1[0], d2y = p2[1] - p1[1];
    if (d1x * d2y - d1y * d2x == 0.0)
        return false;
    // The cosines of the half central angles, as the arc construction forms them.
    const double L1 = std::sqrt(d1x * d1x + d1y * d1y);
    const double L2 = std::sqrt(d2x * d2x + d2y * d2y);
    const double u1x = d1x / L1, u1y = d1y / L1;
    const double u2x = d2x / L2, u2y = d2y / L2;
    const double vx = L2 * u1x + L1 * u2x, vy = L2 * u1y + L1 * u2y;
    const double nv = std::sqrt(vx * vx + vy * vy);
    if (!(nv > 0.0))
        return false;
    const double c1 = (u1x * vx + u1y * vy) / nv;
    const double c2 = (u2x * vx + u2y * vy) / nv;
    constexpr double margin = 1e-12;
    return std::fabs(c1) < 1.0 - margin && std::fabs(c2) < 1.0 - margin;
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
