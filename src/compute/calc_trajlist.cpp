#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "compute/calc_work.h"
#include "compute/compute.h"
#include "eval/eval.h"
#include "linalg/linalg.h"
#include "model/fatal.h"
#include "schemes/band_system.h"

// Recomputes the whole trajectory: start positions, lengths and global
// parameter, the fixed segments (lines, circle pairs) with the end data they
// impose on their neighbours, then every run of polynomial segments.

calc_work& thread_calc_work()
{
    thread_local calc_work w;
    return w;
}

void trim_calc_work(calc_work& w, std::size_t count)
{
    // Every run has at most count nodes; the C2 smoothing spline takes the
    // most per node (nine vectors).
    auto trim = [](auto& v, std::size_t need) {
        if (v.capacity() > 4 * need + 4096)
            std::remove_reference_t<decltype(v)>().swap(v);
    };
    trim(w.code, count);
    trim(w.nodes, count);
    trim(w.blocks, count);
    trim(w.lens, count);
    trim(w.precs, count);
    trim(w.spline, 9 * count);
    band_trim_to(thread_band_work(), count);
}

namespace {

// One relaxed increment per whole computation.
std::atomic<unsigned long> calc_calls{0};

// The arc through A, B and C = B's next, as the two segments A->B and B->C on
// one circle. Fills len, u0 and the rows of A and B, the start data of C, and
// adds A's length to ulen. w holds dim doubles.
void circle_pair(trajlist* traj, segtraj* A, double L1, double* w)
{
    const int dim = traj->dim;
    segtraj* B = A->next;
    segtraj* C = B->next;
    const double* PA = A->row(0);
    const double* PB = B->row(0);
    const double* PC = C->row(0);
    double* TA = A->row(1);
    double* TB = B->row(1);
    double* u1 = A->row(2);
    double* u2 = B->row(2);

    const double L2 = dist_vec(PB, PC, dim);
    double c1 = 0.0, c2 = 0.0;
    const double nv = form_arc_cosines(PA, PB, PC, dim, L1, L2, u1, u2, TB, c1, c2);
    for (int j = 0; j < dim; ++j)
        TB[j] = TB[j] / nv;
    // Tangent at A: the tangent at B reflected about the chord AB.
    for (int j = 0; j < dim; ++j)
        TA[j] = 2 * c1 * u1[j] - TB[j];
    // Component of the chord AB normal to TA, pointing to the centre.
    for (int j = 0; j < dim; ++j)
        w[j] = L1 * u1[j] - L1 * c1 * TA[j];
    const double nw = norm_vec(w, dim);
    const double R = 0.5 * L1 * L1 / nw;
    const double theta1 = 2 * std::acos(c1);
    const double theta2 = 2 * std::acos(c2);
    // Vectors from A and from B to the centre.
    for (int j = 0; j < dim; ++j)
        u1[j] = (R / nw) * w[j];
    for (int j = 0; j < dim; ++j)
        u2[j] = PA[j] - PB[j] + u1[j];
    // Scale to the row convention: unit tangents, rows 2 = N / (2R).
    const double k1 = theta1 / (R * theta1);
    const double k2 = theta2 / (R * theta2);
    for (int j = 0; j < dim; ++j) {
        TA[j] *= k1 * R;
        TB[j] *= k2 * R;
        u1[j] *= 0.5 * k1 * k1;
        u2[j] *= 0.5 * k2 * k2;
    }
    A->row(4)[0] = R;
    A->row(4)[1] = theta1;
    B->row(4)[0] = R;
    B->row(4)[1] = theta2;

    A->len = R * theta1;
    d3Mdu_segtraj(A->row(3), 0.0, A);
    for (int j = 0; j < dim; ++j)
        A->row(3)[j] /= 6;

    B->len = R * theta2;
    d1Mdu_segtraj(C->row(1), B->len, B);
    d2Mdu_segtraj(C->row(2), B->len, B);
    d3Mdu_segtraj(C->row(3), B->len, B);
    for (int j = 0; j < dim; ++j) {
        C->row(2)[j] /= 2;
        C->row(3)[j] /= 6;
    }

    A->u0 = traj->ulen;
    traj->ulen += R * theta1;
}

// Three points with free ends: one parabola in the accumulated chord
// parameter, written as two degree-2 segments.
void bi_parabola(double* b0, double L1, double* b1, double L2, const double* b2, int dim)
{
    for (int j = 0; j < dim; ++j) {
        const double d1 = (b1[j] - b0[j]) / L1;
        const double d2 = (b2[j] - b1[j]) / L2;
        const double c = (d2 - d1) / (L1 + L2);
        b0[2 * dim + j] = c;
        b1[2 * dim + j] = c;
        b0[dim + j] = d1 - L1 * c;
        b1[dim + j] = d2 - L2 * c;
    }
}

}  // namespace

unsigned long calc_trajlist_calls()
{
    return calc_calls.load(std::memory_order_relaxed);
}

