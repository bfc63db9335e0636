/*
 * Turns a segment's polynomial into Bézier control points, and evaluates such a curve by repeated
 * interpolation on a local copy, so the caller's control points stay unchanged.
 */
#include "exchange/bezier_form.h"

#include "eval/eval.h"
#include "model/trajlist.h"

namespace {

double binomial(int n, int k)
{
    double c = 1.0;
    // After step j, c is C(n - k + j, j), a whole number, so the division leaves no remainder:
    // C(5, 2) goes 1, 4, 10.
    for (int j = 1; j <= k; ++j)
        c = c * (n - k + j) / j;
    return c;
}

}  // namespace

void bezier_of_trajpol(double* ctrl, const double* coef, int dim, int deg, double len)
{
    double scaled[(MAXDEG + 1) * MAXDIM];
    double power = 1.0;
    for (int k = 0; k <= deg; ++k) {
        for (int j = 0; j < dim; ++j)
            scaled[k * dim + j] = coef[k * dim + j] * power;
        power *= len;
    }
    for (int i = 0; i <= deg; ++i) {
        for (int j = 0; j < dim; ++j) {
            double b = 0.0;
            for (int k = 0; k <= i; ++k)
                b += binomial(i, k) / binomial(deg, k) * scaled[k * dim + j];
            ctrl[i * dim + j] = b;
        }
    }
}

void casteljau_point(double* out, double t, const double* ctrl, int dim, int deg)
{
    double work[(MAXDEG + 1) * MAXDIM];
    for (int i = 0; i < (deg + 1) * dim; ++i)
        work[i] = ctrl[i];
    // Row i reads row i + 1 before this round rewrites it, so with ascending i one array is
    // enough.
    for (int r = 1; r <= deg; ++r)
        for (int i = 0; i <= deg - r; ++i)
            for (int j = 0; j < dim; ++j)
                work[i * dim + j] = (1.0 - t) * work[i * dim + j] + t * work[(i + 1) * dim + j];
    for (int j = 0; j < dim; ++j)
        out[j] = work[j];
}
