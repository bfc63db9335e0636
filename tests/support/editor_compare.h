// Bit-for-bit comparison of editor states: the trajectory with every
// computed field, the current point, the settings and the weights. A copy
// is taken field by field, independently of the program's documents.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"

inline bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct node_copy {
    int type;
    double u0, len, prec;
    std::vector<double> coef;
    bool tail;
};

struct editor_copy {
    std::vector<node_copy> nodes;
    double ulen = 0.0;
    int current = -1;
    calc_settings settings;
    int cont_cmd = 0, n_radio = 0;
    double c1n1 = 0.0, cmuc = 0.0, cliss_c2 = 0.0, cliss_c3 = 0.0;
};

inline editor_copy copy_editor(const editor_state& ed)
{
    editor_copy c;
    int i = 0;
    for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next, ++i) {
        c.nodes.push_back({n->type, n->u0, n->len, n->prec, n->coef, n->next == nullptr});
        if (n == ed.cur)
            c.current = i;
    }
    c.ulen = ed.traj->ulen;
    c.settings = ed.settings;
    c.cont_cmd = ed.cont_cmd;
    c.n_radio = ed.n_radio;
    c.c1n1 = ed.c1n1;
    c.cmuc = ed.cmuc;
    c.cliss_c2 = ed.cliss_c2;
    c.cliss_c3 = ed.cliss_c3;
    return c;
}

// A trajectory alone (another than the editor's, such as its reference),
// copied as the editor's is.
inline editor_copy copy_traj(const trajlist* t)
{
    editor_copy c;
    for (const segtraj* n = t->head; n != nullptr; n = n->next)
        c.nodes.push_back({n->type, n->u0, n->len, n->prec, n->coef, n->next == nullptr});
    c.ulen = t->ulen;
    return c;
}

// The coefficient rows of a node that hold something: the rows of its
// segment (0..degree, the line's 0..3, the arc's 0..2 and 4), row 1 of the
// tail (the end tangent) and the passage point. Rows above a segment's
// degree keep whatever an earlier computation left there and are read by
// nothing. A single point is not computed: of its node only the point, the
// type, the radius and row 1 (the tangent a later computation may keep)
// mean anything; the tail starts no segment, its u0 and len are left over too.
inline bool row_holds_value(int type, bool tail, int row, bool computed)
{
    if (row == PT_ROW || row == 1)
        return true;
    if (!computed)
        return false;
    if (tail)
        return row == 0;
    if (type >= 1)
        return row <= type;
    if (type == SEG_LINE)
        return row <= 3;
    if (type == SEG_CIRCLE)
        return row <= 2 || row == 4;
    return row == 0;
}

inline bool row_holds_value(const segtraj* n, int row, bool computed)
{
    return row_holds_value(n->type, n->next == nullptr, row, computed);
}

// Empty when equal, else the first difference.
inline std::string editor_difference(const editor_copy& a, const editor_copy& b)
{
    std::ostringstream out;
    out.precision(17);
    if (a.nodes.size() != b.nodes.size())
        return "count " + std::to_string(a.nodes.size()) + " / " + std::to_string(b.nodes.size());
    const bool computed = a.nodes.size() >= 2;
    if (computed && !same_bits(a.ulen, b.ulen))
        return "ulen";
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const node_copy& na = a.nodes[i];
        const node_copy& nb = b.nodes[i];
        const std::string node = "node " + std::to_string(i) + ": ";
        if (na.type != nb.type)
            return node + "type " + std::to_string(na.type) + " / " + std::to_string(nb.type);
        if (!same_bits(na.prec, nb.prec) ||
            (computed && !na.tail && (!same_bits(na.u0, nb.u0) || !same_bits(na.len, nb.len))))
            return node + "u0, len or prec";
        const int dim = int(na.coef.size()) / COEF_ROWS;
        for (std::size_t k = 0; k < na.coef.size(); ++k)
            if (row_holds_value(na.type, na.tail, int(k) / dim, computed) && !same_bits(na.coef[k], nb.coef[k])) {
                out << node << "coef row " << int(k) / dim << "[" << int(k) % dim << "] " << na.coef[k] << " / "
                    << nb.coef[k];
                return out.str();
            }
    }
    if (a.current != b.current)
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

inline std::string editor_difference(const editor_state& a, const editor_state& b)
{
    return editor_difference(copy_editor(a), copy_editor(b));
}
