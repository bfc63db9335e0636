/*
 * Screens three planar points with cheap tests first, then the cosine step, so that the earlier
 * tests protect the later divisions.
 */
#include <cmath>

#include "compute/compute.h"
#include "linalg/linalg.h"

bool points_coincide(const double* p, const double* q)
{
    const double dx = p[0] - q[0];
    const double dy = p[1] - q[1];
    // Negated so that a NaN distance counts as coincident.
    return !(dx * dx + dy * dy >= MIN_POINT_GAP * MIN_POINT_GAP);
}

double form_arc_cosines(const double* pa, const double* pb, const double* pc, int dim, double l1, double l2, double* u1,
                        double* u2, double* v, double& c1, double& c2)
{
    for (int j = 0; j < dim; ++j) {
        u1[j] = (pb[j] - pa[j]) / l1;
        u2[j] = (pc[j] - pb[j]) / l2;
    }
    // Each unit chord is weighted by the other's length, turning v towards the shorter chord: l1 =
    // 1, l2 = 3 gives v = 3 u1 + u2.
    for (int j = 0; j < dim; ++j)
        v[j] = l2 * u1[j] + l1 * u2[j];
    const double nv = norm_vec(v, dim);
    c1 = dot_vec(u1, v, dim) / nv;
    c2 = dot_vec(u2, v, dim) / nv;
    return nv;
}

arc_check check_arc(const double* p0, const double* p1, const double* p2)
{
    if (points_coincide(p0, p1) || points_coincide(p1, p2))
        return ARC_POINTS_COINCIDE;
    const double d1x = p1[0] - p0[0], d1y = p1[1] - p0[1];
    const double d2x = p2[0] - p1[0], d2y = p2[1] - p1[1];
    if (d1x * d2y - d1y * d2x == 0.0)
        return ARC_COLLINEAR;
    double u1[2], u2[2], v[2], c1 = 0.0, c2 = 0.0;
    const double nv = form_arc_cosines(p0, p1, p2, 2, dist_vec(p0, p1, 2), dist_vec(p1, p2, 2), u1, u2, v, c1, c2);
    constexpr double margin = 1e-12;
    // The negated tests also reject NaN. The margin demands half angles above about 1.4e-6 rad,
    // since acos(1 - x) is near sqrt(2x).
    if (!(nv > 0.0) || !(std::fabs(c1) < 1.0 - margin && std::fabs(c2) < 1.0 - margin))
        return ARC_TOO_FLAT;
    return ARC_COMPUTABLE;
}
