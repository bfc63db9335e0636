#include "schemes/schemes.h"

// Degrees 6 and 5: the interpolation system has a closed-form solution, so
// neither a solver nor work storage is needed.
scheme_status calc_bi65(double* b0, double L0, double* b1, double L1, double* b2, int dim)
{
    const double L = L0;
    const double M = L1;
    const double L2 = L * L;
    const double L3 = L2 * L;
    const double L4 = L3 * L;
    const double L5 = L4 * L;
    const double L6 = L5 * L;
    const double M2 = M * M;
    const double M3 = M2 * M;
    const double M4 = M3 * M;
    for (int c = 0; c < dim; ++c) {
        const double a0 = b0[c];
        const double a1 = b0[dim + c];
        const double a2 = b0[2 * dim + c];
        const double a3 = b0[3 * dim + c];
        const double P1 = b1[c];
        const double P2 = b2[c];
        const double T = b2[dim + c];
        const double A = b2[2 * dim + c];
        const double J = b2[3 * dim + c];

        // What segment 0's known rows leave of its end conditions.
        const double r0 = P1 - (a0 + a1 * L + a2 * L2 + a3 * L3);
        const double r1 = -(a1 + 2 * a2 * L + 3 * a3 * L2);
        const double r2 = -(a2 + 3 * a3 * L);

        // The two conditions left on b1, b2 once the others are eliminated.
        const double g = -a3 - (-J + (2 / M) * A - (2 / M2) * T + (4 / L) * r2 - (10 / L2) * r1 + (20 / L3) * r0);
        const double h = (P2 - P1) - (0.1 * M3 * J - 0.3 * M2 * A + 0.6 * M * T);

        const double D = (5 * M + 3 * L) * (L + M) * M2;
        const double b1v = (10 * L * M * (2 * M + L) * h - 0.5 * L2 * M4 * g) / D;
        const double b2v = ((50 * M2 - 10 * L2) * h + 2 * L2 * M3 * g) / D;

        // Segment 0 from its position, velocity and half-acceleration conditions.
        const double r1p = r1 + b1v;
        const double r2p = r2 + b2v;
        const double a4 = r2p / L2 - 5 * r1p / L3 + 15 * r0 / L4;
        const double a5 = -2 * r2p / L3 + 9 * r1p / L4 - 24 * r0 / L5;
        const double a6 = r2p / L4 - 4 * r1p / L5 + 10 * r0 / L6;

        // Segment 1 from the three end conditions.
        const double Tp = T - (b1v + 2 * M * b2v);
        const double Ap = A - b2v;
        const double b3v = J - 2 * Ap / M + 2 * Tp / M2;
        const double b4v = -1.5 * J / M + 2.5 * Ap / M2 - 2 * Tp / M3;
        const double b5v = 0.6 * J / M2 - 0.8 * Ap / M3 + 0.6 * Tp / M4;

        b0[4 * dim + c] = a4;
        b0[5 * dim + c] = a5;
        b0[6 * dim + c] = a6;
        b1[dim + c] = b1v;
        b1[2 * dim + c] = b2v;
        b1[3 * dim + c] = b3v;
        b1[4 * dim + c] = b4v;
        b1[5 * dim + c] = b5v;
    }
    return SCHEME_OK;
}
