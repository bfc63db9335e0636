#pragma once

#include "model/trajlist.h"

// End-constraint codes of a run end.
constexpr int CONS_NONE = 0;
constexpr int CONS_ZEROCURV = -1;
constexpr int CONS_TANGENT = 1;
constexpr int CONS_C2 = 2;  // rows 1, 2 imposed by an adjacent line or arc
constexpr int CONS_C3 = 3;  // rows 1, 2, 3 imposed by an adjacent line or arc

// Continuity types.
constexpr int CONT_C2 = 0;
constexpr int CONT_C2_SMOOTH = 1;
constexpr int CONT_C3 = 2;
constexpr int CONT_C3_SMOOTH = 3;

// Recomputes the whole trajectory from its passage points, types and settings.
void calc_trajlist(trajlist* traj, int start_code, int end_code, int cont_type, int bi_option, int tri_option,
                   int n_option, double C1N1, double Cmuc, double Cliss);

// Computes one run of polynomial segments starting at first.
void select_scheme(segtraj* first, int s, int e, int nbseg, int cont_type, int bi_option, int tri_option,
                   int n_option, double C1N1, double Cmuc, double Cliss);

// Computes one isolated polynomial segment (Hermite interpolant of lowest degree).
void calc_monoseg(segtraj* A, int s, int e);

// C2 interpolating spline of one run.
void trisplin(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim);

// C2 smoothing spline of one run.
void lispline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim, const double* precs,
              double Cliss);
