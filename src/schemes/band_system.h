#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "linalg/linalg.h"
#include "schemes/c3_system.h"

// Banded solve of the N-segment systems. An assembly written for the dense
// matrix (entries put by equation and variable number, right sides by
// equation number) is replayed into band storage: each equation and each
// variable has a place in the band order and a scale factor, so that the
// system actually solved is diag(row_scale) A diag(col_scale) permuted, and
// x = col_scale * y.
//
// The storage is kept per thread and reused from one solve to the next, so
// a recomputation allocates nothing once the largest run has been seen, and
// two threads can solve at the same time.

// What the band widths of a system depend on: the assembly (kind), its
// criterion and degrees, and the number of segments. A system of the same
// shape as one of the last few measured keeps the widths measured for it, so
// that a trajectory of several runs does not measure them again at each
// recomputation.
struct band_shape {
    int kind = -1;  // -1: none measured yet
    int crit = 0;
    int first = 0;
    int inner = 0;
    int last = 0;
    int nbseg = 0;
    friend bool operator==(const band_shape&, const band_shape&) = default;
};

constexpr int BAND_INTERP = 0;  // kind: the standard interpolation system
constexpr int BAND_OPT = 1;     // kind: the optimising schemes' systems

// Band widths measured for a shape.
struct band_widths {
    band_shape shape;
    int ml = 0;
    int mu = 0;
};

// Number of shapes whose widths are kept.
constexpr std::size_t BAND_SHAPES_KEPT = 8;

// Refinement state of one right side: each is refined on its own, so that a
// coordinate's solution does not depend on the others.
struct band_refine_side {
    double error = 0.0;  // backward error of the current solution
    double last = 0.0;   // backward error before the last correction
    double first = 0.0;  // backward error the first attempt left
    bool active = false;
    bool correct = false;  // corrected at this step
    bool retry = false;    // takes the second attempt
};

struct band_work {
    std::array<band_widths, BAND_SHAPES_KEPT> measured;  // the last shapes measured
    std::size_t next_measured = 0;                       // slot the next measure fills
    int order = 0;
    int dim = 0;
    int ml = 0;
    int mu = 0;
    int lda = 0;
    // Indexed by dense equation / variable number.
    std::vector<int, work_allocator<int>> row_pos;
    std::vector<int, work_allocator<int>> col_pos;
    work_vector row_scale;
    work_vector col_scale;
    // dim right sides in dense order (vector b for coordinate dim-1-b, as
    // the dense assembly writes them); after band_solve, the solutions in
    // dense variable order.
    work_vector rhs;
    work_vector band;  // lda * order
    work_vector y;     // dim vectors in band order
    std::vector<int, work_allocator<int>> piv;
    work_vector weights;  // point weights of the smoothing schemes
    // Refinement, dim vectors in dense order each: the right sides as
    // assembled, the residual b - A x and |A| |x| + |b| by equation, and the
    // solutions before the last correction.
    work_vector given;
    std::vector<long double, work_allocator<long double>> residual;
    work_vector magnitude;
    work_vector previous;
    work_vector first;  // the solutions of the first attempt
    std::vector<band_refine_side, work_allocator<band_refine_side>> sides;  // dim
    // What the last band_solve_refined did: correction steps (over all right
    // sides), and whether it took the unscaled second attempt.
    int refine_steps = 0;
    bool unscaled = false;
};

// The calling thread's work storage.
band_work& thread_band_work();

// Storage kept from one solve to the next, in bytes (about 27000 segments
// of the mixed schemes): a larger solve releases its storage when it is
// done, so that one long computation does not keep it for good.
constexpr std::size_t BAND_KEEP_BYTES = std::size_t{64} << 20;

std::size_t band_bytes(const band_work& w);

// Releases the storage of w when it holds more than BAND_KEEP_BYTES; run on
// leaving a solve.
struct band_trim {
    band_work& w;
    explicit band_trim(band_work& work) : w(work) {}
    band_trim(const band_trim&) = delete;
    band_trim& operator=(const band_trim&) = delete;
    ~band_trim();
};

// Sizes the order-indexed storage for a system of the given order and dim
// right sides, every place unset, scales 1, right sides 0. False when it
// cannot be had or would pass C3_WORK_LIMIT.
bool band_prepare(band_work& w, std::size_t order, int dim);

// Places dense equation row and dense variable col at band position pos
// with the given scales.
inline void band_place(band_work& w, int row, int col, int pos, double row_scale, double col_scale)
{
    w.row_pos[row] = pos;
    w.col_pos[col] = pos;
    w.row_scale[row] = row_scale;
    w.col_scale[col] = col_scale;
}

// Entry writer handed to an assembly: without band storage (band_measure)
// it measures the band widths, with it (band_writer) it writes the scaled
// entries.
struct band_sink {
    band_work* w;
    double* band;
    void operator()(int row, int col, double value)
    {
        const int i = w->row_pos[row];
        const int j = w->col_pos[col];
        if (band == nullptr) {
            w->ml = std::max(w->ml, i - j);
            w->mu = std::max(w->mu, j - i);
            return;
        }
        band[band_index(w->lda, w->ml, w->mu, i, j)] = w->row_scale[row] * value * w->col_scale[col];
    }
};

// Sets the band widths of w for a system of the given shape: those kept for
// it, else measured by replaying the assembly emit(sink) once and kept.
template <class Emit>
void band_measure(band_work& w, const band_shape& shape, Emit&& emit)
{
    for (const band_widths& m : w.measured) {
        if (m.shape == shape) {
            w.ml = m.ml;
            w.mu = m.mu;
            return;
        }
    }
    w.ml = 0;
    w.mu = 0;
    emit(band_sink{&w, nullptr});
    w.measured[w.next_measured] = {shape, w.ml, w.mu};
    w.next_measured = (w.next_measured + 1) % BAND_SHAPES_KEPT;
}

