#include <algorithm>
#include <cmath>

#include "compute/calc_work.h"
#include "compute/compute.h"
#include "model/fatal.h"

// C2 smoothing spline of one run (Reinsch's spline, computed as in de Boor's
// SMOOTH with a fixed smoothing parameter p). The unknowns u_k are multiples
// of the second derivatives at the nodes (row 2 = 3 p u_k); they satisfy the
// symmetric five-diagonal system (6 (1-p) Q' S^2 Q + p R) u = Q' y, with Q'
// the second-difference operator, S the precision radii and R the
// tridiagonal matrix of the chords. Each node then moves to
// y_k - 6 (1-p) s_k^2 (Q u)_k. A code-2 end keeps its node and gets a quartic
// that continues the imposed tangent and second derivative.

calc_status try_lispline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim,
                         const double* precs, double Cliss)
{
    const int m = nbseg;
    const double* h = lens;
    const double* sg = precs;
    auto row = [&](int k, int r) { return blocks[k] + r * dim; };

    const double cl = std::clamp(Cliss, 0.0, 1.0);
    const double q = std::clamp(std::pow(cl, 0.1), 0.0, 0.9999999999);
    const double p = 1 - q;
    const double six1mp = 6 * (1 - p);
    const double twop = 2 * p;
    const double threep = 3 * p;

    // One block of work storage: operator rows, bands, right-hand side,
    // solution and differences of the solution.
    const std::size_t n = static_cast<std::size_t>(m) + 1;
    double* qa = zeroed_work(thread_calc_work().spline, 9 * n);
    if (qa == nullptr)
        return CALC_NO_MEMORY;
    double* qb = qa + n;
    double* qc = qb + n;
    double* d = qc + n;
    double* o1 = d + n;
    double* o2 = o1 + n;
    double* g = o2 + n;
    double* u = g + n;
    double* w = u + n;

    const int lo = s == CONS_TANGENT ? 0 : 1;
    const int hi = e == CONS_TANGENT ? m : m - 1;
    const int lo2 = s == CONS_C2 ? 1 : 0;
    const int hi2 = e == CONS_C2 ? m - 1 : m;

    // Weighted second-difference operator, one row per node.
    if (s == CONS_TANGENT) {
        qb[0] = -sg[0] / h[0];
        qc[0] = sg[1] / h[0];
    }
    for (int k = 1; k <= m - 1; ++k) {
        qa[k] = sg[k - 1] / h[k - 1];
        qb[k] = -sg[k] / h[k - 1] - sg[k] / h[k];
        qc[k] = sg[k + 1] / h[k];
    }
    if (s == CONS_C2) {
        qa[1] = 0.0;
        qb[1] -= sg[1] / h[0];
    }
    if (e == CONS_TANGENT) {
        qa[m] = sg[m - 1] / h[m - 1];
        qb[m] = -sg[m] / h[m - 1];
    } else {
        qa[m] = 0.0;
        qb[m] = 0.0;
    }
    if (e == CONS_C2) {
        qb[m - 1] -= sg[m - 1] / h[m - 1];
        qc[m - 1] = 0.0;
    }
    qc[m] = 0.0;

    // Bands of the system matrix.
    for (int k = 0; k <= m; ++k) {
        double hs = 0.0;
        if (k > 0)
            hs += h[k - 1];
        if (k < m)
            hs += h[k];
        d[k] = six1mp * (qa[k] * qa[k] + qb[k] * qb[k] + qc[k] * qc[k]) + twop * hs;
        o1[k] = k < m ? six1mp * (qc[k] * qb[k + 1] + qb[k] * qa[k + 1]) + p * h[k] : 0.0;
        o2[k] = k < m - 1 ? six1mp * qc[k] * qa[k + 2] : 0.0;
    }
    if (s == CONS_C2)
        d[1] -= p * h[0];
    if (e == CONS_C2)
        d[m - 1] -= p * h[m - 1];

    // Symmetric LDL' factorisation of rows lo..hi, no pivoting.
    for (int k = lo; k <= hi - 1; ++k) {
        double ratio = o1[k] / d[k];
        d[k + 1] -= ratio * o1[k];
        o1[k + 1] -= ratio * o2[k];
        o1[k] = ratio;
        ratio = o2[k] / d[k];
        if (k + 2 <= m)
            d[k + 2] -= ratio * o2[k];
        o2[k] = ratio;
    }

    for (int j = 0; j < dim; ++j) {
        auto y = [&](int k) { return row(k, 0)[j]; };

        // Right-hand side: second differences of the data.
        std::fill(g, g + n, 0.0);
        double prev = (y(1) - y(0)) / h[0];
        if (s == CONS_TANGENT)
            g[0] = prev - row(0, 1)[j];
        for (int k = 1; k <= m - 1; ++k) {
            const double diff = (y(k + 1) - y(k)) / h[k];
            g[k] = diff - prev;
            prev = diff;
        }
        if (e == CONS_TANGENT)
            g[m] = row(m, 1)[j] - prev;
        if (s == CONS_C2)
            g[1] += h[0] * row(0, 2)[j] / 3 + (y(0) - y(1)) / h[0] + row(0, 1)[j];
        if (e == CONS_C2)
            g[m - 1] += h[m - 1] * row(m, 2)[j] / 3 + (y(m) - y(m - 1)) / h[m - 1] - row(m, 1)[j];

        // Forward and back substitution.
        std::fill(u, u + n, 0.0);
        u[lo] = g[lo];
        if (lo + 1 <= hi)
            u[lo + 1] = g[lo + 1] - o1[lo] * u[lo];
        for (int k = lo + 2; k <= hi; ++k)
            u[k] = g[k] - o1[k - 1] * u[k - 1] - o2[k - 2] * u[k - 2];
        u[hi] = u[hi] / d[hi];
        if (hi - 1 >= lo)
            u[hi - 1] = u[hi - 1] / d[hi - 1] - o1[hi - 1] * u[hi];
        for (int k = hi - 2; k >= lo; --k)
            u[k] = u[k] / d[k] - o1[k] * u[k + 1] - o2[k] * u[k + 2];
        if (lo == 1)
            u[0] = 0.0;
        if (hi == m - 1)
            u[m] = 0.0;

        // Differences of u: the displacement direction of every node.
        prev = 0.0;
        for (int k = 0; k <= m - 1; ++k) {
            const double diff = (u[k + 1] - u[k]) / h[k];
            w[k] = diff - prev;
            prev = diff;
        }
        if (s == CONS_C2)
            w[1] -= u[1] / h[0];
        if (e == CONS_C2)
            w[m - 1] -= u[m - 1] / h[m - 1];
        else
            w[m] = -prev;

        // Smoothed positions and half second derivatives.
        for (int k = lo2; k <= hi2; ++k) {
            row(k, 0)[j] = y(k) - six1mp * (sg[k] * sg[k]) * w[k];
            row(k, 2)[j] = threep * u[k];
        }

        // Cubic segments through the smoothed positions.
        for (int k = lo2; k <= hi2 - 1; ++k) {
            const double D = (row(k + 1, 2)[j] - row(k, 2)[j]) / 3;
            row(k, 1)[j] = (row(k + 1, 0)[j] - row(k, 0)[j]) / h[k] - (D + row(k, 2)[j]) * h[k];
            row(k, 3)[j] = D / h[k];
        }

        // Start quartic from the given position, tangent and second derivative.
        if (s == CONS_C2) {
            const double hq = h[0];
            const double t0 = row(0, 1)[j];
            const double r0 = row(0, 2)[j];
            const double A = (row(1, 0)[j] - y(0)) / (hq * hq) - t0 / hq - r0;
            const double B = (row(1, 2)[j] - r0) / 3;
            row(0, 3)[j] = (2 * A - B) / hq;
            row(0, 4)[j] = (B - A) / (hq * hq);
        }

        // End quartic to the given end data.
        if (e == CONS_C2) {
            const double hq = h[m - 1];
            const double tm = row(m, 1)[j];
            const double rm = row(m, 2)[j];
            const double ym = y(m);
            const double* r0 = row(m - 1, 0);
            double* r1 = row(m - 1, 1);
            const double* r2 = row(m - 1, 2);
            r1[j] = (rm - r2[j]) * hq / 3 + 2 * (ym - r0[j]) / hq - tm;
            const double A = (ym - r0[j]) / (hq * hq) - r1[j] / hq - r2[j];
            const double B = (rm - r2[j]) / 3;
            row(m - 1, 3)[j] = (2 * A - B) / hq;
            row(m - 1, 4)[j] = (B - A) / (hq * hq);
        }
    }
    return CALC_OK;
}

void lispline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim, const double* precs,
              double Cliss)
{
    if (try_lispline(blocks, lens, s, e, nbseg, dim, precs, Cliss) != CALC_OK)
        fatal_exit(LISPLINE_MEMORY_MESSAGE);
}
