/*
 * Copies the editable state of an editor into a flat record, puts it back, and tells whether two
 * records are identical. Taking a snapshot flattens the node list into one entry per node plus two
 * shared arrays, for coefficients and arc panels. Restoring first brings the list to the recorded
 * length, then cuts those arrays up again, by a fixed block for the coefficients and by each
 * node's panel count for the arcs. The view and the mouse gesture fields are not kept, and the
 * reference is recorded only as its switch and settings.
 */
#include <cstring>

#include "editor/editor.h"

namespace {

// Compares bit patterns, not values: a NaN equals the same NaN, while 0.0 and -0.0 differ.
bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares only the number of arc panels; same_snapshot compares their contents. Equal counts node
// by node also mean that both shared arrays split at the same places.
bool same_nodes(const node_snapshot& a, const node_snapshot& b)
{
    return a.type == b.type && same_bits(a.u0, b.u0) && same_bits(a.len, b.len) && same_bits(a.s0, b.s0) &&
           same_bits(a.slen, b.slen) && same_bits(a.prec, b.prec) && a.arcs == b.arcs;
}

bool same_input(const calc_input& a, const calc_input& b)
{
    return a.recorded == b.recorded && a.types == b.types && a.start_code == b.start_code && a.end_code == b.end_code &&
           same_bits(a.start_tangent[0], b.start_tangent[0]) && same_bits(a.start_tangent[1], b.start_tangent[1]) &&
           same_bits(a.end_tangent[0], b.end_tangent[0]) && same_bits(a.end_tangent[1], b.end_tangent[1]);
}

bool same_motion(const motion_limits& a, const motion_limits& b)
{
    return same_bits(a.feed, b.feed) && same_bits(a.vmax[0], b.vmax[0]) && same_bits(a.vmax[1], b.vmax[1]) &&
           same_bits(a.amax[0], b.amax[0]) && same_bits(a.amax[1], b.amax[1]) && same_bits(a.jmax[0], b.jmax[0]) &&
           same_bits(a.jmax[1], b.jmax[1]) && a.jerk_limited == b.jerk_limited && same_bits(a.scale, b.scale) &&
           same_bits(a.period, b.period);
}

}  // namespace

bool same_settings(const calc_settings& a, const calc_settings& b)
{
    return a.start_code == b.start_code && a.end_code == b.end_code && a.cont_type == b.cont_type &&
           a.bi_option == b.bi_option && a.tri_option == b.tri_option && a.n_option == b.n_option &&
           same_bits(a.c1n1, b.c1n1) && same_bits(a.cmuc, b.cmuc) && same_bits(a.cliss, b.cliss);
}

void take_snapshot(const editor_state& ed, editor_snapshot& snap)
{
    const trajlist* traj = ed.traj;
    snap.dim = traj->dim;
    // clear keeps the capacity, so a record reused for each edit, such as before_edit, stops
    // allocating once it is large enough.
    snap.nodes.clear();
    snap.coefs.clear();
    snap.arcs.clear();
    for (const segtraj* n = traj->head; n != nullptr; n = n->next) {
        // The panel count is what lets the restore split the shared array: counts 2, 0 and 3 give
        // panels 0 and 1 to the first node, none to the second, and 2 to 4 to the third.
        snap.nodes.push_back({n->type, n->u0, n->len, n->s0, n->slen, n->prec, n->arc.size()});
        snap.coefs.insert(snap.coefs.end(), n->coef.begin(), n->coef.end());
        snap.arcs.insert(snap.arcs.end(), n->arc.begin(), n->arc.end());
    }
    snap.ulen = traj->ulen;
    snap.slen = traj->slen;
    snap.walk_s = traj->walk_s;
    snap.walk_u = traj->walk_u;
    snap.walk_duds = traj->walk_duds;
    snap.walk_panel = traj->walk_panel;
    // Kept as places in the list, because a restore may release and recreate nodes, after which an
    // old pointer would dangle.
    snap.cursor = place_of_segtraj(traj, traj->cursor);
    snap.cur = place_of_segtraj(traj, ed.cur);
    snap.pending = ed.pending;
    snap.cont_cmd = ed.cont_cmd;
    snap.n_radio = ed.n_radio;
    snap.c1n1 = ed.c1n1;
    snap.cmuc = ed.cmuc;
    snap.cliss_c2 = ed.cliss_c2;
    snap.cliss_c3 = ed.cliss_c3;
    snap.settings = ed.settings;
    snap.motion = ed.motion;
    snap.input = ed.last_input;
    snap.reference_on = ed.reference_on;
    snap.reference_settings = ed.reference_settings;
}

