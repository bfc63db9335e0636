#include "compute/compute.h"
#include "schemes/tol_system.h"

// C2 tolerance spline: the tolerance solver on the C2 Lagrange system of
// cubic segments (a quartic next to a code-2 end).

int try_tolspline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim, const double* precs)
{
    auto orders = [](int code) { return code == CONS_TANGENT ? 1 : code == CONS_C2 ? 2 : 0; };
    const tol_problem p{TOL_C2, {s == CONS_C2 ? 4 : 3, 3, e == CONS_C2 ? 4 : 3}, orders(s), orders(e), 0.0, 0.0};
    return tol_solve(p, blocks, lens, nbseg, dim, precs);
}
