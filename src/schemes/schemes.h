#pragma once

// C3 schemes. A run of n segments is handed over as blocks (n+1 coefficient
// blocks of 9 rows of dim doubles: block k belongs to the node that starts
// segment k, block n to the end node) and lens (n parameter lengths).
// Every scheme returns a scheme_status; the blocks change only on SCHEME_OK.
// The two- and three-segment schemes return SCHEME_OK, SCHEME_SINGULAR when
// their system is singular, or SCHEME_NO_MEMORY when its right-hand sides
// cannot be allocated.
enum scheme_status {
    SCHEME_OK = 0,
    SCHEME_TOO_FEW = 1,    // nbseg below the scheme's least
    SCHEME_NO_MEMORY = 2,  // work storage not available
    SCHEME_SINGULAR = 3,   // the system is singular (the solver met a zero pivot)
    // The tolerance schemes' iterations did not reach a result that keeps
    // every point within its radius with the right multipliers (the values
    // 4 and 5 are taken by the computation's own failures).
    SCHEME_NO_CONVERGENCE = 6,
};

// Two-segment standard schemes ("degré 5-6", "degré 6-5").
scheme_status calc_bi56(double* b0, double L0, double* b1, double L1, double* b2, int dim);
scheme_status calc_bi65(double* b0, double L0, double* b1, double L1, double* b2, int dim);

// Three-segment standard schemes.
scheme_status calc_tri546(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim);
scheme_status calc_tri555(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim);
scheme_status calc_tri645(double* b0, double L0, double* b1, double L1, double* b2, double L2, double* b3, int dim);

// N-segment standard schemes ("degré 64..45", "degré 54..46").
scheme_status calc_n6445(double* const* blocks, const double* lens, int nbseg, int dim);
scheme_status calc_n5446(double* const* blocks, const double* lens, int nbseg, int dim);

// Curvature-minimising schemes.
scheme_status nseg_6minC(double* const* blocks, const double* lens, int nbseg, int dim);
scheme_status nseg_5minC(double* const* blocks, const double* lens, int nbseg, int dim);
scheme_status nseg_656minC(double* const* blocks, const double* lens, int nbseg, int dim, double C1N1);

// Length-minimising schemes.
scheme_status nseg_6minL(double* const* blocks, const double* lens, int nbseg, int dim);
scheme_status nseg_5minL(double* const* blocks, const double* lens, int nbseg, int dim);
scheme_status nseg_656minL(double* const* blocks, const double* lens, int nbseg, int dim, double C1N1);

// Mixed length-curvature schemes.
scheme_status nseg_6minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc);
scheme_status nseg_5minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc);
scheme_status nseg_656minLC(double* const* blocks, const double* lens, int nbseg, int dim, double Cmuc);

// C3 smoothing schemes: precs holds n+1 precision radii.
scheme_status nseg_6minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                               double Cliss, double Cmuc);
scheme_status nseg_5minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                               double Cliss, double Cmuc);
scheme_status nseg_656minLC_liss(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                                 double Cliss, double Cmuc);

// C3 tolerance schemes: the mixed criterion of the same degrees, minimised
// over the curves whose passage points stay within precs (n+1 radii) of the
// points; row 0 of blocks 0 .. n receives the moved points.
scheme_status nseg_6minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                              double Cmuc);
scheme_status nseg_5minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                              double Cmuc);
scheme_status nseg_656minLC_tol(double* const* blocks, const double* lens, int nbseg, int dim, const double* precs,
                                double Cmuc);
