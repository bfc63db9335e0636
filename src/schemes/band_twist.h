#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "schemes/c3_system.h"

// The solve of a drag step. A point move changes the lengths of its two
// segments and the rows that use them; the rest of the band is what the
// step before solved. Between the steps of one drag the band is kept
// factorised from the top down to a window around the changed rows (LU with
// partial pivoting, the first steps of the full factorisation) and from the
// bottom up to it (the same factorisation of the mirrored band). A step
// assembles the changed rows, factorises the window's system (the rows both
// parts leave, the changed ones between them) and solves for the change of
// the last solution: its residual is non-zero in the changed rows only, and
// the change decays away from the window, so it is substituted outward
// through the kept factors only while it is above rounding. Every row whose
// entries and unknowns a step leaves as they are keeps its residual, so a
// step sums again only the rows the change reaches: time linear in the size
// of the window and of the change's reach, where a full solve is linear in
// the number of equations and takes the square of the band width.
//
// Every row's backward error is known: the drag's first (full) solve is
// corrected through the kept factors over the whole band at least once (a
// step changes the solution only where it reaches, so the error the first
// solution has elsewhere would stay), and each step measures the rows it
// reaches again. A step is refined while the largest
// is above TWIST_REFINE_TOLERANCE; one that does not reach the full solve's
// tolerance, meets a zero pivot or a large growth in the window, is solved
// in full instead. Residuals are summed in twice the working precision
// (exact products, by the fused multiply-add where the processor has it):
// on the badly scaled systems (an end weight of 1e4) a residual rounded in
// working precision is as large as the error left, and the corrections
// would end as far from the exact solution as the full solve's, or farther.

// What the right sides and the band of a run are computed from, as the
// last solve of the thread saw it: the assembly and its parameters, the
// lengths, and the coefficient rows the right sides read (row 0 of every
// node, rows 1 to 3 of the first and the last).
struct twist_record {
    bool set = false;
    int kind = -1;
    int crit = 0;
    std::array<int, 3> deg{};
    std::array<double, 4> params{};
    int nbseg = 0;
    int dim = 0;
    work_vector lens;
    work_vector rows;  // (nbseg + 1) * dim, then 2 * 3 * dim
};

// Kept factors of a drag.
struct band_twist {
    bool drag = false;   // the thread's solves are steps of a drag
    bool valid = false;  // the factors below are those of the band in storage
    int t = 0;           // the window: band positions t .. b-1
    int b = 0;
    int s = 0;  // the mirrored part: positions s .. order-1
    twist_record record;
    // Mirrored band of positions s .. order-1, factorised bottom up to b,
    // (2 mu + ml + 1) rows per column, and its pivots.
    work_vector bottom;
    std::vector<int, work_allocator<int>> bottom_piv;
    work_vector mirror;  // order: one right side mirrored
    work_vector window;  // (b - t)^2: the window's system, then its LU
    std::vector<int, work_allocator<int>> window_piv;
    // Per right side (order each, band order): the residuals' rounding
    // errors while they are summed, and the backward error of each row of
    // the last solution; the largest of each block of rows; the size of the
    // residuals' noise (eps |y|_max of the drag's first solve).
    work_vector tail;
    work_vector row_error;
    work_vector block_error;
    work_vector noise;  // one per right side
    // What the thread's last solve of a drag did.
    int steps = 0;        // incremental steps taken
    int fallbacks = 0;    // incremental steps solved in full after all
    int prepared = 0;     // times the factors were kept
    int corrections = 0;  // refinement corrections of one right side
    int summed = 0;       // rows whose residual the last step summed
};

// Bytes the kept factors and their storage take.
std::size_t twist_bytes(const band_twist& tw);

// Largest window solved incrementally, in equations.
constexpr int TWIST_MAX_WINDOW = 640;

// Backward error a drag step is refined to, far below the full solve's:
// on the badly conditioned systems (an end weight of 1e4) a step left just
// under 2^-48 can be 5e-9 pixel from the exact solution; refined to 2^-52
// from a first solution corrected once, the steps stay within about 2e-11
// pixel of it, where the full solve can be 1e-9 pixel off.
constexpr double TWIST_REFINE_TOLERANCE = 0x1p-52;

// Largest growth of the window's factors over its entries that is taken.
constexpr double TWIST_MAX_GROWTH = 0x1p30;

struct band_work;

// A run as a solve of the drag sees it.
struct twist_input {
    int kind;
    int crit;
    std::array<int, 3> deg;
    std::array<double, 4> params;
    int nbseg;
    int dim;
    const double* lens;
    double* const* blocks;
};

// How the residuals' exact products are formed on the calling thread: by
// the processor's fused multiply-add where it has one (auto), or by
// splitting the factors (split). Both give every product's error exactly,
// so the steps are the same bit for bit either way.
enum twist_products { TWIST_PRODUCTS_AUTO, TWIST_PRODUCTS_SPLIT };
void twist_set_products(twist_products how);

// Marks the calling thread's solves as the steps of a drag (on) or not;
// either way the factors kept so far are dropped.
void band_set_drag(bool on);

// Compares a run with the record: false when it is of another assembly,
// parameters or size (or none is recorded); else [k0, k1] the segments
// whose lengths or read coefficient rows changed (k0 > k1: none).
bool twist_changes(const band_twist& tw, const twist_input& in, int& k0, int& k1);

// Records what the run is computed from.
void twist_keep_record(band_twist& tw, const twist_input& in);

// Whether the kept factors serve a step whose changed rows and columns are
// the band positions p0 .. p1-1.
bool twist_fits(const band_work& w, int p0, int p1);

// After a full solve of w (refined, scaled): keeps its factors from the top
// and from the bottom for steps that change positions p0 .. p1-1 only, and
// refines its solution (w.y) through them; false (none kept) when the
// window would be too large, the storage or a pivot is missing, or the
// refinement does not reach the full solve's tolerance.
bool twist_prepare(band_work& w, int p0, int p1);

// Rows p0 .. p1-1 of the kept band cleared for their assembly.
void twist_clear_rows(band_work& w, int p0, int p1);

// The dense right sides of w.rhs into w.given, band order and scaled.
void twist_take_rhs(band_work& w);

// Solves the step with the kept factors from the last solution in w.y: w.y
// the solutions, band order. False when the step must be solved in full
// (zero pivot, growth, residual; the factors are then dropped).
bool twist_solve(band_work& w);

// The step's end, its rows assembled and its dense right sides in w.rhs:
// twist_take_rhs, twist_solve, and the solutions into w.rhs (dense
// variable order); false, counted as a fallback, where twist_solve fails.
bool twist_finish(band_work& w);
