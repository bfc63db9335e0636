/*
 * Reads and writes the values of one point: its coordinates, its precision radius and the kind of
 * segment it starts. set_point first makes the checks that need no change to the trajectory and
 * returns a reason when one fails. It then takes a snapshot, changes the types, the coordinates
 * and the radius, tests the arcs and recomputes. From the snapshot on, a failure puts the earlier
 * state back.
 */
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "editor/point_values.h"

namespace {

point_edit refused(const char* reason)
{
    return {EDIT_REFUSED, reason};
}

bool finite_coordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= POINT_MAX_COORDINATE;
}

// The pair the node belongs to, as (a, b), or none.
bool pair_of(const trajlist* traj, segtraj* node, segtraj*& a, segtraj*& b)
{
    // The halves of an arc are neighbouring nodes, so the role tells whether the partner is the
    // next node or the previous one.
    switch (arc_role(traj, node)) {
    case ARC_FIRST: a = node; b = node->next; return true;
    case ARC_SECOND: a = node->prev; b = node; return true;
    default: return false;
    }
}

}  // namespace

point_values values_of_point(const editor_state& ed, const segtraj* node)
{
    point_values v;
    if (node == nullptr)
        return v;
    v.x = node->pt[0];
    v.y = node->pt[1];
    v.prec = node->prec;
    // The arc role is tested before the type, so both halves of a pair read as an arc. The tail
    // starts no segment, so its type is not reported as a line.
    if (arc_role(ed.traj, node) != ARC_NONE)
        v.segment = POINT_ARC;
    else if (node != ed.traj->tail && node->type == SEG_LINE)
        v.segment = POINT_LINE;
    return v;
}

point_edit set_point(editor_state& ed, const point_values& v)
{
    segtraj* cur = ed.cur;
    if (cur == nullptr)
        return refused("aucun point n'est choisi");
    if (!finite_coordinate(v.x) || !finite_coordinate(v.y))
        return refused("les coordonnées doivent être des nombres entre -10000000 et 10000000");
    if (!std::isfinite(v.prec) || v.prec < 0.0)
        return refused("le rayon de précision doit être un nombre positif ou nul");
    const double p[2] = {v.x, v.y};
    // Only the direct neighbours are compared; points further along the list may coincide with
    // this one.
    if ((cur->prev != nullptr && points_coincide(p, cur->prev->pt)) ||
        (cur->next != nullptr && points_coincide(p, cur->next->pt)))
        return refused("le point se confondrait avec son voisin");
    const point_segment was = values_of_point(ed, cur).segment;
    if (v.segment != POINT_FREE && cur == ed.traj->tail)
        return refused("le dernier point ne commence aucun segment");
    if (v.segment == POINT_ARC && was != POINT_ARC) {
        segtraj* b = cur->next;
        // An arc runs through this point and the next two. Of five points, the third can start
        // one, but the fourth has only the fifth after it.
        if (b == nullptr || b->next == nullptr)
            return refused("un arc demande deux points après celui-ci");
        if (arc_role(ed.traj, b) != ARC_NONE)
            return refused("le point suivant fait déjà partie d'un arc");
    }
    const point_values before = values_of_point(ed, cur);
    // Unchanged values return before begin_edit, so before_edit keeps its content and nothing is
    // recomputed.
    if (before.x == v.x && before.y == v.y && before.prec == v.prec && was == v.segment)
        return {};

    begin_edit(ed);
    if (was != v.segment) {
        segtraj* a = nullptr;
        segtraj* b = nullptr;
        // Leaving an arc frees both halves, whichever one cur is, since a half has no meaning
        // without its partner. cur then gets its new type below.
        if (was == POINT_ARC && pair_of(ed.traj, cur, a, b)) {
            a->type = SEG_POLY;
            b->type = SEG_POLY;
        }
        if (v.segment == POINT_ARC) {
            cur->type = SEG_CIRCLE;
            // The second half replaces whatever type the next segment had, a line included.
            cur->next->type = SEG_CIRCLE;
        } else {
            cur->type = v.segment == POINT_LINE ? SEG_LINE : SEG_POLY;
        }
    }
    cur->pt[0] = v.x;
    cur->pt[1] = v.y;
    cur->prec = v.prec;
    // Tested once the new coordinates are in place, because moving the point can also flatten an
    // arc that starts at an earlier node.
    if (!arcs_computable_with(ed.traj, nullptr, nullptr)) {
        restore_snapshot(ed, ed.before_edit);
        return refused("un arc passant par ce point serait plat ou ses points confondus");
    }
    const edit_status s = finish_edit(ed);
    if (s == EDIT_OK)
        return {};
    // finish_edit has already restored the state; only the wording is chosen here, the last text
    // covering the remaining failure.
    return {s, s == EDIT_OUT_OF_RANGE ? "la trajectoire sortirait de la zone dessinable"
               : s == EDIT_NOT_FINITE ? "le calcul donnerait une valeur non finie"
                                      : "le calcul de la trajectoire échouerait"};
}
