/*
 * Lets tests loop over the schemes or pick one by name, then solve a run in place through the
 * entry's call pointer. The same entry supplies the degrees for the constraint check and the
 * weights for the minimum check, so a wrong field makes a test judge a solution by the wrong rule.
 * The objective must be built from the run as it was before the solve, because smoothing moves the
 * points.
 */
#pragma once

// Every scheme behind one calling form, with what the tests need to know
// about it: degrees, least n, criterion.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheme_support.h"
#include "schemes/schemes.h"

// Selects the weights in objective_of. KIND_SMOOTH is the one kind that gives points a weight and
// so lets them move; KIND_STD has no criterion to minimise.
enum scheme_kind { KIND_STD, KIND_CURV, KIND_LEN, KIND_MIX, KIND_SMOOTH };

struct scheme_entry {
    const char* name;
    // The two-segment entries hold 0 for inner, which degrees_of overwrites because both of their
    // segments are end segments.
    int first, inner, last;
    // With fixed points the free coefficients number the first degree minus 3 plus the other
    // degrees, against 4n conditions. calc_bi56 has 2 + 6 = 8 against 8, an exact fit; nseg_5minC
    // at n = 4 has 17 against 16, while n = 3 would give 12 against 12 and leave nothing to
    // optimise.
    int least;     // smallest n; two- and three-segment schemes take exactly this n
    bool fixed_n;  // two- and three-segment schemes
    scheme_kind kind;
    bool end_weight;  // takes C1N1
    // weight: C1N1 or Cmuc where the scheme takes one.
    scheme_status (*call)(run_data& run, double weight, double Cliss);
};

