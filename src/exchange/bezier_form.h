#pragma once

// Bézier form of a segment's polynomial: the deg + 1 control points b_0..b_deg
// of the curve t -> M(len t), t in [0, 1], for the polynomial M(u) =
// sum a_k u^k of a trajpol (deg + 1 rows of dim doubles). With
// c_k = a_k len^k, b_i = sum over k = 0..i of (C(i, k) / C(deg, k)) c_k: a
// change of basis, exact up to rounding. ctrl receives (deg + 1) * dim
// doubles, row-major like the trajpol.
void bezier_of_trajpol(double* ctrl, const double* coef, int dim, int deg, double len);

// The point at t of the Bézier curve of control points ctrl (deg + 1 rows of
// dim doubles, dim <= 10) by de Casteljau's algorithm.
void casteljau_point(double* out, double t, const double* ctrl, int dim, int deg);
