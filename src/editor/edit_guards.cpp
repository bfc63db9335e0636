/*
 * Holds the checks that edits of a trajectory share and the French messages for their refusals.
 * The arc checks rest on scan_arc_pairs, so they agree on which nodes form an arc. within_bounds
 * and refuse_if_coincident both record their reason through refuse but answer in opposite senses:
 * true means accepted from the first and refused from the second.
 */
#include "editor/edit_guards.h"

#include <cmath>
#include <utility>

std::vector<arc_pair> scan_arc_pairs(const trajlist* traj)
{
    std::vector<arc_pair> pairs;
    segtraj* node = traj->head;
    while (node != nullptr && node != traj->tail) {
        if (node->type == SEG_CIRCLE) {
            pairs.push_back({node, node->next});
            // The second node is stepped over even when it is a SEG_CIRCLE itself: with circles at
            // nodes 1, 2 and 3 of five, the pairs are (1, 2) and (3, 4). The node is not the tail
            // here, so its successor exists; a null after that successor ends the loop.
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

bool arcs_computable_with(const trajlist* traj, const segtraj* node, const double* pos, arc_pair* failed)
{
    // The trial position is substituted on reading, so the trajectory itself stays unchanged.
    auto at = [&](const segtraj* n) { return n == node && pos != nullptr ? pos : n->pt; };
    for (const arc_pair& p : scan_arc_pairs(traj)) {
        const segtraj* c = p.b->next;
        // Pairs that do not touch the node are skipped, except one without a third point, which
        // fails whichever node is given. With a null node no pair is skipped.
        if (c != nullptr && node != nullptr && p.a != node && p.b != node && c != node)
            continue;
        if (c == nullptr || !arc_computable(at(p.a), at(p.b), at(c))) {
            if (failed != nullptr)
                *failed = p;
            return false;
        }
    }
    return true;
}

edit_status refuse(editor_state& ed, std::string reason)
{
    ed.refusal = std::move(reason);
    return EDIT_REFUSED;
}

std::string point_number(const trajlist* traj, const segtraj* node)
{
    return std::to_string(place_of_segtraj(traj, node) + 1);
}

bool within_bounds(editor_state& ed, const double* p)
{
    const auto in = [](double c) { return std::isfinite(c) && std::fabs(c) <= EDIT_COORD_LIMIT; };
    if (in(p[0]) && in(p[1]))
        return true;
    refuse(ed, "coordonnée au-delà de ±1e7");
    return false;
}

bool refuse_if_coincident(editor_state& ed, const double* p, const segtraj* node, const char* what)
{
    if (node == nullptr || !points_coincide(p, node->pt))
        return false;
    refuse(ed, std::string(what) + " serait confondu avec le point " + point_number(ed.traj, node));
    return true;
}

std::string arc_refusal(const trajlist* traj, const segtraj* a, const segtraj* b, const segtraj* c)
{
    return "l'arc par les points " + point_number(traj, a) + ", " + point_number(traj, b) + " et " +
           point_number(traj, c) + " serait plat ou sans longueur";
}

const char* recalc_refusal(edit_status status)
{
    switch (status) {
    case EDIT_CALC_FAILED:
        return "le calcul de la trajectoire échoue (système singulier : des points presque confondus, ou trop "
               "grand pour la mémoire)";
    case EDIT_NOT_FINITE: return "le calcul donne une valeur non finie (points presque confondus ou alignés)";
    case EDIT_OUT_OF_RANGE: return "la trajectoire sortirait de la zone dessinable (au-delà d'un milliard de pixels)";
    default: return "";
    }
}
