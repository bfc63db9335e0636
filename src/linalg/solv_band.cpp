#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "linalg/band_widths.h"
#include "linalg/linalg.h"

// Band storage by columns: column j of the band starts at ab + j*lda; in it,
// row ml+mu is the diagonal, rows ml..ml+mu-1 hold the super-diagonals of the
// matrix and rows 0..ml-1 the fill the row interchanges bring above them.
//
// Every routine is one kernel instantiated for the band widths the schemes
// produce, fixed at compile time so that the short column loops unroll, and
// once for widths given at run time; all run the same operations in the same
// order, so their results are identical.

namespace {

double* column(double* ab, int lda, int j)
{
    return ab + static_cast<std::ptrdiff_t>(j) * lda;
}

const double* column(const double* ab, int lda, int j)
{
    return ab + static_cast<std::ptrdiff_t>(j) * lda;
}

// Where the columns of the band being factorised are: all of them in the
// band storage, or the ones in work in a ring of slots (a power of two, more
// than the ml+mu+2 columns a step reads or takes).
struct flat_columns {
    double* ab;
    int lda;
    double* operator()(int j) const { return column(ab, lda, j); }
};

struct ring_columns {
    double* ring;
    int lda;
    int mask;  // slots - 1
    double* operator()(int j) const { return ring + static_cast<std::ptrdiff_t>(j & mask) * lda; }
};

// y += t x over count elements, from the last one down as axpy_vec does
// (same operations, same order).
inline void axpy_band(double* y, double t, const double* x, int count)
{
    // A zero t leaves y as it is, without a branch on the data.
    const bool keep = t == 0.0;
    for (int i = count - 1; i >= 0; --i) {
        const double sum = t * x[i] + y[i];
        y[i] = keep ? y[i] : sum;
    }
}

// The forward step k on nrhs right sides: the interchange and the
// elimination with the multipliers of column k.
template <class W, bool Full>
inline void lower_step(W wd, const double* ck, int n, const int* piv, int k, double* b, int nrhs, std::ptrdiff_t ldb)
{
    const int lm = Full ? wd.ml() : std::min(wd.ml(), n - 1 - k);
    const int l = piv[k];
    const double* mult = ck + wd.ml() + wd.mu() + 1;
    for (int r = 0; r < nrhs; ++r) {
        double* x = b + r * ldb;
        const double t = x[l];
        if (l != k) {
            x[l] = x[k];
            x[k] = t;
        }
        axpy_band(x + k + 1, t, mult, lm);
    }
}

// Elimination step k of the factorisation (Full: the column has all ml
// sub-diagonal entries); ju the last column the interchanges have reached.
// False on a zero pivot.
template <class W, bool Full, class C>
inline bool fact_step(W wd, C cols, int n, int* piv, int k, int& ju)
{
    const int ml = wd.ml();
    const int mu = wd.mu();
    const int diag = ml + mu;
    double* ck = cols(k);
    const int lm = Full ? ml : std::min(ml, n - 1 - k);  // sub-diagonal entries of column k
    int l = diag + imax_abs(ck + diag, lm + 1);
    piv[k] = l - diag + k;
    if (ck[l] == 0.0)
        return false;
    if (l != diag)
        std::swap(ck[l], ck[diag]);
    const double t = -1.0 / ck[diag];
    for (int i = lm; i >= 1; --i)
        ck[diag + i] = t * ck[diag + i];
    ju = std::min(std::max(ju, mu + piv[k]), n - 1);
    int mm = diag;
    for (int j = k + 1; j <= ju; ++j) {
        --l;
        --mm;
        double* cj = cols(j);
        const double s = cj[l];
        if (l != mm) {
            cj[l] = cj[mm];
            cj[mm] = s;
        }
        axpy_band(cj + mm + 1, s, ck + diag + 1, lm);
    }
    return true;
}

// Column j of the compact band from (ml+mu+1 rows per column) into rows
// ml .. of col.
template <class W>
inline void take_column(W wd, const double* from, double* col, int j)
{
    const int rows = wd.ml() + wd.mu() + 1;
    const double* src = from + static_cast<std::ptrdiff_t>(j) * rows;
    col += wd.ml();
    for (int i = 0; i < rows; ++i)
        col[i] = src[i];
}

// Rows 0 .. ml+mu of a finished column (its part of U) into column j of u,
// ml+mu+1 rows per column.
template <class W>
inline void put_upper(W wd, const double* col, double* u, int j)
{
    const int rows = wd.ml() + wd.mu() + 1;
    double* dst = u + static_cast<std::ptrdiff_t>(j) * rows;
    for (int i = 0; i < rows; ++i)
        dst[i] = col[i];
}

// The first steps steps of the factorisation; with b, each step also
// applied to the nrhs right sides at once (the column is then at hand);
// with from, each column taken from the compact band as it enters (once
// feed has completed it); with u, each column's part of U written there
// once it is finished (the columns may then be a ring of slots).
template <class W, class C>
int fact_kernel(W wd, C cols, int n, int* piv, int steps, double* b, int nrhs, std::ptrdiff_t ldb,
                const double* from = nullptr, double* u = nullptr, band_feed feed = {})
{
    const int ml = wd.ml();
    const int mu = wd.mu();
    const int diag = ml + mu;
    int ready = feed.complete == nullptr ? n : 0;  // first column not complete
    auto take = [&](int j) {
        if (j >= ready)
            ready = feed.complete(feed.context, j);
        take_column(wd, from, cols(j), j);
    };
    // The columns the first step reaches, and one more at each step.
    int taken = 0;
    if (from != nullptr)
        for (; taken < std::min(n, diag + 1); ++taken)
            take(taken);
    // Fill rows of the first columns: zero above the original band.
    const int j1 = std::min(n, diag + 1) - 1;
    for (int jz = mu + 1; jz < j1; ++jz) {
        double* col = cols(jz);
        for (int i = diag - jz; i < ml; ++i)
            col[i] = 0.0;
    }
    int jz = j1 - 1;
    int ju = 0;
    int info = 0;
    // Steps whose columns have all their sub-diagonal entries, then the
    // last ones.
    const int full = std::min(steps, std::max(0, n - ml));
    for (int k = 0; k < steps; ++k) {
        ++jz;
        if (jz < n) {
            double* col = cols(jz);
            for (int i = 0; i < ml; ++i)
                col[i] = 0.0;
        }
        if (from != nullptr && taken < n) {
            take(taken);
            ++taken;
        }
        const bool done = k < full ? fact_step<W, true>(wd, cols, n, piv, k, ju)
                                   : fact_step<W, false>(wd, cols, n, piv, k, ju);
        if (u != nullptr)
            put_upper(wd, cols(k), u, k);
        if (!done) {
            info = k + 1;
            continue;
        }
        if (b != nullptr) {
            if (k < full)
                lower_step<W, true>(wd, cols(k), n, piv, k, b, nrhs, ldb);
            else
                lower_step<W, false>(wd, cols(k), n, piv, k, b, nrhs, ldb);
        }
    }
    if (from != nullptr)
        for (; taken < n; ++taken)
            take(taken);
    if (u != nullptr)
        for (int j = std::max(0, steps); j < n; ++j)
            put_upper(wd, cols(j), u, j);
    return info;
}

template <class W>
void lower_kernel(W wd, const double* ab, int lda, int n, const int* piv, int steps, double* b, int nrhs,
                  std::ptrdiff_t ldb)
{
    const int full = std::min(steps, std::max(0, n - wd.ml()));
    for (int k = 0; k < full; ++k)
        lower_step<W, true>(wd, column(ab, lda, k), n, piv, k, b, nrhs, ldb);
    for (int k = full; k < steps; ++k)
        lower_step<W, false>(wd, column(ab, lda, k), n, piv, k, b, nrhs, ldb);
}

// Back substitution step k through row k of U on nrhs right sides (Full:
// the column has all ml+mu entries above the diagonal).
template <class W, bool Full>
inline void upper_step(W wd, const double* ab, int lda, int k, double* b, int nrhs, std::ptrdiff_t ldb)
{
    const int diag = wd.ml() + wd.mu();
    const double* ck = column(ab, lda, k);
    const int lm = Full ? diag : std::min(k, diag);
    for (int r = 0; r < nrhs; ++r) {
        double* x = b + r * ldb;
        x[k] = x[k] / ck[diag];
        axpy_band(x + k - lm, -x[k], ck + diag - lm, lm);
    }
}

// Back substitution through the rows of U of steps 0 .. steps-1.
template <class W>
void upper_kernel(W wd, const double* ab, int lda, int steps, double* b, int nrhs, std::ptrdiff_t ldb)
{
    const int diag = wd.ml() + wd.mu();
    int k = steps - 1;
    for (; k >= diag; --k)
        upper_step<W, true>(wd, ab, lda, k, b, nrhs, ldb);
    for (; k >= 0; --k)
        upper_step<W, false>(wd, ab, lda, k, b, nrhs, ldb);
}

thread_local bool fixed_kernels = true;

}  // namespace

