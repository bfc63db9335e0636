#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "linalg/linalg.h"
#include "schemes/band_twist.h"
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
// two threads can solve at the same time. It only grows while it is kept: a
// shorter run leaves it as it is. After a solve it is kept while the system
// reports as much memory free beside it (band_keep_within), and it is
// released when a recomputation starts on a trajectory far shorter than it
// was sized for (band_trim_to), or when a solve is refused.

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

// Refinement state of one right side.
struct band_refine_side {
    double error = 0.0;  // backward error of the current solution
    double last = 0.0;   // backward error before the last correction
    double first = 0.0;  // backward error the first attempt left
    double noise = 0.0;  // eps |y|_max
    bool active = false;
    bool correct = false;  // corrected at this step
    bool retry = false;    // takes the second attempt
};

struct band_work {
    std::array<band_widths, BAND_SHAPES_KEPT> measured;  // the last shapes measured
    std::size_t next_measured = 0;                       // slot the next measure fills
    band_shape shape;       // shape of the system being assembled
    band_shape kept_shape;  // kept holds zeros wherever this shape has no entry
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
    // The band holds U alone, ml + mu + 1 rows per column (fact_band_upper):
    // a correction of the refinement factorises it again in full first.
    bool compact = false;
    // The last refined solve took a correction: the next one factorises in
    // full at once (the same factors) instead of keeping U alone and then
    // factorising again for its correction, as a drag's steps on a system
    // that needs corrections would do at every step.
    bool corrected = false;
    work_vector y;     // dim vectors in band order
    std::vector<int, work_allocator<int>> piv;
    work_vector weights;  // point weights of the smoothing schemes
    // Refinement: the band as assembled, ml + mu + 1 rows per column
    // (column j holds rows j-mu .. j+ml), and its row sums; then dim
    // vectors in band order each: the right sides as assembled, the
    // residuals and corrections, their magnitudes, and the solutions before
    // the last correction; and the dense solutions of the first attempt.
    work_vector kept;
    work_vector row_norm;  // order: row sums of |S|, the kept band
    // order: for a row with one entry, its column; else negative.
    std::vector<int, work_allocator<int>> pinned;
    work_vector given;
    work_vector correction;
    work_vector magnitude;  // |S| |y| + |g| of the last residuals
    work_vector previous;
    work_vector first;
    std::vector<band_refine_side, work_allocator<band_refine_side>> sides;  // dim
    // What the last band_solve_refined did: correction steps (over all right
    // sides), and whether it took the unscaled second attempt.
    int refine_steps = 0;
    bool unscaled = false;
    bool refined = false;  // the refinement's storage is there
    // Most storage one solve of w takes, in bytes (a test lowers it to see
    // a refusal).
    std::size_t cap = C3_WORK_LIMIT;
    band_twist twist;  // the factors a drag keeps between its steps
};

// The calling thread's work storage.
band_work& thread_band_work();

// Storage always kept from one solve to the next, in bytes (about 14000
// segments of the mixed schemes). More is kept only while the system
// reports at least as much memory free beside it.
constexpr std::size_t BAND_KEEP_BYTES = std::size_t{64} << 20;

std::size_t band_bytes(const band_work& w);

// Releases every storage of w; the widths measured and the cap stay.
void band_release(band_work& w);

// Keeps the storage of w when it holds at most BAND_KEEP_BYTES, or at most
// free (the memory the system reports free, 0 when it does not say); else
// releases it.
void band_keep_within(band_work& w, std::size_t free);

// Releases the storage of w when it is far larger than any run of a
// trajectory of count nodes takes: run when a recomputation starts, so that
// the storage of a long trajectory goes with it.
void band_trim_to(band_work& w, std::size_t count);

// Run on leaving a solve: band_keep_within the memory the system reports
// free, asked only when w holds more than BAND_KEEP_BYTES.
struct band_trim {
    band_work& w;
    explicit band_trim(band_work& work) : w(work) {}
    band_trim(const band_trim&) = delete;
    band_trim& operator=(const band_trim&) = delete;
    ~band_trim();
};

