#include "compute/compute.h"

// One polynomial segment from A to its next node: the Hermite interpolant of
// lowest degree that meets the rows the end codes impose (code 1: row 1,
// code 2: rows 1-2, code 3: rows 1-3; codes 0 and -1 impose the position only).

namespace {

// Degree by (start, end) code, codes 0..3 (free, tangent, C2, C3).
constexpr int monoseg_degree[4][4] = {
    {1, 2, 3, 7},
    {2, 3, 4, 7},
    {3, 4, 5, 7},
    {7, 7, 7, 7},
};

// Rows 1..3 of `to` := the tangent t of the other end mirrored about the
// chord d from A to B, zero second and third derivatives: the segment
// becomes symmetric.
void reflect_end(segtraj* to, const double* t, const segtraj* A, const segtraj* B)
{
    const int dim = to->dim;
    const double* a = A->row(0);
    const double* b = B->row(0);
    double dt = 0.0;
    double dd = 0.0;
    for (int j = 0; j < dim; ++j) {
        const double d = b[j] - a[j];
        dt += d * t[j];
        dd += d * d;
    }
    const double f = 2 * dt / dd;
    for (int j = 0; j < dim; ++j) {
        to->row(1)[j] = f * (b[j] - a[j]) - t[j];
        to->row(2)[j] = 0.0;
        to->row(3)[j] = 0.0;
    }
}

// Zeroes rows first..3 of a node (the derivative rows an end does not impose).
void zero_rows(segtraj* node, int first)
{
    for (int r = first; r <= 3; ++r)
        for (int j = 0; j < node->dim; ++j)
            node->row(r)[j] = 0.0;
}

}  // namespace

void calc_monoseg(segtraj* A, int s, int e)
{
    segtraj* B = A->next;
    const int dim = A->dim;
    const double L = A->len;
    if (s < 1)
        s = 0;
    if (e < 1)
        e = 0;
    const int deg = monoseg_degree[s][e];

    if (deg == 7) {
        if (s == 0) {
            reflect_end(A, B->row(1), A, B);
        } else if (s < 3) {
            zero_rows(A, s + 1);
        }
        if (e == 0) {
            reflect_end(B, A->row(1), A, B);
        } else if (e < 3) {
            zero_rows(B, e + 1);
        }
    }

    A->type = deg;

    const double L2 = L * L;
    const double L3 = L2 * L;
    const double L4 = L3 * L;
    const double L5 = L4 * L;
    const double L6 = L5 * L;
    const double L7 = L6 * L;
    for (int j = 0; j < dim; ++j) {
        const double PA = A->row(0)[j];
        const double PB = B->row(0)[j];
        const double delta = (PB - PA) / L;
        const double tA = A->row(1)[j];
        const double rA = A->row(2)[j];
        const double qA = A->row(3)[j];
        const double tB = B->row(1)[j];
        const double rB = B->row(2)[j];
        const double qB = B->row(3)[j];
        double* c1 = &A->row(1)[j];
        double* c2 = &A->row(2)[j];
        double* c3 = &A->row(3)[j];
        double* c4 = &A->row(4)[j];
        double* c5 = &A->row(5)[j];
        double* c6 = &A->row(6)[j];
        double* c7 = &A->row(7)[j];
        switch (s * 4 + e) {
        case 0:  // free, free
            *c1 = delta;
            break;
        case 4:  // tangent, free
            *c2 = (delta - tA) / L;
            break;
        case 1:  // free, tangent
            *c1 = 2 * delta - tB;
            *c2 = (tB - delta) / L;
            break;
        case 5:  // tangent, tangent
            *c2 = (3 * delta - tB - 2 * tA) / L;
            *c3 = (tA + tB - 2 * delta) / L2;
            break;
        case 8:  // C2, free
            *c3 = ((delta - tA) / L - rA) / L;
            break;
        case 2: {  // free, C2
            const double E = (delta - tB) / L;
            *c1 = L * rB + 3 * delta - 2 * tB;
            *c2 = -3 * E - 2 * rB;
            *c3 = (E + rB) / L;
            break;
        }
        case 9: {  // C2, tangent
            const double D = (delta - tA) / L;
            const double F = (tB - tA) / L;
            *c3 = (4 * D - F - 2 * rA) / L;
            *c4 = (F + rA - 3 * D) / L2;
            break;
        }
        case 6: {  // tangent, C2
            const double D = (delta - tA) / L;
            const double F = (tB - tA) / L;
            *c2 = 6 * D - 3 * F + rB;
            *c3 = (5 * F - 8 * D - 2 * rB) / L;
            *c4 = (3 * D - 2 * F + rB) / L2;
            break;
        }
        case 10: {  // C2, C2
            const double D = delta - tA;
            const double F = tB - tA;
            *c3 = 10 * D / L2 + rB / L - 3 * rA / L - 4 * F / L2;
            *c4 = 7 * F / L3 + 3 * rA / L2 - 2 * rB / L2 - 15 * D / L3;
            *c5 = 6 * D / L4 + (rB - rA) / L3 - 3 * F / L4;
            break;
        }
        default: {  // degree 7: rows 1..3 at both ends are known
            const double P = PB - PA;
            *c4 = (5 * rB - 10 * rA) / L2 + 35 * P / L4 - (20 * tA + 15 * tB) / L3 - (4 * qA + qB) / L;
            *c5 = (6 * qA + 3 * qB) / L2 + (45 * tA + 39 * tB) / L4 - 84 * P / L5 - (14 * rB - 20 * rA) / L3;
            *c6 = (13 * rB - 15 * rA) / L4 + 70 * P / L6 - (36 * tA + 34 * tB) / L5 - (4 * qA + 3 * qB) / L3;
            *c7 = (qA + qB) / L4 + 10 * (tA + tB) / L6 - 20 * P / L7 - 4 * (rB - rA) / L5;
            break;
        }
        }
    }
}
