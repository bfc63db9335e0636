/*
 * Solves dense square linear systems stored column by column, using Gaussian elimination with row
 * exchanges. fact_lu overwrites the matrix with its triangular factors and records the exchanges
 * in piv; subst_lu needs both unchanged to turn one right side into its solution in place.
 * try_solv_lu runs the two in that order over a block of right sides, and solv_lu ends the process
 * if memory runs out.
 */
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "linalg/linalg.h"
#include "model/fatal.h"

// The vector loops run from the last element down, which fixes the order of
// the floating-point operations.
void axpy_vec(double* y, double t, const double* x, int count)
{
    if (count <= 0 || t == 0.0)
        return;
    for (int i = count - 1; i >= 0; --i)
        y[i] = t * x[i] + y[i];
}

void scal_vec(double* x, double t, int count)
{
    for (int i = count - 1; i >= 0; --i)
        x[i] = t * x[i];
}

// n must be at least 1, since piv[n - 1] is written unconditionally. Returns 0, or the 1-based
// column of the last zero pivot met.
int fact_lu(double* a, int lda, int n, int* piv)
{
    auto A = [a, lda](int i, int j) -> double& { return a[i + j * lda]; };
    int info = 0;
    for (int k = 0; k < n - 1; ++k) {
        const int l = k + imax_abs(&A(k, k), n - k);
        piv[k] = l;
        if (A(l, k) == 0.0) {
            info = k + 1;
            continue;
        }
        if (l != k) {
            const double t = A(l, k);
            A(l, k) = A(k, k);
            A(k, k) = t;
        }
        // Multipliers are stored negated, so that elimination is an addition. For rows (1, 2) and
        // (3, 4) with row 1 as pivot, the multiplier is -1/3 and the last entry becomes 4 * (-1/3)
        // + 2 = 2/3.
        scal_vec(&A(k + 1, k), -1.0 / A(k, k), n - k - 1);
        for (int j = k + 1; j < n; ++j) {
            const double t = A(l, j);
            if (l != k) {
                A(l, j) = A(k, j);
                A(k, j) = t;
            }
            axpy_vec(&A(k + 1, j), t, &A(k + 1, k), n - k - 1);
        }
    }
    piv[n - 1] = n - 1;
    if (A(n - 1, n - 1) == 0.0)
        info = n;
    return info;
}

int subst_lu(const double* a, int lda, int n, const int* piv, double* b, int trans)
{
    auto A = [a, lda](int i, int j) { return a + i + j * lda; };
    if (trans == 0) {
        // fact_lu leaves the multipliers of earlier columns unexchanged, so each exchange must
        // come just before its own column's elimination, not all of them up front.
        for (int k = 0; k < n - 1; ++k) {
            const int l = piv[k];
            const double t = b[l];
            if (l != k) {
                b[l] = b[k];
                b[k] = t;
            }
            axpy_vec(b + k + 1, t, A(k + 1, k), n - k - 1);
        }
        for (int k = n - 1; k >= 0; --k) {
            if (*A(k, k) == 0.0)
                return 0;
            b[k] = b[k] / *A(k, k);
            axpy_vec(b, -b[k], A(0, k), k);
        }
        return 1;
    }
    // Transposed system: U^T from the top down, then L^T from the bottom up, with the exchanges
    // applied in reverse order.
    for (int k = 0; k < n; ++k) {
        const double t = dot_vec(A(0, k), b, k);
        if (*A(k, k) == 0.0)
            return 0;
        b[k] = (b[k] - t) / *A(k, k);
    }
    for (int k = n - 2; k >= 0; --k) {
        b[k] = b[k] + dot_vec(A(k + 1, k), b + k + 1, n - k - 1);
        const int l = piv[k];
        if (l != k) {
            const double t = b[l];
            b[l] = b[k];
            b[k] = t;
        }
    }
    return 1;
}

lu_status try_solv_lu(double* b, double* a, int n, int nrhs, int trans)
{
    // The pivots of a small system (the two- and three-segment schemes solve
    // one at every recomputation) stay on the stack.
    std::array<int, 16> small_piv{};
    std::vector<int> large_piv;
    int* piv = small_piv.data();
    if (n > static_cast<int>(small_piv.size())) {
        try {
            large_piv.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            return LU_NO_MEMORY;
        }
        piv = large_piv.data();
    }
    // On a zero pivot b is still untouched, but a is already overwritten.
    if (fact_lu(a, n, n, piv) != 0)
        return LU_SINGULAR;
    for (int k = nrhs - 1; k >= 0; --k)
        subst_lu(a, n, n, piv, b + static_cast<std::size_t>(k) * n, trans);
    return LU_SOLVED;
}

int solv_lu(double* b, double* a, int n, int nrhs, int trans)
{
    const lu_status status = try_solv_lu(b, a, n, nrhs, trans);
    if (status == LU_NO_MEMORY)
        fatal_exit("Echec allocation memoire dans solv_lu");
    return status;
}
