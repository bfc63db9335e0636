// Bit-for-bit comparison of two editor states: the trajectory with every
// computed field, the current point, the settings and the weights.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "editor/editor.h"

inline bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline int node_index(const trajlist* t, const segtraj* node)
{
    int i = 0;
    for (const segtraj* n = t->head; n != nullptr; n = n->next, ++i)
        if (n == node)
            return i;
    return -1;
}

// The coefficient rows of a node that hold something: the rows of its
// segment (0..degree, the line's 0..3, the arc's 0..2 and 4), row 1 of the
// tail (the end tangent) and the passage point. Rows above a segment's
// degree keep whatever an earlier computation left there and are read by
// nothing. A single point is not computed: of its node only the point, the
// type, the radius and row 1 (the tangent a later computation may keep)
// mean anything; the tail starts no segment, its u0 and len are left over too.
inline bool row_holds_value(const segtraj* n, int row, bool computed)
{
    if (row == PT_ROW || row == 1)
        return true;
    if (!computed)
        return false;
    if (n->next == nullptr)
        return row == 0;
    if (n->type >= 1)
        return row <= n->type;
    if (n->type == SEG_LINE)
        return row <= 3;
    if (n->type == SEG_CIRCLE)
        return row <= 2 || row == 4;
    return row == 0;
}

// Empty when equal, else the first difference.
inline std::string editor_difference(const editor_state& a, const editor_state& b)
{
    std::ostringstream out;
    out.precision(17);
    const trajlist* ta = a.traj;
    const trajlist* tb = b.traj;
    if (ta->count != tb->count)
        return "count " + std::to_string(ta->count) + " / " + std::to_string(tb->count);
    const bool computed = ta->count >= 2;
    if (computed && !same_bits(ta->ulen, tb->ulen))
        return "ulen";
    int i = 0;
    for (const segtraj *na = ta->head, *nb = tb->head; na != nullptr; na = na->next, nb = nb->next, ++i) {
        const std::string node = "node " + std::to_string(i) + ": ";
        if (na->type != nb->type)
            return node + "type " + std::to_string(na->type) + " / " + std::to_string(nb->type);
        if (!same_bits(na->prec, nb->prec) || (computed && na->next != nullptr && (!same_bits(na->u0, nb->u0) || !same_bits(na->len, nb->len))))
            return node + "u0, len or prec";
        for (std::size_t k = 0; k < na->coef.size(); ++k)
            if (row_holds_value(na, int(k) / na->dim, computed) && !same_bits(na->coef[k], nb->coef[k])) {
                out << node << "coef row " << int(k) / na->dim << "[" << int(k) % na->dim << "] " << na->coef[k]
                    << " / " << nb->coef[k];
                return out.str();
            }
    }
    if (node_index(ta, a.cur) != node_index(tb, b.cur))
        return "current point";
    const calc_settings& sa = a.settings;
    const calc_settings& sb = b.settings;
    if (sa.start_code != sb.start_code || sa.end_code != sb.end_code || sa.cont_type != sb.cont_type ||
        sa.bi_option != sb.bi_option || sa.tri_option != sb.tri_option || sa.n_option != sb.n_option ||
        !same_bits(sa.c1n1, sb.c1n1) || !same_bits(sa.cmuc, sb.cmuc) || !same_bits(sa.cliss, sb.cliss))
        return "settings";
    if (a.cont_cmd != b.cont_cmd || a.n_radio != b.n_radio || !same_bits(a.c1n1, b.c1n1) ||
        !same_bits(a.cmuc, b.cmuc) || !same_bits(a.cliss_c2, b.cliss_c2) || !same_bits(a.cliss_c3, b.cliss_c3))
        return "editor weights or choices";
    return {};
}