// Needs an open trajectory of the same dimension as the snapshot: dim sets the stride here but is
// neither checked nor put back.
void restore_snapshot(editor_state& ed, const editor_snapshot& snap)
{
    trajlist* traj = ed.traj;
    ed.samples_walked = false;  // the nodes the samples named may be gone
    const int count = static_cast<int>(snap.nodes.size());
    // Doubles per node in the shared array: node k starts at block * k, so each node's coef must
    // hold exactly this many.
    const std::size_t block = static_cast<std::size_t>(COEF_ROWS) * snap.dim;
    // Same number of nodes as the snapshot: created or released at the tail.
    while (traj->count > count)
        remove_segtraj(traj->tail, traj);
    // count is also the index of the next missing node. With 3 nodes left and 5 recorded, this
    // appends nodes 3 and 4 from their own point rows, and the loop below fills in the rest.
    while (traj->count < count)
        append_segtraj(snap.coefs.data() + block * traj->count + PT_ROW * snap.dim, traj);
    std::size_t k = 0;
    auto arcs = snap.arcs.begin();
    // Surviving nodes are rewritten too, so only the number of nodes had to match, not which ones
    // were inserted or deleted. A node kept in memory may therefore end up holding another point's
    // data.
    for (segtraj* n = traj->head; n != nullptr; n = n->next, ++k) {
        const node_snapshot& s = snap.nodes[k];
        n->type = s.type;
        n->u0 = s.u0;
        n->len = s.len;
        n->s0 = s.s0;
        n->slen = s.slen;
        n->prec = s.prec;
        n->arc.assign(arcs, arcs + static_cast<std::ptrdiff_t>(s.arcs));
        arcs += static_cast<std::ptrdiff_t>(s.arcs);
        std::memcpy(n->coef.data(), snap.coefs.data() + block * k, block * sizeof(double));
    }
    traj->ulen = snap.ulen;
    traj->slen = snap.slen;
    traj->walk_s = snap.walk_s;
    traj->walk_u = snap.walk_u;
    traj->walk_duds = snap.walk_duds;
    traj->walk_panel = snap.walk_panel;
    // Places become nodes again only now that the list has its final length.
    traj->cursor = segtraj_at(traj, snap.cursor);
    ed.cur = segtraj_at(traj, snap.cur);
    ed.pending = snap.pending;
    ed.cont_cmd = snap.cont_cmd;
    ed.n_radio = snap.n_radio;
    ed.c1n1 = snap.c1n1;
    ed.cmuc = snap.cmuc;
    ed.cliss_c2 = snap.cliss_c2;
    ed.cliss_c3 = snap.cliss_c3;
    ed.settings = snap.settings;
    ed.motion = snap.motion;
    ed.last_input = snap.input;
    ed.reference_on = snap.reference_on;
    ed.reference_settings = snap.reference_settings;
    // Comes last because the reference is computed from the points and settings just put back.
    recalc_reference(ed);
}

bool same_snapshot(const editor_snapshot& a, const editor_snapshot& b)
{
    // The sizes come first because the loop and the comparison below read b by the sizes of a.
    if (a.dim != b.dim || a.nodes.size() != b.nodes.size() || a.coefs.size() != b.coefs.size())
        return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
        if (!same_nodes(a.nodes[i], b.nodes[i]))
            return false;
    // The data pointer of an empty vector may be null, which memcmp must not be given even for a
    // length of zero.
    if (!a.coefs.empty() && std::memcmp(a.coefs.data(), b.coefs.data(), a.coefs.size() * sizeof(double)) != 0)
        return false;
    if (a.arcs.size() != b.arcs.size() ||
        (!a.arcs.empty() && std::memcmp(a.arcs.data(), b.arcs.data(), a.arcs.size() * sizeof(arc_panel)) != 0))
        return false;
    return same_bits(a.ulen, b.ulen) && same_bits(a.slen, b.slen) && same_bits(a.walk_s, b.walk_s) &&
           same_bits(a.walk_u, b.walk_u) && same_bits(a.walk_duds, b.walk_duds) &&
           a.walk_panel == b.walk_panel && a.cursor == b.cursor && a.cur == b.cur && a.pending == b.pending &&
           a.cont_cmd == b.cont_cmd && a.n_radio == b.n_radio && same_bits(a.c1n1, b.c1n1) &&
           same_bits(a.cmuc, b.cmuc) && same_bits(a.cliss_c2, b.cliss_c2) && same_bits(a.cliss_c3, b.cliss_c3) &&
           same_settings(a.settings, b.settings) && same_motion(a.motion, b.motion) && same_input(a.input, b.input) &&
           a.reference_on == b.reference_on && same_settings(a.reference_settings, b.reference_settings);
}