// Sizes the order-indexed storage for a system of the given order and dim
// right sides, every place unset, scales 1, right sides 0. False (the
// storage released) when it cannot be had, would pass w.cap, or needs more
// than the system reports free.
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
// entries: into the refinement's copy where it has its storage (the
// factorisation reads them from there), else into the band. It holds the
// storage it writes as plain pointers, taken when it is made.
struct band_sink {
    band_work* w;
    double* band;  // null: measuring
    const int* row_pos;
    const int* col_pos;
    const double* row_scale = nullptr;
    const double* col_scale = nullptr;
    double* kept = nullptr;
    double* row_norm = nullptr;
    int* pinned = nullptr;
    int lda = 0;
    int ml = 0;
    int mu = 0;
    bool refined = false;
    void operator()(int row, int col, double value)
    {
        const int i = row_pos[row];
        const int j = col_pos[col];
        if (band == nullptr) {
            w->ml = std::max(w->ml, i - j);
            w->mu = std::max(w->mu, j - i);
            return;
        }
        const double scaled = row_scale[row] * value * col_scale[col];
        if (!refined) {
            band[band_index(lda, ml, mu, i, j)] = scaled;
            return;
        }
        // The copy the refinement keeps (every entry written, so that the
        // values of an earlier system of the same shape do not stay; a zero
        // as +0, the cleared value), its row sums and the rows with one
        // entry (-1: none yet, -2: several).
        const std::ptrdiff_t at =
            static_cast<std::ptrdiff_t>(mu + i - j) + static_cast<std::ptrdiff_t>(j) * (ml + mu + 1);
        kept[at] = scaled == 0.0 ? 0.0 : scaled;
        if (scaled != 0.0) {
            row_norm[i] += std::fabs(scaled);
            pinned[i] = pinned[i] == -1 ? j : -2;
        }
    }
};

// Sets the band widths of w for a system of the given shape: those kept for
// it, else measured by replaying the assembly emit(sink) once and kept.
template <class Emit>
void band_measure(band_work& w, const band_shape& shape, Emit&& emit)
{
    w.shape = shape;
    for (const band_widths& m : w.measured) {
        if (m.shape == shape) {
            w.ml = m.ml;
            w.mu = m.mu;
            return;
        }
    }
    w.ml = 0;
    w.mu = 0;
    emit(band_sink{&w, nullptr, w.row_pos.data(), w.col_pos.data()});
    w.measured[w.next_measured] = {shape, w.ml, w.mu};
    w.next_measured = (w.next_measured + 1) % BAND_SHAPES_KEPT;
}

// Band storage for the widths band_measure found; false (the storage
// released) when it cannot be had, would pass w.cap, or needs more than the
// system reports free. The refinement's storage (a copy of the band and
// five vectors per right side, about as much again) is taken where it fits
// under w.cap beside it: a longer run is solved without refinement rather
// than refused (w.refined false), its band zero-filled for the assembly.
// With the refinement the assembly writes the copy, zero-filled unless it
// last held a system of the same shape (whose entries are all overwritten). Whether it is refined depends on
// the run alone, never on the memory free, so that every machine computes
// the same curve or refuses it.
bool band_alloc(band_work& w);

inline band_sink band_writer(band_work& w)
{
    return {&w,
            w.band.data(),
            w.row_pos.data(),
            w.col_pos.data(),
            w.row_scale.data(),
            w.col_scale.data(),
            w.kept.data(),
            w.row_norm.data(),
            w.pinned.data(),
            w.lda,
            w.ml,
            w.mu,
            w.refined};
}

// Entry writer of a drag step: the entries of band rows lo .. hi-1 into the
// refinement's copy of the band (cleared by twist_clear_rows), the others
// left as they are.
struct band_row_sink {
    band_work* w;
    int lo;
    int hi;
    void operator()(int row, int col, double value)
    {
        const int i = w->row_pos[row];
        if (i < lo || i >= hi)
            return;
        const int j = w->col_pos[col];
        const double scaled = w->row_scale[row] * value * w->col_scale[col];
        if (scaled == 0.0)
            return;
        const std::size_t row_i = static_cast<std::size_t>(i);
        w->kept[static_cast<std::size_t>(w->mu + i - j) +
                static_cast<std::size_t>(j) * static_cast<std::size_t>(w->ml + w->mu + 1)] = scaled;
        w->row_norm[row_i] += std::fabs(scaled);
        w->pinned[row_i] = w->pinned[row_i] == -1 ? j : -2;
    }
};

