#include "compute/calc_work.h"
#include "compute/compute.h"
#include "model/fatal.h"

// Interpolating C2 spline of one run in the chord parameter. The unknowns are
// the node tangents t_k (row 1); they satisfy a tridiagonal system whose
// right-hand sides are built in row 1 of the blocks and replaced there by the
// solution. Segments are cubics, except a segment whose outer end has code 2
// (a line or an arc is attached there): a quartic that also meets the imposed
// half second derivative (row 2) of that end.

calc_status try_trisplin(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim)
{
    const int m = nbseg;
    const double* h = lens;
    auto P = [&](int k, int j) { return blocks[k][j]; };
    auto t = [&](int k) { return blocks[k] + dim; };  // row 1
    auto row = [&](int k, int r) { return blocks[k] + r * dim; };
    auto delta = [&](int k, int j) { return h[k] == 0.0 ? 0.0 : (P(k + 1, j) - P(k, j)) / h[k]; };

    // The three diagonals, m + 1 each, in the thread's work storage.
    const std::size_t n = static_cast<std::size_t>(m) + 1;
    double* a = zeroed_work(thread_calc_work().spline, 3 * n);
    if (a == nullptr)
        return CALC_NO_MEMORY;
    double* b = a + n;
    double* c = b + n;

    const int lo = s == CONS_C2 ? 1 : 0;
    const int hi = e == CONS_C2 ? m - 2 : m - 1;
    const int M = hi + 1;
    if (hi - lo < 1) {
        // Too few segments for a not-a-knot end: use zero curvature there.
        if (s == CONS_NONE)
            s = CONS_ZEROCURV;
        if (e == CONS_NONE)
            e = CONS_ZEROCURV;
    }

    if (s == CONS_C2 && e == CONS_C2 && lo == M) {
        // Two quartics and one unknown t_1. With the end conditions of both
        // quartics substituted, half the second derivative at node 1 is
        //   r_0 + 3 (t_0 + t_1 - 2 d_0) / h_0          from the left,
        //   r_2 + (6 d_1 - 3 (t_1 + t_2)) / h_1         from the right;
        // equating them (times h_0 h_1) gives the equation of t_1.
        b[1] = 3 * (h[0] + h[1]);
        for (int j = 0; j < dim; ++j)
            t(1)[j] = 6 * h[1] * delta(0, j) + 6 * h[0] * delta(1, j) - 3 * h[1] * t(0)[j] - 3 * h[0] * t(2)[j] +
                      h[0] * h[1] * (row(2, 2)[j] - row(0, 2)[j]);
    } else {
        // Two cubics with both ends not-a-knot: both conditions fall on node 1
        // and the system is singular; use the parabola through the three
        // points instead (its tangents satisfy t_k + t_{k+1} = 2 d_k).
        const bool parabola = s == CONS_NONE && e == CONS_NONE && lo == 0 && hi == 1;
        // Start equation (index lo).
        switch (parabola ? CONS_C3 : s) {
        case CONS_C3:
            b[0] = 1.0;
            c[0] = 1.0;
            for (int j = 0; j < dim; ++j)
                t(0)[j] = 2 * delta(0, j);
            break;
        case CONS_NONE: {  // not-a-knot: third derivative continuous at node 1
            b[0] = h[1];
            c[0] = h[0] + h[1];
            const double f = h[1] == 0.0 ? 0.0 : h[0] * h[0] / h[1];
            for (int j = 0; j < dim; ++j)
                t(0)[j] = h[0] + h[1] == 0.0
                              ? 0.0
                              : (f * (P(2, j) - P(1, j)) + (3 * h[0] + 2 * h[1]) * h[1] * delta(0, j)) / (h[0] + h[1]);
            break;
        }
        case CONS_TANGENT:  // t_0 given, already in row 1
            b[0] = 1.0;
            c[0] = 0.0;
            break;
        case CONS_C2:  // quartic segment 0, C2 with the cubic segment 1
            b[1] = 3 * h[1] + 2 * h[0];
            c[1] = h[0];
            for (int j = 0; j < dim; ++j)
                t(1)[j] = 6 * h[1] * delta(0, j) + 3 * h[0] * delta(1, j) - 3 * h[1] * t(0)[j] -
                          h[0] * h[1] * row(0, 2)[j];
            break;
        default:  // zero curvature
            b[0] = 2.0;
            c[0] = 1.0;
            for (int j = 0; j < dim; ++j)
                t(0)[j] = 3 * delta(0, j);
            break;
        }

        // Interior equations: C2 between the cubics k-1 and k.
        for (int k = lo + 1; k <= hi; ++k) {
            a[k] = h[k];
            b[k] = 2 * (h[k - 1] + h[k]);
            c[k] = h[k - 1];
            for (int j = 0; j < dim; ++j)
                t(k)[j] = h[k] == 0.0 ? 0.0 : 3 * (h[k - 1] * delta(k, j) + h[k] * delta(k - 1, j));
        }

        // End equation (index M).
        switch (parabola ? CONS_C3 : e) {
        case CONS_C3:
            a[M] = 1.0;
            b[M] = 1.0;
            for (int j = 0; j < dim; ++j)
                t(M)[j] = 2 * delta(m - 1, j);
            break;
        case CONS_NONE: {  // not-a-knot at node m-1
            const double hp = h[m - 2];
            const double hl = h[m - 1];
            a[M] = hp + hl;
            b[M] = hp;
            for (int j = 0; j < dim; ++j)
                t(M)[j] = hp + hl == 0.0
                              ? 0.0
                              : (hl * hl * delta(m - 2, j) + (2 * hp + 3 * hl) * hp * delta(m - 1, j)) / (hp + hl);
            break;
        }
        case CONS_TANGENT:  // t_m given, already in row 1
            a[M] = 0.0;
            b[M] = 1.0;
            break;
        case CONS_C2: {  // quartic last segment, C2 with the cubic segment m-2
            const double hp = h[m - 2];
            const double hl = h[m - 1];
            a[M] = hl;
            b[M] = 2 * hl + 3 * hp;
            for (int j = 0; j < dim; ++j)
                t(M)[j] = hp * (hl * row(m, 2)[j] + 6 * delta(m - 1, j) - 3 * t(m)[j]) + 3 * hl * delta(m - 2, j);
            break;
        }
        default:  // zero curvature
            a[M] = 1.0;
            b[M] = 2.0;
            for (int j = 0; j < dim; ++j)
                t(M)[j] = 3 * delta(m - 1, j);
            break;
        }

        // Elimination without pivoting, all coordinates at once.
        for (int k = lo + 1; k <= M; ++k) {
            const double f = b[k - 1] == 0.0 ? 0.0 : a[k] / b[k - 1];
            b[k] -= f * c[k - 1];
            for (int j = 0; j < dim; ++j)
                t(k)[j] -= f * t(k - 1)[j];
        }
    }

    // Back substitution.
    for (int j = 0; j < dim; ++j)
        t(M)[j] = b[M] == 0.0 ? 0.0 : t(M)[j] / b[M];
    for (int k = hi; k >= lo; --k)
        for (int j = 0; j < dim; ++j)
            t(k)[j] = b[k] == 0.0 ? 0.0 : (t(k)[j] - c[k] * t(k + 1)[j]) / b[k];

    // Cubic segments.
    for (int k = lo; k <= hi; ++k) {
        const double hk = h[k];
        for (int j = 0; j < dim; ++j) {
            if (hk == 0.0) {
                row(k, 2)[j] = 0.0;
                row(k, 3)[j] = 0.0;
            } else {
                const double d = delta(k, j);
                row(k, 2)[j] = (3 * d - 2 * t(k)[j] - t(k + 1)[j]) / hk;
                row(k, 3)[j] = (t(k)[j] + t(k + 1)[j] - 2 * d) / (hk * hk);
            }
        }
    }

    // Start quartic: rows 1 and 2 of block 0 are the imposed data.
    if (s == CONS_C2) {
        const double hq = h[0];
        for (int j = 0; j < dim; ++j) {
            if (hq == 0.0) {
                row(0, 3)[j] = 0.0;
                row(0, 4)[j] = 0.0;
            } else {
                const double d = delta(0, j);
                const double r0 = row(0, 2)[j];
                row(0, 3)[j] = (4 * d - 2 * hq * r0 - 3 * t(0)[j] - t(1)[j]) / (hq * hq);
                row(0, 4)[j] = (2 * t(0)[j] + hq * r0 - 3 * d + t(1)[j]) / (hq * hq * hq);
            }
        }
    }

    // End quartic: meets t_m and r_m of the end node.
    if (e == CONS_C2) {
        const double hq = h[m - 1];
        for (int j = 0; j < dim; ++j) {
            const double rm = row(m, 2)[j];
            if (hq == 0.0) {
                row(m - 1, 2)[j] = rm;
                row(m - 1, 3)[j] = 0.0;
                row(m - 1, 4)[j] = 0.0;
            } else {
                const double d = delta(m - 1, j);
                const double tm = t(m)[j];
                const double tp = t(m - 1)[j];
                row(m - 1, 2)[j] = (6 * d - 3 * (tm + tp)) / hq + rm;
                row(m - 1, 4)[j] = (hq * rm + 3 * d - 2 * tm - tp) / (hq * hq * hq);
                row(m - 1, 3)[j] = (3 * tp + 5 * tm - 8 * d - 2 * hq * rm) / (hq * hq);
            }
        }
    }
    return CALC_OK;
}

void trisplin(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim)
{
    if (try_trisplin(blocks, lens, s, e, nbseg, dim) != CALC_OK)
        fatal_exit(TRISPLIN_MEMORY_MESSAGE);
}