// Zero-filled band storage for the widths band_measure found; false when it
// cannot be had or would pass C3_WORK_LIMIT.
bool band_alloc(band_work& w);

inline band_sink band_writer(band_work& w)
{
    return {&w, w.band.data()};
}

// Factorises the band and solves the right sides; w.rhs then holds the
// solutions in dense variable order. SCHEME_OK, or SCHEME_SINGULAR.
int band_solve(band_work& w);

// Iterative refinement. Each solution's residual b - A x is computed in
// long double against the unscaled entries, replayed from the assembly, and
// corrected through the kept factors while the backward error is above
// BAND_REFINE_TOLERANCE and keeps falling. The length scaling and the pivots
// it leads to can make the factors unstable beside very short segments,
// where the system itself is well posed: refinement gives back the accuracy
// the system allows. Where it does not converge (the factors are too far
// off), the system is assembled again without the length scaling, as the
// dense solve takes it, factorised and refined, and the better of the two
// solutions is kept.

// Largest componentwise backward error |b - A x|_i / (|A| |x| + |b|)_i that
// a solution is left with, about 64 units in the last place: the curve is
// then within about 1e-11 of the drawing's size of the exact solution, and
// an ordinary document is seldom corrected at all.
constexpr double BAND_REFINE_TOLERANCE = 0x1p-46;

// Correction steps at most: each one gains several digits where the factors
// are usable; one that does not halve the backward error ends them.
constexpr int BAND_REFINE_STEPS = 4;

// Backward error above which the refined solution gets the second attempt.
constexpr double BAND_RETRY_ERROR = 0x1p-40;

// Entry writer of the residual pass: with the solutions x in w.rhs (dense
// variable order), accumulates -A x into w.residual and |A| |x| into
// w.magnitude, entry by entry as the assembly emits them.
struct band_residual_sink {
    band_work* w;
    void operator()(int row, int col, double value)
    {
        const std::size_t m = static_cast<std::size_t>(w->order);
        for (int b = 0; b < w->dim; ++b) {
            const std::size_t base = static_cast<std::size_t>(b) * m;
            const double x = w->rhs[base + static_cast<std::size_t>(col)];
            const long double term = static_cast<long double>(value) * static_cast<long double>(x);
            w->residual[base + static_cast<std::size_t>(row)] -= term;
            w->magnitude[base + static_cast<std::size_t>(row)] += static_cast<double>(term < 0 ? -term : term);
        }
    }
};

// Keeps the right sides as assembled, before band_solve overwrites them.
void band_keep_given(band_work& w);

// Residual pass: band_start_residual sets w.residual to the kept right
// sides and w.magnitude to their absolute values, then the entries are
// emitted to a band_residual_sink.
void band_start_residual(band_work& w);

// Componentwise backward error of right side b after a residual pass (0
// for rows whose terms are all zero; NaN stays NaN).
double band_backward_error(const band_work& w, int b);

// Makes every right side active (retried_only: those marked for the second
// attempt).
void band_refine_begin(band_work& w, bool retried_only);

// After the residual pass of the given step: decides for every active right
// side whether it is corrected, kept, or set back to its solution before the
// last correction (when that did better); true when one is to be corrected.
bool band_refine_decide(band_work& w, int step);

// One correction step: solves the rounded residuals with the kept factors
// and adds the corrections to the right sides marked for it.
void band_correct(band_work& w);

// Refines the solutions in w.rhs with the factors in w.band; emit(sink)
// replays the assembly.
template <class Emit>
void band_refine(band_work& w, Emit& emit)
{
    for (int step = 0;; ++step) {
        band_start_residual(w);
        emit(band_residual_sink{&w});
        if (!band_refine_decide(w, step))
            return;
        band_correct(w);
    }
}

// After the first attempt: marks the right sides left above
// BAND_RETRY_ERROR and keeps every solution; false when none is marked.
bool band_mark_retry(band_work& w);

// Second attempt: every scale set to 1, the right sides back to those
// assembled, the band cleared for the assembly.
void band_unscaled_restart(band_work& w);

// Ends the second attempt: every right side not marked, or marked but not
// improved (or not solved, solved false), gets its first solution back.
void band_keep_better(band_work& w, bool solved);

// band_solve with refinement and, for the right sides where it does not
// converge, the unscaled second attempt; emit(sink) replays the assembly
// written to the band. SCHEME_OK, or SCHEME_SINGULAR.
template <class Emit>
int band_solve_refined(band_work& w, Emit&& emit)
{
    w.refine_steps = 0;
    w.unscaled = false;
    band_keep_given(w);
    const int status = band_solve(w);
    if (status != 0)
        return status;
    band_refine_begin(w, false);
    band_refine(w, emit);
    if (!band_mark_retry(w))
        return 0;
    w.unscaled = true;
    band_unscaled_restart(w);
    emit(band_writer(w));
    const bool solved = band_solve(w) == 0;
    if (solved) {
        band_refine_begin(w, true);
        band_refine(w, emit);
    }
    band_keep_better(w, solved);
    return 0;
}

// Scale of a segment's unknowns: its length when usable as one, else 1 (a
// zero length leaves its system singular as it stands).
double band_length_scale(double L);

// The banded system of an optimising scheme assembled into w (band and right
// sides, not factorised; nseg_opt solves it next): 0, or 2 when the storage
// cannot be had (SCHEME_OK / SCHEME_NO_MEMORY). precs is read by the smoothing schemes only.
int nseg_opt_band_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                           const double* precs, band_work& w);
