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
scheme_status band_solve(band_work& w);

// Scale of a segment's unknowns: its length when usable as one, else 1 (a
// zero length leaves its system singular as it stands).
double band_length_scale(double L);

// The banded system of an optimising scheme assembled into w (band and right
// sides, not factorised; nseg_opt solves it next): 0, or 2 when the storage
// cannot be had (SCHEME_OK / SCHEME_NO_MEMORY). precs is read by the smoothing schemes only.
scheme_status nseg_opt_band_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg,
                                     int dim, const double* precs, band_work& w);
