// Operations on the polynomial of one segment (trajpol): deg+1 rows of dim
// doubles, row k holding the coefficient of u^k. Pure functions on caller
// arrays; intermediate derivative vectors live in local arrays of MAXDIM, and
// the operations that use them give NaN for a dim beyond MAXDIM.
#include <cmath>
#include <limits>

#include "eval/eval.h"
#include "linalg/linalg.h"
#include "model/fatal.h"

namespace {

// Steps in a row without any gain of length after which s2utrajpol stops. The
// speed of a non-constant polynomial of degree 7 or less vanishes at no more
// than 6 parameter values, so short of rounding only a polynomial that stays put
// gets there.
constexpr int S2U_MAX_STALL = 16;

constexpr double NO_RESULT = std::numeric_limits<double>::quiet_NaN();

// False, with out (dim doubles) set to NaN, when dim is too large for the
// local arrays of MAXDIM.
bool dim_fits(double* out, int dim)
{
    if (dim <= MAXDIM)
        return true;
    for (int j = 0; j < dim; ++j)
        out[j] = NO_RESULT;
    return false;
}

// k (k - 1) ... (k - order + 1), the factor of the coefficient of u^k in the
// derivative of that order.
int falling_factorial(int k, int order)
{
    int f = 1;
    for (int i = 0; i < order; ++i)
        f *= k - i;
    return f;
}

// The derivative of the given order by Horner's rule; zero below that degree.
void derive_trajpol(double* out, double u, const double* coef, int dim, int deg, int order)
{
    if (deg < order) {
        for (int j = 0; j < dim; ++j)
            out[j] = 0.0;
        return;
    }
    for (int j = 0; j < dim; ++j) {
        double v = static_cast<double>(falling_factorial(deg, order)) * coef[deg * dim + j];
        for (int k = deg - 1; k >= order; --k)
            v = u * v + static_cast<double>(falling_factorial(k, order)) * coef[k * dim + j];
        out[j] = v;
    }
}

}  // namespace

void ptutrajpol(double* out, double u, const double* coef, int dim, int deg)
{
    for (int j = 0; j < dim; ++j) {
        double v = coef[deg * dim + j];
        for (int k = deg - 1; k >= 0; --k)
            v = u * v + coef[k * dim + j];
        out[j] = v;
    }
}

void der1trajpol(double* out, double u, const double* coef, int dim, int deg)
{
    if (deg < 1)
        fatal_exit("Erreur : appel der1trajpol avec degre < 1");
    derive_trajpol(out, u, coef, dim, deg, 1);
}

void der2trajpol(double* out, double u, const double* coef, int dim, int deg)
{
    derive_trajpol(out, u, coef, dim, deg, 2);
}

void der3trajpol(double* out, double u, const double* coef, int dim, int deg)
{
    derive_trajpol(out, u, coef, dim, deg, 3);
}

