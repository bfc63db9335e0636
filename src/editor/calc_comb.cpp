#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "eval/eval.h"

double calc_comb(const std::vector<curve_sample>& samples, std::vector<comb_tooth>& teeth)
{
    teeth.clear();
    double largest = 0.0;
    for (const curve_sample& p : samples) {
        comb_tooth t;
        t.x0 = t.x1 = p.p[0];
        t.y0 = t.y1 = p.p[1];
        const double u = p.u - p.seg->u0;
        const curv_value c = curv_segtraj(u, p.seg);
        double d1[MAXDIM];
        d1Mdu_segtraj(d1, u, p.seg);
        const double speed = std::hypot(d1[0], d1[1]);
        t.defined = c.defined && std::isfinite(p.p[0]) && std::isfinite(p.p[1]) && speed > 0.0;
        if (t.defined) {
            t.kappa = c.kappa;
            // The normal (-y', x') / |M'| points to the inside of a bend of
            // positive curvature: the tooth goes the other way.
            t.x1 = d1[1] / speed;
            t.y1 = -d1[0] / speed;
            largest = std::max(largest, std::fabs(c.kappa));
        }
        teeth.push_back(t);
    }
    const double scale = largest > 0.0 ? COMB_LONGEST / largest : 0.0;
    for (comb_tooth& t : teeth) {
        if (!t.defined)
            continue;
        const double length = scale * t.kappa;
        t.x1 = t.x0 + length * t.x1;
        t.y1 = t.y0 + length * t.y1;
    }
    return scale;
}
