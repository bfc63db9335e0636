/*
 * Forwards to the shared Lagrange solver with the curvature criterion, where only the 6-5-6
 * pattern takes a weight from the caller.
 */
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// Curvature-minimising schemes.

scheme_status nseg_6minC(double* const* blocks, const double* lens, int nbseg, int dim)
{
    return nseg_opt(OPT_PAT_6, OPT_CURV, blocks, lens, nbseg, dim, 1.0, nullptr, 0.0);
}

scheme_status nseg_5minC(double* const* blocks, const double* lens, int nbseg, int dim)
{
    // Fewer than four segments give SCHEME_TOO_FEW.
    return nseg_opt(OPT_PAT_5, OPT_CURV, blocks, lens, nbseg, dim, 1.0, nullptr, 0.0);
}

scheme_status nseg_656minC(double* const* blocks, const double* lens, int nbseg, int dim, double C1N1)
{
    return nseg_opt(OPT_PAT_656, OPT_CURV, blocks, lens, nbseg, dim, C1N1, nullptr, 0.0);
}
