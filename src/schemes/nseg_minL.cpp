/*
 * Runs the shared constrained optimiser on the length criterion, with the points held fixed.
 */
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// Length-minimising schemes.

scheme_status nseg_6minL(double* const* blocks, const double* lens, int nbseg, int dim)
{
    return nseg_opt(OPT_PAT_6, OPT_LEN, blocks, lens, nbseg, dim, 1.0, nullptr, 0.0);
}

scheme_status nseg_5minL(double* const* blocks, const double* lens, int nbseg, int dim)
{
    return nseg_opt(OPT_PAT_5, OPT_LEN, blocks, lens, nbseg, dim, 1.0, nullptr, 0.0);
}

scheme_status nseg_656minL(double* const* blocks, const double* lens, int nbseg, int dim, double C1N1)
{
    // C1N1 multiplies the length terms of the first and last segments; inner ones keep weight 1.
    return nseg_opt(OPT_PAT_656, OPT_LEN, blocks, lens, nbseg, dim, C1N1, nullptr, 0.0);
}
