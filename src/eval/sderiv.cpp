// Derivatives by arc length of a segment of any type, all three from one
// evaluation of the u-derivatives.
#include <cmath>

#include "eval/eval.h"

bool dMds_segtraj(double* t1, double* t2, double* t3, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (dim < 1 || dim > MAXDIM)
        return false;
    double a[MAXDIM];
    double b[MAXDIM];
    double c[MAXDIM];
    if (seg->type >= 1 && seg->type <= MAXDEG) {
        poly_d123_segtraj(a, b, c, u, seg, dim);
    } else {
        d1Mdu_segtraj(a, u, seg);
        d2Mdu_segtraj(b, u, seg);
        d3Mdu_segtraj(c, u, seg);
    }
    const auto [q, ab, ac, bb] = speed_dots_of(a, b, c, dim);
    if (!(q > 0.0) || !std::isfinite(q))
        return false;
    // With d/ds = (1/|M'|) d/du: p' = M'/n, p'' = (M'' - (ab/q) M')/q, and
    // p''' the derivative of p'' divided by n.
    const double n = std::sqrt(q);
    const double n3 = q * n;
    const double n5 = n3 * q;
    const double n7 = n5 * q;
    const double fa = 4.0 * (ab * ab) / n7 - (ac + bb) / n5;
    bool finite = true;
    for (int j = 0; j < dim; ++j) {
        t1[j] = a[j] / n;
        t2[j] = (b[j] - (ab / q) * a[j]) / q;
        t3[j] = c[j] / n3 - 3.0 * ab * b[j] / n5 + fa * a[j];
        finite = finite && std::isfinite(t1[j]) && std::isfinite(t2[j]) && std::isfinite(t3[j]);
    }
    return finite;
}