void band_fixed_kernels(bool on)
{
    fixed_kernels = on;
}

bool band_fixed_kernels_on()
{
    return fixed_kernels;
}

int fact_band_steps(double* ab, int lda, int n, int ml, int mu, int* piv, int steps)
{
    return with_widths(ml, mu, [&](auto wd) {
        return fact_kernel(wd, flat_columns{ab, lda}, n, piv, steps, nullptr, 0, 0);
    });
}

int fact_band(double* ab, int lda, int n, int ml, int mu, int* piv)
{
    int info = fact_band_steps(ab, lda, n, ml, mu, piv, n - 1);
    piv[n - 1] = n - 1;
    if (column(ab, lda, n - 1)[ml + mu] == 0.0)
        info = n;
    return info;
}

int fact_band_lower(double* ab, int lda, int n, int ml, int mu, int* piv, double* b, int nrhs, int ldb,
                    const double* from)
{
    int info = with_widths(ml, mu, [&](auto wd) {
        return fact_kernel(wd, flat_columns{ab, lda}, n, piv, n - 1, b, nrhs, ldb, from);
    });
    piv[n - 1] = n - 1;
    if (column(ab, lda, n - 1)[ml + mu] == 0.0)
        info = n;
    return info;
}

int fact_band_upper(const double* from, double* u, int n, int ml, int mu, int* piv, double* b, int nrhs, int ldb,
                    band_feed feed)
{
    // The columns in work, ml+mu+2 at most, in a ring of slots small enough
    // to stay in the first-level cache.
    const int lda = 2 * ml + mu + 1;
    int slots = 1;
    while (slots < ml + mu + 2)
        slots *= 2;
    constexpr std::size_t local_size = 1024;
    std::array<double, local_size> local;
    thread_local std::vector<double> large;
    const std::size_t need = static_cast<std::size_t>(slots) * static_cast<std::size_t>(lda);
    double* ring = local.data();
    if (need > local_size) {
        if (large.size() < need)
            large.resize(need);
        ring = large.data();
    }
    std::fill(ring, ring + need, 0.0);
    const ring_columns cols{ring, lda, slots - 1};
    int info = with_widths(ml, mu,
                           [&](auto wd) { return fact_kernel(wd, cols, n, piv, n - 1, b, nrhs, ldb, from, u, feed); });
    piv[n - 1] = n - 1;
    if (u[static_cast<std::ptrdiff_t>(n - 1) * (ml + mu + 1) + ml + mu] == 0.0)
        info = n;
    return info;
}