void tanutrajpol(double* out, double u, const double* coef, int dim, int deg)
{
    if (!dim_fits(out, dim))
        return;
    double a[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    const double n = norm_vec(a, dim);
    if (n == 0.0) {
        // Stationary point: the tangent defaults to the first axis.
        for (int j = 0; j < dim; ++j)
            out[j] = a[j];
        out[0] = 1.0;
        return;
    }
    for (int j = 0; j < dim; ++j)
        out[j] = a[j] / n;
}

void d2Mds2trajpol(double* out, double u, const double* coef, int dim, int deg)
{
    if (!dim_fits(out, dim))
        return;
    double a[MAXDIM];
    double b[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    der2trajpol(b, u, coef, dim, deg);
    const double q = dot_vec(a, a, dim);
    if (q == 0.0) {
        for (int j = 0; j < dim; ++j)
            out[j] = 0.0;
        return;
    }
    const double ab = dot_vec(a, b, dim);
    for (int j = 0; j < dim; ++j)
        out[j] = (b[j] - (ab / q) * a[j]) / q;
}

void d3Mds3trajpol(double* out, double u, const double* coef, int dim, int deg)
{
    if (!dim_fits(out, dim))
        return;
    double a[MAXDIM];
    double b[MAXDIM];
    double c[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    der2trajpol(b, u, coef, dim, deg);
    der3trajpol(c, u, coef, dim, deg);
    const double q = dot_vec(a, a, dim);
    if (q <= 0.0) {
        for (int j = 0; j < dim; ++j)
            out[j] = 0.0;
        return;
    }
    const double n = std::sqrt(q);
    const double n3 = n * n * n;
    const double n5 = n3 * n * n;
    const double n7 = n5 * n * n;
    const double ab = dot_vec(a, b, dim);
    const double ac = dot_vec(a, c, dim);
    const double bb = dot_vec(b, b, dim);
    // d/ds of the curvature vector, with d/ds = (1/n) d/du.
    const double fa = 4.0 * (ab * ab) / n7 - (ac + bb) / n5;
    for (int j = 0; j < dim; ++j)
        out[j] = c[j] / n3 - 3.0 * ab * b[j] / n5 + fa * a[j];
}

double dsdutrajpol(double u, const double* coef, int dim, int deg)
{
    if (dim > MAXDIM)
        return NO_RESULT;
    double a[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    return norm_vec(a, dim);
}

double d2sdu2trajpol(double u, const double* coef, int dim, int deg)
{
    if (dim > MAXDIM)
        return NO_RESULT;
    double a[MAXDIM];
    double b[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    der2trajpol(b, u, coef, dim, deg);
    return dot_vec(a, b, dim) / norm_vec(a, dim);
}

double d2uds2trajpol(double u, const double* coef, int dim, int deg)
{
    if (dim > MAXDIM)
        return NO_RESULT;
    double a[MAXDIM];
    double b[MAXDIM];
    der1trajpol(a, u, coef, dim, deg);
    der2trajpol(b, u, coef, dim, deg);
    const double q = dot_vec(a, a, dim);
    return -dot_vec(a, b, dim) / (q * q);
}

double longtrajpol(double u, const double* coef, int dim, int deg, int n)
{
    // Midpoint rule with n equal steps; a negative u gives a signed length.
    const double h = u / n;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += dsdutrajpol((i + 0.5) * h, coef, dim, deg);
    return h * sum;
}

double s2utrajpol(double s, double umax, const double* coef, int dim, int deg, int n)
{
    const double h0 = umax / n;
    if (!(s > 0.0))
        return 0.0;
    double acc = 0.0;
    double prev = 0.0;
    double u = 0.0;
    double h = h0;
    // A polynomial whose speed vanishes for good (a constant one) never
    // reaches s: after S2U_MAX_STALL steps in a row that add no length, the
    // walk gives up and returns the parameter where the length last grew.
    double u_grown = 0.0;
    int stalled = 0;
    while (acc < s) {
        const double rem = umax - u;
        if (h > rem)
            h = rem > 0.0 ? rem : h0;
        prev = acc;
        acc = acc + dsdutrajpol(u + h / 2, coef, dim, deg) * h;
        u = u + h;
        if (acc > prev) {
            u_grown = u;
            stalled = 0;
        } else if (++stalled == S2U_MAX_STALL) {
            return u_grown;
        }
    }
    if (acc - prev == 0.0)
        return u;
    return u - (acc - s) * h / (acc - prev);
}

void origtrajpol(double* coef, int dim, int deg, double u0)
{
    double pw[8];        // u0^j, j = 0..deg
    double fac[8] = {};  // fac[j] = C(k+j, j) for the row k in progress
    pw[0] = 1.0;
    for (int j = 1; j <= deg; ++j)
        pw[j] = pw[j - 1] * u0;
    for (int k = 0; k < deg; ++k) {
        double t = 1.0;
        for (int j = 1; j <= deg - k; ++j) {
            t = t + fac[j];
            fac[j] = t;
        }
        // Row k only reads rows k..deg, none of which has been rewritten yet.
        for (int i = 0; i < dim; ++i) {
            double sum = coef[k * dim + i];
            for (int j = 1; j <= deg - k; ++j)
                sum += fac[j] * pw[j] * coef[(k + j) * dim + i];
            coef[k * dim + i] = sum;
        }
    }
}

double estim_long(const double* P0, const double* P1, const double* T0, const double* T1, int dim)
{
    const double c = dist_vec(P0, P1, dim);
    const double n0 = norm_vec(T0, dim);
    const double n1 = norm_vec(T1, dim);
    double ts = 0.0;
    for (int j = 0; j < dim; ++j)
        ts += (T0[j] / n0 + T1[j] / n1) * (P1[j] - P0[j]);
    const double e = c * 4 / 3 - ts / 6;
    return e >= c ? e : c;
}
