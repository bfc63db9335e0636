/*
 * Solves for a blend of length and curvature, with Cmuc as the curvature share.
 */
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// Mixed length-curvature schemes.

scheme_status nseg_6minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc)
{
    // Cmuc is clamped to 0..1, NaN counting as 0; 0.25 weighs length by 0.75 and curvature by 0.25
    // times the mean squared segment length.
    return nseg_opt(OPT_PAT_6, OPT_MIX, blocks, lens, nbseg, dim, Cmuc, nullptr, 0.0);
}

scheme_status nseg_5minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc)
{
    return nseg_opt(OPT_PAT_5, OPT_MIX, blocks, lens, nbseg, dim, Cmuc, nullptr, 0.0);
}

scheme_status nseg_656minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc)
{
    return nseg_opt(OPT_PAT_656, OPT_MIX, blocks, lens, nbseg, dim, Cmuc, nullptr, 0.0);
}
