#include "schemes/c3_system.h"
#include "schemes/schemes.h"
#include "schemes/tol_system.h"

// Tolerance variants of the mixed schemes: every point stays within its
// precision radius. The start and end rows are imposed as in the smoothing
// variants.

namespace {

scheme_status nseg_minLC_tol(int pattern, double* const* blocks, const double* lens, int nbseg, int dim,
                             const double* precs, double Cmuc)
{
    const nseg_opt_params o = nseg_opt_setup(pattern, OPT_MIX, lens, nbseg, Cmuc, 0.0);
    if (nbseg < o.least)
        return SCHEME_TOO_FEW;
    const tol_problem p{TOL_C3, o.deg, 3, 3, o.W, o.Lsq};
    return tol_solve(p, blocks, lens, nbseg, dim, precs);
}

}  // namespace

scheme_status nseg_6minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                              double Cmuc)
{
    return nseg_minLC_tol(OPT_PAT_6, blocks, lens, nbseg, dim, precs, Cmuc);
}

scheme_status nseg_5minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                              double Cmuc)
{
    return nseg_minLC_tol(OPT_PAT_5, blocks, lens, nbseg, dim, precs, Cmuc);
}

scheme_status nseg_656minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                                double Cmuc)
{
    return nseg_minLC_tol(OPT_PAT_656, blocks, lens, nbseg, dim, precs, Cmuc);
}