calc_report try_calc_trajlist(trajlist* traj, int start_code, int end_code, int cont_type, int bi_option,
                              int tri_option, int n_option, double C1N1, double Cmuc, double Cliss)
{
    calc_calls.fetch_add(1, std::memory_order_relaxed);
    calc_report report;
    if (traj->count < 2)
        return report;
    const int dim = traj->dim;
    const int fixed_code = cont_is_c2(cont_type) ? CONS_C2 : CONS_C3;

    calc_work& work = thread_calc_work();
    const std::size_t count = static_cast<std::size_t>(traj->count);
    trim_calc_work(work, count);
    auto& code = work.code;
    if (!grow_work(code, count) || !grow_work(work.point, static_cast<std::size_t>(dim > 0 ? dim : 0))) {
        report.status = CALC_NO_MEMORY;
        report.message = CALC_ERROR_MESSAGE;
        return report;
    }
    std::fill_n(code.begin(), count, 0);
    code[0] = start_code;
    code[count - 1] = end_code;

    for (segtraj* n = traj->head; n != nullptr; n = n->next)
        for (int j = 0; j < dim; ++j)
            n->row(0)[j] = n->row(PT_ROW)[j];
    traj->ulen = 0.0;

    // Lengths, global parameter and fixed segments.
    int i = 0;
    for (segtraj* A = traj->head; A != traj->tail; A = A->next, ++i) {
        segtraj* B = A->next;
        const double L = dist_vec(A->row(0), B->row(0), dim);
        segtraj* cur = A;
        if (A->type == SEG_LINE) {
            for (int j = 0; j < dim; ++j) {
                A->row(1)[j] = (B->row(0)[j] - A->row(0)[j]) / L;
                A->row(2)[j] = 0.0;
                A->row(3)[j] = 0.0;
                B->row(1)[j] = A->row(1)[j];
                B->row(2)[j] = 0.0;
                B->row(3)[j] = 0.0;
            }
            code[i] = fixed_code;
            code[i + 1] = fixed_code;
            A->len = L;
        } else if (A->type == SEG_CIRCLE) {
            // The arc needs a third point, and its second half is evaluated
            // by the type of B: a type evaluation does not treat would end
            // the process there.
            if (B->next == nullptr || B->type == SEG_POLY || B->type < SEG_CIRCLE) {
                report.status = CALC_BAD_ARC;
                report.message = B->next == nullptr ? CALC_ERROR_MESSAGE
                                                    : "Type de trajectoire inconnu dans d1Mdu_segtraj";
                report.first = i;
                report.nbseg = 2;
                return report;
            }
            circle_pair(traj, A, L, work.point.data());
            code[i] = fixed_code;
            code[i + 2] = fixed_code;
            cur = B;
            A = B;
            ++i;
        } else {
            if (A->type < 0)
                std::puts("Type d'arc de trajectoire non traite par calc_trajlist !");
            A->len = L;
        }
        cur->u0 = traj->ulen;
        traj->ulen += cur->len;
    }

    // Runs of polynomial segments between fixed segments and the two ends.
    segtraj* run_first = nullptr;
    int run_index = 0;
    int run_segs = 0;
    i = 0;
    for (segtraj* A = traj->head; A != traj->tail; A = A->next, ++i) {
        if (A->type < 0) {
            run_first = nullptr;
            continue;
        }
        if (run_first == nullptr) {
            run_first = A;
            run_index = i;
            run_segs = 0;
        }
        ++run_segs;
        // A segment of an unknown negative type ends the run too (its start
        // code stays 0), so that it belongs to no run.
        const int end = code[i + 1];
        if (!(end >= 1 && end <= 3) && A->next != traj->tail && A->next->type >= 0)
            continue;

        const int s = code[run_index];
        const int e = end;
        if (run_segs == 1) {
            calc_monoseg(run_first, s < 0 ? 0 : s, e);
        } else if (run_segs == 2 && run_first == traj->head && A->next == traj->tail && s <= 0 && s >= -1 && e <= 0 &&
                   e >= -1 && !cont_is_tolerance(cont_type)) {
            // Three points with free ends: one parabola, except under the
            // tolerance types, whose schemes take the two segments.
            segtraj* second = run_first->next;
            run_first->type = 2;
            second->type = 2;
            bi_parabola(run_first->coef.data(), run_first->len, second->coef.data(), second->len,
                        traj->tail->coef.data(), dim);
        } else {
            int m = run_segs;
            if (s == CONS_C2 || s == CONS_C3)
                --m;
            if (e == CONS_C2 || e == CONS_C3)
                --m;
            calc_report r = try_select_scheme(run_first, s, e, m, cont_type, bi_option, tri_option, n_option, C1N1,
                                              Cmuc, Cliss);
            // The first failure is kept, unless a failure that stops the
            // computation follows one that did not.
            if (r.status != CALC_OK && (report.status == CALC_OK || r.message != nullptr)) {
                r.first = run_index;
                report = r;
            }
            if (report.message != nullptr)
                return report;
        }
        run_first = nullptr;
    }
    return report;
}

void calc_trajlist(trajlist* traj, int start_code, int end_code, int cont_type, int bi_option, int tri_option,
                   int n_option, double C1N1, double Cmuc, double Cliss)
{
    const calc_report r = try_calc_trajlist(traj, start_code, end_code, cont_type, bi_option, tri_option, n_option,
                                            C1N1, Cmuc, Cliss);
    if (r.message != nullptr)
        fatal_exit(r.message);
}
