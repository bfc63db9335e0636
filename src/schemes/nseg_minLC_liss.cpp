/*
 * Passes precision radii and a smoothing factor to the shared optimiser, which writes the moved
 * points back into row 0 of the blocks.
 */
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

// Smoothing variants of the mixed schemes: each point may move within its
// precision radius.

scheme_status nseg_6minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                               double Cliss, double Cmuc)
{
    // precs holds nbseg + 1 radii, and a zero radius leaves its point in place. Cliss is clamped
    // to 0.0001..0.99 and sets the objective scale tan(Cliss * pi/2), so 0.5 gives 1.
    return nseg_opt(OPT_PAT_6, OPT_SMOOTH, blocks, lens, nbseg, dim, Cmuc, precs, Cliss);
}

scheme_status nseg_5minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                               double Cliss, double Cmuc)
{
    return nseg_opt(OPT_PAT_5, OPT_SMOOTH, blocks, lens, nbseg, dim, Cmuc, precs, Cliss);
}

scheme_status nseg_656minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                                 double Cliss, double Cmuc)
{
    return nseg_opt(OPT_PAT_656, OPT_SMOOTH, blocks, lens, nbseg, dim, Cmuc, precs, Cliss);
}
