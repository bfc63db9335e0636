#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "linalg/linalg.h"
#include "model/trajlist.h"
#include "schemes/band_system.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

namespace {

double coef(double* const* blocks, int dim, int k, int r, int c)
{
    return blocks[k][r * dim + c];
}

}  // namespace

int c3_degree(const c3_degrees& deg, int nbseg, int k)
{
    if (k == 0)
        return deg.first;
    return k == nbseg - 1 ? deg.last : deg.inner;
}

bool c3_alloc(work_vector& work, std::size_t count)
{
    if (count > MAX_WORK_BYTES / sizeof(double) || count > work.max_size())
        return false;
    try {
        work.assign(count, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

int c3_interp_col(const c3_degrees& deg, int nbseg, int k, int r)
{
    if (k < 0 || k >= nbseg)
        return -1;
    const int d = c3_degree(deg, nbseg, k);
    if (k == 0)
        return (r >= 4 && r <= d) ? r - 4 : -1;
    if (r < 1 || r > d)
        return -1;
    return (deg.first - 3) + (k - 1) * deg.inner + (r - 1);
}

namespace {

// Every non-zero matrix entry, put(eq, var, value).
// Those of the segments k_begin .. k_end-1 alone (k_end -1: to the last).
template <class Put>
void c3_interp_entries(const c3_degrees& deg, const double* lens, int nbseg, Put&& put, int k_begin = 0, int k_end = -1)
{
    for (int k = k_begin; k < (k_end < 0 ? nbseg : k_end); ++k) {
        const int d = c3_degree(deg, nbseg, k);
        const pow_table Lp = powers(lens[k]);
        for (int r = 0; r < 4; ++r) {
            const int eq = 4 * k + r;
            for (int j = r; j <= d; ++j) {
                const int var = c3_interp_col(deg, nbseg, k, j);
                if (var >= 0)
                    put(eq, var, binom(j, r) * Lp[j - r]);
            }
            if (r >= 1 && k < nbseg - 1)
                put(eq, c3_interp_col(deg, nbseg, k + 1, r), -1.0);
        }
    }
}

// Band layout. The natural order is already banded (equations and
// variables go segment by segment); a(k, r) is scaled by L_k^-r and the end
// condition of order r of segment k by L_k^r, which makes every entry a
// binomial or a ratio of neighbouring lengths.
void c3_interp_layout(const c3_degrees& deg, const double* lens, int nbseg, band_work& w)
{
    for (int k = 0; k < nbseg; ++k) {
        const pow_table Lp = powers(band_length_scale(lens[k]));
        for (int r = 0; r < 4; ++r) {
            w.row_pos[4 * k + r] = 4 * k + r;
            w.row_scale[4 * k + r] = Lp[r];
        }
        for (int r = 1; r <= c3_degree(deg, nbseg, k); ++r) {
            const int var = c3_interp_col(deg, nbseg, k, r);
            if (var >= 0) {
                w.col_pos[var] = var;
                w.col_scale[var] = 1.0 / Lp[r];
            }
        }
    }
}

// Band positions of the equations and variables of segments a .. c.
void c3_interp_span(const c3_degrees& deg, int nbseg, int a, int c, int& p0, int& p1)
{
    p0 = std::min(4 * a, c3_interp_col(deg, nbseg, a, a == 0 ? 4 : 1));
    p1 = std::max(4 * c + 4, c3_interp_col(deg, nbseg, c, c3_degree(deg, nbseg, c)) + 1);
}

void c3_interp_fill_rhs(double* const* blocks, const double* lens, int nbseg, int dim, band_work& w)
{
    const std::size_t n = static_cast<std::size_t>(w.order);
    for (int b = 0; b < dim; ++b)
        c3_interp_rhs(blocks, lens, nbseg, dim, dim - 1 - b, w.rhs.data() + static_cast<std::size_t>(b) * n);
}

// A drag step through the kept factors, segments k0 .. k1 changed: false
// when it is to be solved in full.
bool c3_interp_twist_step(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim,
                          band_work& w, int k0, int k1)
{
    const bool none = k0 > k1;
    const int a = std::max(0, k0 - 1);
    const int c = std::min(nbseg - 1, k1 + 1);
    int p0 = 0;
    int p1 = 0;
    if (!none)
        c3_interp_span(deg, nbseg, a, c, p0, p1);
    if (w.order != 4 * nbseg || w.dim != dim || !(none ? w.twist.valid : twist_fits(w, p0, p1)))
        return false;
    ++w.twist.steps;
    c3_interp_layout(deg, lens, nbseg, w);
    if (!none) {
        // The equations of segments a .. c hold every entry that changed.
        twist_clear_rows(w, 4 * a, 4 * c + 4);
        c3_interp_entries(deg, lens, nbseg, band_row_sink{&w, 4 * a, 4 * c + 4}, a, c + 1);
    }
    std::fill(w.rhs.begin(), w.rhs.end(), 0.0);
    c3_interp_fill_rhs(blocks, lens, nbseg, dim, w);
    return twist_finish(w);
}

// Banded solve; during a drag, through the kept factors where they serve,
// and the factors kept for the next step after a full solve.
scheme_status c3_interp_band(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim)
{
    band_work& w = thread_band_work();
    const band_trim trim{w};
    const twist_input in{BAND_INTERP, 0, {deg.first, deg.inner, deg.last}, {}, nbseg, dim, lens, blocks};
    int k0 = 0;
    int k1 = -1;
    const bool known = w.twist.drag && twist_changes(w.twist, in, k0, k1);
    const std::size_t n = 4 * static_cast<std::size_t>(nbseg);
    if (known && c3_interp_twist_step(deg, blocks, lens, nbseg, dim, w, k0, k1)) {
        for (int b = 0; b < dim; ++b)
            c3_interp_store(deg, blocks, nbseg, dim, dim - 1 - b, w.rhs.data() + static_cast<std::size_t>(b) * n);
        twist_keep_record(w.twist, in);
        return SCHEME_OK;
    }
    if (!band_prepare(w, n, dim))
        return SCHEME_NO_MEMORY;
    c3_interp_layout(deg, lens, nbseg, w);
    const band_shape shape{BAND_INTERP, 0, deg.first, deg.inner, deg.last, nbseg};
    band_measure(w, shape, [&](band_sink sink) { c3_interp_entries(deg, lens, nbseg, sink); });
    if (!band_alloc(w))
        return SCHEME_NO_MEMORY;
    c3_interp_entries(deg, lens, nbseg, band_writer(w));
    c3_interp_fill_rhs(blocks, lens, nbseg, dim, w);
    if (band_solve_refined(w, [&](auto sink) { c3_interp_entries(deg, lens, nbseg, sink); }) != SCHEME_OK)
        return SCHEME_SINGULAR;
    for (int b = 0; b < dim; ++b)
        c3_interp_store(deg, blocks, nbseg, dim, dim - 1 - b, w.rhs.data() + static_cast<std::size_t>(b) * n);
    // Recorded outside drags too, so that a drag's first step finds what
    // it changed.
    twist_keep_record(w.twist, in);
    if (w.twist.drag) {
        if (known && k0 <= k1) {
            int p0 = 0;
            int p1 = 0;
            c3_interp_span(deg, nbseg, std::max(0, k0 - 1), std::min(nbseg - 1, k1 + 1), p0, p1);
            twist_prepare(w, p0, p1);
        }
    }
    return SCHEME_OK;
}

}  // namespace

void c3_interp_matrix(const c3_degrees& deg, const double* lens, int nbseg, double* a, int by_equations)
{
    const int n = 4 * nbseg;
    c3_interp_entries(deg, lens, nbseg, [a, n, by_equations](int eq, int var, double value) {
        (by_equations ? a[eq * n + var] : a[eq + var * n]) = value;
    });
}

void c3_interp_rhs(double* const* blocks, const double* lens, int nbseg, int dim, int c, double* rhs)
{
    const pow_table Lp = powers(lens[0]);
    for (int r = 0; r < 4; ++r) {
        // Known part of segment 0: its rows 0 to 3.
        double known = 0.0;
        for (int j = r; j <= 3; ++j)
            known = known + binom(j, r) * Lp[j - r] * coef(blocks, dim, 0, j, c);
        if (r == 0)
            rhs[0] = coef(blocks, dim, 1, 0, c) - known;
        else if (nbseg == 1)
            rhs[r] = coef(blocks, dim, 1, r, c) - known;
        else
            rhs[r] = -known;
    }
    for (int k = 1; k < nbseg; ++k)
        rhs[4 * k] = coef(blocks, dim, k + 1, 0, c) - coef(blocks, dim, k, 0, c);
    if (nbseg > 1) {
        for (int r = 1; r < 4; ++r)
            rhs[4 * (nbseg - 1) + r] = coef(blocks, dim, nbseg, r, c);
    }
}

void c3_interp_store(const c3_degrees& deg, double* const* blocks, int nbseg, int dim, int c, const double* x)
{
    for (int k = 0; k < nbseg; ++k) {
        const int d = c3_degree(deg, nbseg, k);
        for (int r = (k == 0 ? 4 : 1); r <= d; ++r)
            blocks[k][r * dim + c] = x[c3_interp_col(deg, nbseg, k, r)];
    }
}

scheme_status c3_interp_small(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim)
{
    constexpr int max_order = 12;
    const int n = 4 * nbseg;
    if (nbseg < 1)
        return SCHEME_TOO_FEW;
    if (n > max_order)
        return SCHEME_NO_MEMORY;  // beyond the fixed storage
    std::array<double, max_order * max_order> a{};
    c3_interp_matrix(deg, lens, nbseg, a.data(), 1);

    // The right sides, in storage the thread keeps: these schemes run at
    // every recomputation of a short run.
    thread_local work_vector b;
    const std::size_t nrhs = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    if (nrhs > MAX_WORK_BYTES / sizeof(double) / static_cast<std::size_t>(n) ||
        !fit_work(b, nrhs * static_cast<std::size_t>(n), 0.0))
        return SCHEME_NO_MEMORY;
    for (int c = 0; c < dim; ++c)
        c3_interp_rhs(blocks, lens, nbseg, dim, c, b.data() + static_cast<std::size_t>(c) * n);

    if (try_solv_lu(b.data(), a.data(), n, dim, 1) != LU_SOLVED)
        return SCHEME_SINGULAR;
    for (int c = 0; c < dim; ++c)
        c3_interp_store(deg, blocks, nbseg, dim, c, b.data() + static_cast<std::size_t>(c) * n);
    return SCHEME_OK;
}

void c3_interp_assemble(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim,
                        double* work)
{
    const std::size_t n = 4 * static_cast<std::size_t>(nbseg);
    c3_interp_matrix(deg, lens, nbseg, work, 0);
    double* rhs = work + n * n;
    for (int b = 0; b < dim; ++b)
        c3_interp_rhs(blocks, lens, nbseg, dim, dim - 1 - b, rhs + static_cast<std::size_t>(b) * n);
}

scheme_status c3_interp_nseg(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim,
                             c3_solver solver)
{
    if (nbseg < 3)
        return SCHEME_TOO_FEW;
    if (solver == C3_SOLVE_BAND)
        return c3_interp_band(deg, blocks, lens, nbseg, dim);
    // Order and size in std::size_t: a run too long for the solver's int
    // order, or for memory, is a failed allocation.
    const std::size_t n = 4 * static_cast<std::size_t>(nbseg);
    const std::size_t nrhs = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    if (n > static_cast<std::size_t>(INT_MAX) || n > SIZE_MAX / (n + nrhs))
        return SCHEME_NO_MEMORY;
    work_vector work;
    if (!c3_alloc(work, n * (n + nrhs)))
        return SCHEME_NO_MEMORY;
    c3_interp_assemble(deg, blocks, lens, nbseg, dim, work.data());

    const int order = static_cast<int>(n);
    double* rhs = work.data() + n * n;
    const lu_status solved = try_solv_lu(rhs, work.data(), order, dim, 0);
    if (solved != LU_SOLVED)
        return solved == LU_NO_MEMORY ? SCHEME_NO_MEMORY : SCHEME_SINGULAR;
    for (int b = 0; b < dim; ++b)
        c3_interp_store(deg, blocks, nbseg, dim, dim - 1 - b, rhs + static_cast<std::size_t>(b) * n);
    return SCHEME_OK;
}
