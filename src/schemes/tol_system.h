#pragma once

#include "schemes/c3_system.h"

// Smoothest run whose passage points stay within a tolerance of the given
// points: among the curves of one family through the moved points P_j + D_j,
// the one that minimises the family's criterion subject to |D_j| <= prec_j
// (a disc around every point; radius 0 is met exactly).
//
// The problem is a convex QP in the curve coefficients and the displacements.
// It is solved on the banded Lagrange system of the smoothing schemes, with
// the displacements as explicit unknowns:
// 1. ADMM (in the style of OSQP): each iteration is one banded solve of the
//    smoothing system that pulls the points towards targets with weight rho
//    (factorised once per rho, one right side per coordinate), then the
//    projection of every displacement onto its disc;
// 2. polish: the points ADMM leaves on their circles become equality
//    constraints, linearised at the current point (a point on its circle
//    with a fixed direction n is the linear constraint n.D = r), with the
//    constraint's curvature in the Hessian (an SQP step), the others free.
//    The coordinates are coupled only by these constraints. The matrix is
//    factorised once per active set; simplified Newton steps on the exact
//    optimality conditions follow with the same factors (a fresh
//    factorisation when they stop shrinking fast). Points whose multiplier
//    turns negative are released and points that leave their disc are taken
//    in, until the steps vanish.
// The result is accepted when every point lies in its disc to
// TOL_BOUND_SLACK and no multiplier is below -1e-10 times the largest one
// (a circle whose multiplier is negative is released); otherwise the run
// is refused with SCHEME_NO_CONVERGENCE and the blocks are left as they were.

// Families.
constexpr int TOL_C2 = 0;  // C2 continuity, criterion the integral of |P''|^2
constexpr int TOL_C3 = 1;  // C3 continuity, the mixed length-curvature criterion

// Largest excess of a moved point over its radius in an accepted result, in
// the units of the points.
constexpr double TOL_BOUND_SLACK = 1e-9;

struct tol_problem {
    int family;        // TOL_C2 or TOL_C3
    c3_degrees deg;    // degrees of the first, inner and last segments
    int start_orders;  // derivative orders 1..start_orders at the start are imposed (rows of block 0)
    int end_orders;    // likewise at the end (rows of block n)
    double W;          // TOL_C3: share of curvature, in [0, 1]
    double Lsq;        // TOL_C3: mean squared segment length
};

// What one solve did.
struct tol_stats {
    int admm_iterations = 0;
    int polish_iterations = 0;
    int factorisations = 0;
    int active = 0;  // points on their circles in the result (radius 0 not counted)
    // Multiplier of every point's circle in the result, n+1 values (0 for
    // a free point and for a point of radius 0): with the criterion written
    // as the quadratic form 1/2 a'Ba of the smoothing schemes, its gradient
    // with respect to D_j is -lambda_j D_j / prec_j.
    const double* lambda = nullptr;
};

// Solves one run of nbseg segments: blocks and lens as for the N-segment
// schemes, precs the n+1 radii. Writes on success rows 1 .. d_k of blocks
// 0 .. n-1 except the imposed start rows, and row 0 of blocks 0 .. n (the
// moved points). Returns SCHEME_OK, SCHEME_TOO_FEW (nbseg < 2),
// SCHEME_NO_MEMORY, SCHEME_SINGULAR or SCHEME_NO_CONVERGENCE.
scheme_status tol_solve(const tol_problem& p, double* const* blocks, const double* lens, int nbseg, int dim,
                        const double* precs, tol_stats* stats = nullptr);

// Warm start, per thread, off at first: each solve then starts from the kept
// result of the same shape whose points are nearest (up to eight are kept),
// which makes the solves of a drag several times faster. The result is the
// same optimum, certified the same way, but no longer bit for bit the same
// for the same data: it depends, within the certification, on what was
// solved before. Turning it off forgets what was kept.
void tol_set_warm_start(bool on);
