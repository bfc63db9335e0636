#include "compute/calc_work.h"
#include "compute/compute.h"
#include "model/fatal.h"
#include "schemes/schemes.h"

// Computes one run of polynomial segments: assigns the degrees, completes the
// end data the C3 schemes take, and calls exactly one scheme.

namespace {

// Degrees (first / interior / last segment) of the N-segment options 0..10.
struct degree_pattern {
    int first, inner, last;
};
constexpr degree_pattern n_degrees[11] = {
    {6, 4, 5}, {5, 4, 6}, {6, 6, 6}, {5, 5, 5}, {6, 5, 6}, {6, 6, 6},
    {5, 5, 5}, {6, 5, 6}, {6, 6, 6}, {5, 5, 5}, {6, 5, 6},
};

// The N-segment option actually used for a run of m segments: the options a
// short run cannot carry are replaced by the nearest one it can.
int remap_n_option(int q, int m)
{
    switch (q) {
    case 0:
    case 1: return m < 3 ? 2 : q;
    case 3:
    case 6:
    case 9:
        if (m == 3)
            return q + 1;
        return m < 3 ? q - 1 : q;
    case 4:
    case 7:
    case 10: return m < 3 ? q - 2 : q;
    default: return q;
    }
}

// Zeroes rows first..3 of a block.
void zero_rows(double* block, int first, int dim)
{
    for (int r = first; r <= 3; ++r)
        for (int j = 0; j < dim; ++j)
            block[r * dim + j] = 0.0;
}

// A failed run: its status, the French line of the process-ending entry
// points (null: they go on), and its segment count.
calc_report run_failure(calc_status status, const char* message, int m)
{
    calc_report r;
    r.status = status;
    r.message = message;
    r.nbseg = m;
    return r;
}

}  // namespace

