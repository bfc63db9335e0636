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

}  // namespace

int fact_band(double* ab, int lda, int n, int ml, int mu, int* piv)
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
    for (int k = 0; k < n - 1; ++k) {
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
            axpy_vec(cj + mm + 1, t, ck + diag + 1, lm);
        }
    }
    piv[n - 1] = n - 1;
    if (column(ab, lda, n - 1)[diag] == 0.0)
        info = n;
    return info;
}

void subst_band(const double* ab, int lda, int n, int ml, int mu, const int* piv, double* b)
{
    const int diag = ml + mu;
    if (ml != 0) {
        for (int k = 0; k < n - 1; ++k) {
            const int lm = std::min(ml, n - 1 - k);
            const int l = piv[k];
            const double t = b[l];
            if (l != k) {
                b[l] = b[k];
                b[k] = t;
            }
            axpy_vec(b + k + 1, t, column(ab, lda, k) + diag + 1, lm);
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        const double* ck = column(ab, lda, k);
        b[k] = b[k] / ck[diag];
        const int lm = std::min(k, diag);  // entries of U above the diagonal
        axpy_vec(b + k - lm, -b[k], ck + diag - lm, lm);
    }
}