inline const std::vector<scheme_entry>& all_schemes()
{
    // Entries are initialised by position, so a field added or moved in the struct must be changed
    // in each row here. The lambdas must capture nothing in order to convert to the plain function
    // pointer. The table is built once, so references to its entries stay valid.
    static const std::vector<scheme_entry> table = {
        {"calc_bi56", 5, 0, 6, 2, true, KIND_STD, false,
         [](run_data& r, double, double) {
             // Blocks and lengths alternate along the run: two segments need three blocks, so r.n
             // must be 2.
             return calc_bi56(r.blocks[0], r.lens[0], r.blocks[1], r.lens[1], r.blocks[2], r.dim);
         }},
        {"calc_bi65", 6, 0, 5, 2, true, KIND_STD, false,
         [](run_data& r, double, double) {
             return calc_bi65(r.blocks[0], r.lens[0], r.blocks[1], r.lens[1], r.blocks[2], r.dim);
         }},
        {"calc_tri546", 5, 4, 6, 3, true, KIND_STD, false,
         [](run_data& r, double, double) {
             return calc_tri546(r.blocks[0], r.lens[0], r.blocks[1], r.lens[1], r.blocks[2], r.lens[2], r.blocks[3],
                                r.dim);
         }},
        {"calc_tri555", 5, 5, 5, 3, true, KIND_STD, false,
         [](run_data& r, double, double) {
             return calc_tri555(r.blocks[0], r.lens[0], r.blocks[1], r.lens[1], r.blocks[2], r.lens[2], r.blocks[3],
                                r.dim);
         }},
        {"calc_tri645", 6, 4, 5, 3, true, KIND_STD, false,
         [](run_data& r, double, double) {
             return calc_tri645(r.blocks[0], r.lens[0], r.blocks[1], r.lens[1], r.blocks[2], r.lens[2], r.blocks[3],
                                r.dim);
         }},
        {"calc_n6445", 6, 4, 5, 3, false, KIND_STD, false,
         [](run_data& r, double, double) { return calc_n6445(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"calc_n5446", 5, 4, 6, 3, false, KIND_STD, false,
         [](run_data& r, double, double) { return calc_n5446(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"nseg_6minC", 6, 6, 6, 2, false, KIND_CURV, false,
         [](run_data& r, double, double) { return nseg_6minC(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"nseg_5minC", 5, 5, 5, 4, false, KIND_CURV, false,
         [](run_data& r, double, double) { return nseg_5minC(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"nseg_656minC", 6, 5, 6, 3, false, KIND_CURV, true,
         [](run_data& r, double w, double) { return nseg_656minC(r.ptrs(), r.lens.data(), r.n, r.dim, w); }},
        {"nseg_6minL", 6, 6, 6, 2, false, KIND_LEN, false,
         [](run_data& r, double, double) { return nseg_6minL(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"nseg_5minL", 5, 5, 5, 4, false, KIND_LEN, false,
         [](run_data& r, double, double) { return nseg_5minL(r.ptrs(), r.lens.data(), r.n, r.dim); }},
        {"nseg_656minL", 6, 5, 6, 3, false, KIND_LEN, true,
         [](run_data& r, double w, double) { return nseg_656minL(r.ptrs(), r.lens.data(), r.n, r.dim, w); }},
        {"nseg_6minLC", 6, 6, 6, 2, false, KIND_MIX, false,
         [](run_data& r, double w, double) { return nseg_6minLC(r.ptrs(), r.lens.data(), r.n, r.dim, w); }},
        {"nseg_5minLC", 5, 5, 5, 4, false, KIND_MIX, false,
         [](run_data& r, double w, double) { return nseg_5minLC(r.ptrs(), r.lens.data(), r.n, r.dim, w); }},
        {"nseg_656minLC", 6, 5, 6, 3, false, KIND_MIX, false,
         [](run_data& r, double w, double) { return nseg_656minLC(r.ptrs(), r.lens.data(), r.n, r.dim, w); }},
        {"nseg_6minLC_liss", 6, 6, 6, 2, false, KIND_SMOOTH, false,
         [](run_data& r, double w, double s) {
             // The smoothing value goes before the weight here, the reverse of the lambda's own
             // parameters. Both are doubles, so a swap would compile unnoticed.
             return nseg_6minLC_liss(r.ptrs(), r.lens.data(), r.n, r.dim, r.precs.data(), s, w);
         }},
        {"nseg_5minLC_liss", 5, 5, 5, 4, false, KIND_SMOOTH, false,
         [](run_data& r, double w, double s) {
             return nseg_5minLC_liss(r.ptrs(), r.lens.data(), r.n, r.dim, r.precs.data(), s, w);
         }},
        {"nseg_656minLC_liss", 6, 5, 6, 3, false, KIND_SMOOTH, false,
         [](run_data& r, double w, double s) {
             return nseg_656minLC_liss(r.ptrs(), r.lens.data(), r.n, r.dim, r.precs.data(), s, w);
         }},
    };
    return table;
}

inline const scheme_entry& scheme_named(const char* name)
{
    // Compares text through std::string; == on the two char pointers would compare addresses.
    for (const scheme_entry& e : all_schemes())
        if (std::string(e.name) == name)
            return e;
    throw std::runtime_error(std::string("no scheme ") + name);
}

inline std::vector<int> degrees_of(const scheme_entry& e, int n)
{
    // For nseg_656minC with n = 5 this gives 6, 5, 5, 5, 6.
    return degrees_of(n, e.first, e.inner, e.last);
}

// The objective that a scheme minimises, computed independently: weights as
// the scheme's documentation states them.
inline objective_terms objective_of(const scheme_entry& e, const run_data& original, double weight, double Cliss, int c)
{
    const int n = original.n;
    objective_terms s;
    s.seg_w.assign(n, 1.0);
    // Clamped for the mixed and smoothing criteria, so that neither 1 - W nor W goes negative; a
    // weight of 1.3 counts as 1. The end weight further down uses the unclamped value.
    double W = std::min(std::max(weight, 0.0), 1.0);
    // The mean squared length, 12.5 for lengths 3 and 4. It gives the curvature integral the same
    // dimension as the length integral, so the balance set by W does not depend on the size of the
    // run.
    double Lsq = 0.0;
    for (double L : original.lens)
        Lsq += L * L;
    Lsq /= n;
    switch (e.kind) {
    case KIND_CURV:
    case KIND_LEN:
        // Weights the first and last segments against 1 for the inner ones: 0.4 with n = 4 gives
        // 0.4, 1, 1, 0.4.
        if (e.end_weight)
            s.seg_w[0] = s.seg_w[n - 1] = weight;
        s.len_w = e.kind == KIND_LEN ? 1.0 : 0.0;
        s.curv_w = e.kind == KIND_CURV ? 1.0 : 0.0;
        break;
    case KIND_MIX:
        s.len_w = 1 - W;
        s.curv_w = W * Lsq;
        break;
    case KIND_SMOOTH: {
        // The upper bound keeps the tangent below its pole at 1, and the lower one keeps T
        // positive. A Cliss of 0.5 gives T = 1.
        const double sl = std::min(std::max(Cliss, 0.0001), 0.99);
        const double T = std::tan(sl * std::acos(-1.0) / 2);
        s.seg_w.assign(n, T);
        s.len_w = 1 - W;
        s.curv_w = W * Lsq;
        for (int j = 0; j <= n; ++j) {
            // A larger T weights the integrals more and the point distances less, so both changes
            // favour smoothness. With T = 1 a radius of 2 gives 4; radius 0 gives 0, which
            // objective and minimum_defect treat as a fixed point. The entry is still pushed, to
            // keep point_w and orig aligned with the block index.
            s.point_w.push_back(T * original.precs[j] * original.precs[j]);
            s.orig.push_back(original.a(j, 0, c));
        }
        break;
    }
    // The standard schemes keep both integral weights at 0, so their objective is zero for any
    // run.
    default: break;
    }
    return s;
}
