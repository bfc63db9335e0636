/*
 * Gathers four node blocks and three segment lengths into arrays and hands them to the shared
 * small interpolation solver, each entry point differing only in its degree triple.
 */
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// The three-segment standard schemes: the 12 x 12 interpolation system with
// the free degrees placed differently.
namespace {

scheme_status calc_tri(const c3_degrees& deg, double* b0, double L0, double* b1, double L1, double* b2, double L2,
                       double* b3, int dim)
{
    double* const blocks[4] = {b0, b1, b2, b3};
    const double lens[3] = {L0, L1, L2};
    return c3_interp_small(deg, blocks, lens, 3, dim);
}

}  // namespace

scheme_status calc_tri546(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim)
{
    // Unknowns are rows 4 and up of the first segment and rows 1 and up of the others: 2 + 4 + 6 =
    // 12.
    return calc_tri({5, 4, 6}, b0, L0, b1, L1, b2, L2, b3, dim);
}

scheme_status calc_tri555(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim)
{
    return calc_tri({5, 5, 5}, b0, L0, b1, L1, b2, L2, b3, dim);
}

scheme_status calc_tri645(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim)
{
    return calc_tri({6, 4, 5}, b0, L0, b1, L1, b2, L2, b3, dim);
}
