#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// Degrees 5 and 6: the 8 x 8 interpolation system, solved by LU.
scheme_status calc_bi56(double* b0, double L0, double* b1, double L1, double* b2, int dim)
{
    double* const blocks[3] = {b0, b1, b2};
    const double lens[2] = {L0, L1};
    return c3_interp_small({5, 0, 6}, blocks, lens, 2, dim);
}
