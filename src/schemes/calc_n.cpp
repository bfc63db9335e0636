#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// The N-segment standard schemes: the interpolation system of order 4N with
// degree-4 inner segments.

scheme_status calc_n6445(double* const* blocks, const double* lens, int nbseg, int dim)
{
    return c3_interp_nseg({6, 4, 5}, blocks, lens, nbseg, dim);
}

scheme_status calc_n5446(double* const* blocks, const double* lens, int nbseg, int dim)
{
    return c3_interp_nseg({5, 4, 6}, blocks, lens, nbseg, dim);
}
