#pragma once

#include <cmath>

// Dense LU factorisation with partial pivoting, column-oriented (LINPACK
// dgefa/dgesl order of operations), 0-based indices. A(i,j) is a[i + j*lda].

// Results of the solver. The first two are the values solv_lu returns.
enum lu_status {
    LU_SINGULAR = 0,  // a zero pivot: b is untouched, a holds partial factors
    LU_SOLVED = 1,
    LU_NO_MEMORY = 2,  // the pivot vector could not be allocated: nothing done
};

// Factorises a (n x n, leading dimension n) and solves it for nrhs
// right-hand sides stored one after the other in b (vector k at b + k*n).
// trans 0 solves A x = b (matrix stored by variables); non-zero solves the
// transposed system (matrix stored by equations).
lu_status try_solv_lu(double* b, double* a, int n, int nrhs, int trans);

// try_solv_lu for callers that cannot go on without memory: returns 1 when
// solved, 0 when singular, and ends the process when the pivot vector cannot
// be allocated.
int solv_lu(double* b, double* a, int n, int nrhs, int trans);

// In-place factorisation; returns info: 0, or k+1 for the last step k whose
// pivot column was zero, or n when the last diagonal element is zero.
int fact_lu(double* a, int lda, int n, int* piv);

// Solves one right-hand side with the factors of fact_lu; 1 solved, 0 zero
// diagonal element met.
int subst_lu(const double* a, int lda, int n, const int* piv, double* b, int trans);

// First index of the largest magnitude (0-based; count - 1 when count <= 1).
// Inline: the band factorisation calls it on every column.
inline int imax_abs(const double* x, int count)
{
    if (count <= 1)
        return count - 1;
    int best = 0;
    double best_abs = std::fabs(x[0]);
    for (int i = 1; i < count; ++i) {
        const double v = std::fabs(x[i]);
        if (v > best_abs) {
            best = i;
            best_abs = v;
        }
    }
    return best;
}

void axpy_vec(double* y, double t, const double* x, int count);
void scal_vec(double* x, double t, int count);

// Dot product, Euclidean length and distance, from the last element down like
// the loops of the solver. Inline: the evaluation calls them on every sample.
inline double dot_vec(const double* x, const double* y, int count)
{
    double sum = 0.0;
    for (int i = count - 1; i >= 0; --i)
        sum = x[i] * y[i] + sum;
    return sum;
}

inline double norm_vec(const double* x, int count)
{
    return std::sqrt(dot_vec(x, x, count));
}

inline double dist_vec(const double* x, const double* y, int count)
{
    double sum = 0.0;
    for (int i = count - 1; i >= 0; --i)
        sum = (y[i] - x[i]) * (y[i] - x[i]) + sum;
    return std::sqrt(sum);
}

// Banded LU factorisation with partial pivoting (LINPACK dgbfa/dgbsl order of
// operations), 0-based indices. A matrix of order n with ml sub-diagonals and
// mu super-diagonals is stored by columns in lda >= 2*ml + mu + 1 rows:
// A(i,j) is ab[band_index(lda, ml, mu, i, j)] for -ml <= i-j <= mu. The first
// ml rows of each column are room for the fill of the interchanges; they need
// not be zero on entry. Time O(n*ml*(ml+mu)), no storage beyond ab and piv.
inline long long band_index(int lda, int ml, int mu, int i, int j)
{
    return static_cast<long long>(ml + mu + i - j) + static_cast<long long>(j) * lda;
}

// In-place factorisation; returns info as fact_lu does: 0, or k+1 for the
// last step k whose pivot was an exact zero, or n when the last diagonal
// element of U is zero.
int fact_band(double* ab, int lda, int n, int ml, int mu, int* piv);

// fact_band that also applies each elimination step to nrhs right sides
// (vector r at b + r*ldb) as it goes, while the column is at hand: the
// forward half of subst_band, the same operations. upper_band then finishes
// the solve. With from, the matrix is read from there instead of ab, in
// compact storage (ml+mu+1 rows per column, column j holding rows j-mu ..
// j+ml), each column copied into ab as the factorisation reaches it, so
// that ab need not be filled beforehand.
int fact_band_lower(double* ab, int lda, int n, int ml, int mu, int* piv, double* b, int nrhs, int ldb,
                    const double* from = nullptr);

// fact_band_lower from the compact band from, keeping only U: each
// column's rows 0 .. ml+mu of the band storage (its fill, super-diagonals
// and diagonal) are written to u, ml+mu+1 per column, once the column is
// finished; the columns in work stay in a small ring of their own. The
// multipliers are not kept: the factors of u serve the back substitution
// of these right sides (upper_band with lda ml+mu+1) only. Same operations
// and results; less storage to write and read on a large band.
//
// With feed, the compact band may be written while it is factorised:
// before column j is read, feed.complete(feed.context, j) completes it (and
// any columns after it) and returns the first column still incomplete, so
// that an assembly just ahead of the factorisation leaves each column in
// the caches for it.
struct band_feed {
    int (*complete)(void* context, int column) = nullptr;
    void* context = nullptr;
};
int fact_band_upper(const double* from, double* u, int n, int ml, int mu, int* piv, double* b, int nrhs, int ldb,
                    band_feed feed = {});

// The back substitution of subst_band alone, for right sides already
// through the forward half.
void upper_band(const double* ab, int lda, int n, int ml, int mu, double* b, int nrhs, int ldb);

// The first steps elimination steps of fact_band alone (steps <= n-1), the
// same operations: columns 0 .. steps-1 then hold their factors and the
// rows below them the matrix those steps leave. Returns 0, or k+1 for the
// last step k whose pivot was an exact zero. Touches columns below
// steps + ml + mu only.
int fact_band_steps(double* ab, int lda, int n, int ml, int mu, int* piv, int steps);

// The row interchanges and eliminations of the first steps steps of the
// factors of fact_band_steps applied to x (rows below steps + ml change).
void lower_band_steps(const double* ab, int lda, int n, int ml, int mu, const int* piv, int steps, double* x);

// Back substitution through the rows of U of the first steps steps: x[0 ..
// steps-1] hold the eliminated right side, x[steps ..] the unknowns already
// known; x[0 .. steps-1] get theirs.
void upper_band_steps(const double* ab, int lda, int n, int ml, int mu, int steps, double* x);

// Solves A x = b in place with the factors of fact_band (which must have
// returned 0) for nrhs right sides, vector r at b + r*ldb.
void subst_band(const double* ab, int lda, int n, int ml, int mu, const int* piv, double* b, int nrhs, int ldb);

// The band routines run kernels compiled for the band widths the schemes
// use (ml = mu = 3, 6, 7, 9, 10) and one for any widths, with the same
// operations in the same order. Off, the calling thread's band routines take
// the kernel for any widths alone (so that the two can be compared).
void band_fixed_kernels(bool on);