calc_report try_select_scheme(segtraj* first, int s, int e, int nbseg, int cont_type, int bi_option, int tri_option,
                              int n_option, double C1N1, double Cmuc, double Cliss)
{
    const int dim = first->dim;
    int m = nbseg;
    if (s >= CONS_C2)
        ++m;
    if (e >= CONS_C2)
        ++m;

    const bool smoothing = cont_type == CONT_C2_SMOOTH || cont_type == CONT_C3_SMOOTH;
    const bool tolerance = cont_is_tolerance(cont_type);
    const bool movable = cont_moves_points(cont_type);
    calc_work& work = thread_calc_work();
    const std::size_t count = static_cast<std::size_t>(m) + 1;
    if (!grow_work(work.nodes, count) || !grow_work(work.blocks, count) || !grow_work(work.lens, count) ||
        (movable && !grow_work(work.precs, count)))
        return run_failure(CALC_NO_MEMORY, CALC_ERROR_MESSAGE, m);
    auto& nodes = work.nodes;
    auto& blocks = work.blocks;
    auto& lens = work.lens;
    auto& precs = work.precs;
    segtraj* node = first;
    for (int k = 0; k < m; ++k) {
        nodes[k] = node;
        blocks[k] = node->coef.data();
        lens[k] = node->len;
        if (movable)
            precs[k] = node->prec;
        node = node->next;
    }
    nodes[m] = node;
    blocks[m] = node->coef.data();
    if (movable)
        precs[m] = node->prec;
    // An end joined to a line or an arc has been placed by that fixed segment
    // already: smoothing it would leave a gap between the two. It keeps its
    // position, as the C2 smoothing spline keeps a code-2 end.
    if (movable && s >= CONS_C2)
        precs[0] = 0.0;
    if (movable && e >= CONS_C2)
        precs[m] = 0.0;

    auto set_degrees = [&](int d_first, int d_inner, int d_last) {
        for (int k = 1; k < m - 1; ++k)
            nodes[k]->type = d_inner;
        nodes[0]->type = d_first;
        nodes[m - 1]->type = d_last;
    };

    if (s < CONS_C3 && e < CONS_C3 && cont_is_c2(cont_type)) {
        set_degrees(s == CONS_C2 ? 4 : 3, 3, e == CONS_C2 ? 4 : 3);
        if (tolerance) {
            const int status = try_tolspline(blocks.data(), lens.data(), s, e, m, dim, precs.data());
            if (status != SCHEME_OK)
                return run_failure(static_cast<calc_status>(status), CALC_ERROR_MESSAGE, m);
        } else if (cont_type == CONT_C2) {
            if (try_trisplin(blocks.data(), lens.data(), s, e, m, dim) != CALC_OK)
                return run_failure(CALC_NO_MEMORY, TRISPLIN_MEMORY_MESSAGE, m);
        } else if (try_lispline(blocks.data(), lens.data(), s, e, m, dim, precs.data(), Cliss) != CALC_OK) {
            return run_failure(CALC_NO_MEMORY, LISPLINE_MEMORY_MESSAGE, m);
        }
        return calc_report{};
    }

    // C3 schemes take position, tangent, second and third derivative rows at
    // both ends: a free end gets the chord as its tangent and zero higher
    // rows, a tangent end zero higher rows. A free start that was computed
    // before keeps its stored tangent.
    double* b0 = blocks[0];
    double* bm = blocks[m];
    const int start_type = first->type;
    zero_rows(b0, s < CONS_TANGENT ? 2 : s + 1, dim);
    zero_rows(bm, e < CONS_TANGENT ? 2 : e + 1, dim);
    if (s < CONS_TANGENT && start_type == SEG_POLY)
        for (int j = 0; j < dim; ++j)
            b0[dim + j] = (blocks[1][j] - b0[j]) / lens[0];
    if (e < CONS_TANGENT)
        for (int j = 0; j < dim; ++j)
            bm[dim + j] = (bm[j] - blocks[m - 1][j]) / lens[m - 1];

    // The two- and three-segment schemes: a singular system leaves the run
    // with the coefficients it held, and the computation goes on.
    auto small_result = [m](scheme_status status) {
        return status == SCHEME_OK ? calc_report{} : run_failure(CALC_SINGULAR, nullptr, m);
    };
    if (m == 2 && (bi_option == 1 || bi_option == 2)) {
        if (bi_option == 1) {
            set_degrees(5, 5, 6);
            return small_result(calc_bi56(blocks[0], lens[0], blocks[1], lens[1], blocks[2], dim));
        }
        set_degrees(6, 6, 5);
        return small_result(calc_bi65(blocks[0], lens[0], blocks[1], lens[1], blocks[2], dim));
    }
    if (m == 3 && tri_option >= 1 && tri_option <= 3) {
        double* const* B = blocks.data();
        const double* L = lens.data();
        if (tri_option == 1) {
            set_degrees(5, 4, 6);
            return small_result(calc_tri546(B[0], L[0], B[1], L[1], B[2], L[2], B[3], dim));
        }
        if (tri_option == 2) {
            set_degrees(5, 5, 5);
            return small_result(calc_tri555(B[0], L[0], B[1], L[1], B[2], L[2], B[3], dim));
        }
        set_degrees(6, 4, 5);
        return small_result(calc_tri645(B[0], L[0], B[1], L[1], B[2], L[2], B[3], dim));
    }

    const int q = remap_n_option(n_option, m);
    if (q < 0 || q > 10)
        return run_failure(CALC_BAD_OPTION, CALC_ERROR_MESSAGE, m);
    set_degrees(n_degrees[q].first, n_degrees[q].inner, n_degrees[q].last);
    double* const* B = blocks.data();
    const double* L = lens.data();
    const double* S = precs.data();
    scheme_status status = SCHEME_OK;
    switch (q) {
    case 0: status = calc_n6445(B, L, m, dim); break;
    case 1: status = calc_n5446(B, L, m, dim); break;
    case 2: status = nseg_6minC(B, L, m, dim); break;
    case 3: status = nseg_5minC(B, L, m, dim); break;
    case 4: status = nseg_656minC(B, L, m, dim, C1N1); break;
    case 5: status = nseg_6minL(B, L, m, dim); break;
    case 6: status = nseg_5minL(B, L, m, dim); break;
    case 7: status = nseg_656minL(B, L, m, dim, C1N1); break;
    case 8:
        status = tolerance   ? nseg_6minLC_tol(B, L, m, dim, S, Cmuc)
                 : smoothing ? nseg_6minLC_liss(B, L, m, dim, S, Cliss, Cmuc)
                             : nseg_6minLC(B, L, m, dim, Cmuc);
        break;
    case 9:
        status = tolerance   ? nseg_5minLC_tol(B, L, m, dim, S, Cmuc)
                 : smoothing ? nseg_5minLC_liss(B, L, m, dim, S, Cliss, Cmuc)
                             : nseg_5minLC(B, L, m, dim, Cmuc);
        break;
    default:
        status = tolerance   ? nseg_656minLC_tol(B, L, m, dim, S, Cmuc)
                 : smoothing ? nseg_656minLC_liss(B, L, m, dim, S, Cliss, Cmuc)
                             : nseg_656minLC(B, L, m, dim, Cmuc);
        break;
    }
    if (status != SCHEME_OK)
        return run_failure(static_cast<calc_status>(status), CALC_ERROR_MESSAGE, m);
    return calc_report{};
}

void select_scheme(segtraj* first, int s, int e, int nbseg, int cont_type, int bi_option, int tri_option, int n_option,
                   double C1N1, double Cmuc, double Cliss)
{
    const calc_report r = try_select_scheme(first, s, e, nbseg, cont_type, bi_option, tri_option, n_option, C1N1, Cmuc,
                                            Cliss);
    if (r.message != nullptr)
        fatal_exit(r.message);
}
