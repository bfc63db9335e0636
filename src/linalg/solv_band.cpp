#include <algorithm>
#include <cstddef>

#include "linalg/linalg.h"

// Band storage by columns: column j of the band starts at ab + j*lda; in it,
// row ml+mu is the diagonal, rows ml..ml+mu-1 hold the super-diagonals of the
// matrix and rows 0..ml-1 the fill the row interchanges bring above them.

namespace {

double* column(double* ab, int lda, int j)
{
    return ab + static_cast<std::ptrdiff_t>(j) * lda;
}

const double* column(const double* ab, int lda, int j)
{
    return ab + static_cast<std::ptrdiff_t>(j) * lda;
}

// y += t x over count elements, from the last one down as axpy_vec does
// (same operations, same order); local so that the short columns of a band
// are not one call each.
inline void axpy_band(double* y, double t, const double* x, int count)
{
    if (t == 0.0)
        return;
    for (int i = count - 1; i >= 0; --i)
        y[i] = t * x[i] + y[i];
}

}  // namespace

int fact_band_steps(double* ab, int lda, int n, int ml, int mu, int* piv, int steps)
{
    const int diag = ml + mu;  // row of the diagonal in each column
    // Fill rows of the first columns: zero above the original band.
    const int j1 = std::min(n, diag + 1) - 1;
    for (int jz = mu + 1; jz < j1; ++jz) {
        double* col = column(ab, lda, jz);
        for (int i = diag - jz; i < ml; ++i)
            col[i] = 0.0;
    }
    int jz = j1 - 1;
    int ju = 0;  // last column the interchanges have reached
    int info = 0;
    for (int k = 0; k < steps; ++k) {
        ++jz;
        if (jz < n) {
            double* col = column(ab, lda, jz);
            for (int i = 0; i < ml; ++i)
                col[i] = 0.0;
        }
        double* ck = column(ab, lda, k);
        const int lm = std::min(ml, n - 1 - k);  // sub-diagonal entries of column k
        int l = diag + imax_abs(ck + diag, lm + 1);
        piv[k] = l - diag + k;
        if (ck[l] == 0.0) {
            info = k + 1;
            continue;
        }
        if (l != diag)
            std::swap(ck[l], ck[diag]);
        scal_vec(ck + diag + 1, -1.0 / ck[diag], lm);
        ju = std::min(std::max(ju, mu + piv[k]), n - 1);
        int mm = diag;
        for (int j = k + 1; j <= ju; ++j) {
            --l;
            --mm;
            double* cj = column(ab, lda, j);
            const double t = cj[l];
            if (l != mm) {
                cj[l] = cj[mm];
                cj[mm] = t;
            }
            axpy_band(cj + mm + 1, t, ck + diag + 1, lm);
        }
    }
    return info;
}

int fact_band(double* ab, int lda, int n, int ml, int mu, int* piv)
{
    int info = fact_band_steps(ab, lda, n, ml, mu, piv, n - 1);
    piv[n - 1] = n - 1;
    if (column(ab, lda, n - 1)[ml + mu] == 0.0)
        info = n;
    return info;
}

void lower_band_steps(const double* ab, int lda, int n, int ml, int mu, const int* piv, int steps, double* x)
{
    const int diag = ml + mu;
    for (int k = 0; k < steps; ++k) {
        const int lm = std::min(ml, n - 1 - k);
        const int l = piv[k];
        const double t = x[l];
        if (l != k) {
            x[l] = x[k];
            x[k] = t;
        }
        axpy_band(x + k + 1, t, column(ab, lda, k) + diag + 1, lm);
    }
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
    for (int k = steps - 1; k >= 0; --k) {
        const double* ck = column(ab, lda, k);
        const int lm = std::min(k, diag);
        x[k] = x[k] / ck[diag];
        axpy_band(x + k - lm, -x[k], ck + diag - lm, lm);
    }
}

void subst_band(const double* ab, int lda, int n, int ml, int mu, const int* piv, double* b, int nrhs, int ldb)
{
    // The right sides go through the factors together, column by column of
    // the band, so that a band larger than the caches is read once per pass
    // whatever their number; each one sees the operations of a lone solve.
    const int diag = ml + mu;
    auto rhs = [b, ldb](int r) { return b + static_cast<std::ptrdiff_t>(r) * ldb; };
    if (ml != 0) {
        for (int k = 0; k < n - 1; ++k) {
            const int lm = std::min(ml, n - 1 - k);
            const int l = piv[k];
            const double* mult = column(ab, lda, k) + diag + 1;
            for (int r = 0; r < nrhs; ++r) {
                double* x = rhs(r);
                const double t = x[l];
                if (l != k) {
                    x[l] = x[k];
                    x[k] = t;
                }
                axpy_band(x + k + 1, t, mult, lm);
            }
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        const double* ck = column(ab, lda, k);
        const int lm = std::min(k, diag);  // entries of U above the diagonal
        for (int r = 0; r < nrhs; ++r) {
            double* x = rhs(r);
            x[k] = x[k] / ck[diag];
            axpy_band(x + k - lm, -x[k], ck + diag - lm, lm);
        }
    }
}