void lower_band_steps(const double* ab, int lda, int n, int ml, int mu, const int* piv, int steps, double* x)
{
    with_widths(ml, mu, [&](auto wd) { lower_kernel(wd, ab, lda, n, piv, steps, x, 1, 0); });
}

void upper_band_steps(const double* ab, int lda, int n, int ml, int mu, int steps, double* x)
{
    const int diag = ml + mu;
    // The columns past the eliminated ones, whose unknowns are known: their
    // entries in the rows of U above them.
    for (int j = std::min(n, steps + diag) - 1; j >= steps; --j) {
        const int top = std::max(0, j - diag);
        if (top < steps)
            axpy_band(x + top, -x[j], column(ab, lda, j) + diag - (j - top), steps - top);
    }
    with_widths(ml, mu, [&](auto wd) { upper_kernel(wd, ab, lda, steps, x, 1, 0); });
}

void upper_band(const double* ab, int lda, int n, int ml, int mu, double* b, int nrhs, int ldb)
{
    with_widths(ml, mu, [&](auto wd) { upper_kernel(wd, ab, lda, n, b, nrhs, ldb); });
}

void subst_band(const double* ab, int lda, int n, int ml, int mu, const int* piv, double* b, int nrhs, int ldb)
{
    // The right sides go through the factors together, column by column of
    // the band, so that a band larger than the caches is read once per pass
    // whatever their number; each one sees the operations of a lone solve.
    if (ml != 0 && n > 1)
        with_widths(ml, mu, [&](auto wd) { lower_kernel(wd, ab, lda, n, piv, n - 1, b, nrhs, ldb); });
    upper_band(ab, lda, n, ml, mu, b, nrhs, ldb);
}