// Iterative refinement. Every scale is a power of two, so the band as
// assembled is the unscaled system exactly scaled: each solution's residual
// is computed against a copy of it kept before the factorisation, and the
// solution corrected through the factors while the backward error is above
// BAND_REFINE_TOLERANCE and keeps falling, each right side on its own (a
// coordinate's solution does not depend on the others). The length scaling
// and the pivots it leads to can make the factors unstable beside very
// short segments, where the system itself is well posed: refinement gives
// back the accuracy the system allows. Where it does not converge (the
// factors are too far off), band_solve_refined assembles the system again
// without the length scaling, as the dense solve takes it, factorises and
// refines it, and keeps the better of the two solutions of each side.

// Largest backward error a solution is left with, about 250 units in the
// last place: the curve is then within about 1e-11 of the drawing's size of
// the exact solution, and an ordinary document is seldom corrected at all.
constexpr double BAND_REFINE_TOLERANCE = 0x1p-44;

// Correction steps at most: each one gains several digits where the factors
// are usable; one that does not halve the backward error ends them.
constexpr int BAND_REFINE_STEPS = 4;

// Backward error above which the refined solution gets the second attempt.
constexpr double BAND_RETRY_ERROR = 0x1p-40;

// Factorises the band and solves the right sides (w.rhs, unchanged): w.y
// then holds the solutions in band order, and w.given the right sides in
// band order where the refinement has its storage. With the refinement,
// feed may assemble the band while it is factorised (fact_band_upper).
// SCHEME_OK, or SCHEME_SINGULAR.
scheme_status band_factor_solve(band_work& w, band_feed feed = {});

// Refines the solutions in w.y (active right sides: all, or with
// retried_only those marked for the second attempt).
void band_refine(band_work& w, bool retried_only);

// Residuals g - S y of the active right sides of w.y against the kept band
// (g the right sides as assembled, band order) into w.correction, and the
// backward error of each into its side: the largest
// |g - S y|_i / ((|S| |y| + |g|)_i + eps |S|_i |y|_max). The second term
// only counts where the terms of a row are far below its share of the
// solution's size: a row that fixes an unknown to zero would otherwise
// measure that unknown's rounding noise against itself. Rows whose residual
// is zero count 0; a NaN stays. The unknown of a row with one entry is first
// set from that row.
void band_residuals(band_work& w);

// The solutions of w.y into w.rhs, in dense variable order.
void band_gather(band_work& w);

// Factorises the band and solves the right sides with refinement; w.rhs
// then holds the solutions in dense variable order. SCHEME_OK, or
// SCHEME_SINGULAR.
scheme_status band_solve(band_work& w);

// After the first attempt: marks the right sides left above
// BAND_RETRY_ERROR and keeps every solution, dense; false when none is
// marked (w.rhs then holds the solutions).
bool band_mark_retry(band_work& w);

// Second attempt: every scale set to 1, the refinement's copy cleared for
// the assembly.
void band_unscaled_restart(band_work& w);

// Ends the second attempt: w.rhs gets the solutions, the first ones for
// every right side not marked, or marked but not improved (or not solved,
// solved false).
void band_keep_better(band_work& w, bool solved);

// band_solve and, for the right sides where refinement does not converge,
// the unscaled second attempt; emit(sink) replays the assembly into the
// band. feed, for the first factorisation, as band_factor_solve takes it.
// SCHEME_OK, or SCHEME_SINGULAR.
template <class Emit>
scheme_status band_solve_refined(band_work& w, Emit&& emit, band_feed feed = {})
{
    w.refine_steps = 0;
    w.unscaled = false;
    const scheme_status status = band_factor_solve(w, feed);
    if (status != SCHEME_OK)
        return status;
    band_refine(w, false);
    if (!band_mark_retry(w))
        return SCHEME_OK;
    w.unscaled = true;
    band_unscaled_restart(w);
    emit(band_writer(w));
    const bool solved = band_factor_solve(w) == SCHEME_OK;
    if (solved)
        band_refine(w, true);
    band_keep_better(w, solved);
    return SCHEME_OK;
}

// Scale of a segment's unknowns: the power of two nearest its length when
// usable as one, else 1 (a zero length leaves its system singular as it
// stands). Powers of two scale every entry exactly.
double band_length_scale(double L);

// The banded system of an optimising scheme assembled into w (its entries in
// the refinement's copy where it has its storage, else in the band, and the
// right sides; not factorised): 0, or 2 when the storage cannot be had
// (SCHEME_OK / SCHEME_NO_MEMORY). nseg_opt itself writes the entries while
// it factorises. precs is read by the smoothing schemes only.
scheme_status nseg_opt_band_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg,
                                     int dim, const double* precs, band_work& w);
