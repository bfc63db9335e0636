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
        t.x0 = p.p[0];
        t.y0 = p.p[1];
        const double u = p.u - p.seg->u0;
        const curv_value c = curv_segtraj(u, p.seg);
        double d1[MAXDIM];
        d1Mdu_segtraj(d1, u, p.seg);
        const double speed = std::hypot(d1[0], d1[1]);
        t.defined = c.defined && std::isfinite(p.p[0]) && std::isfinite(p.p[1]) && speed > 0.0;
        if (t.defined) {
            t.kappa = c.kappa;
            // The normal (-y', x') / |M'| points to the inside of a bend of
            // positive curvature: the tooth goes the other way. The view
            // scales both axes alike, so the direction is the same on screen.
            t.dx = d1[1] / speed;
            t.dy = -d1[0] / speed;
            largest = std::max(largest, std::fabs(c.kappa));
        }
        teeth.push_back(t);
    }
    const double scale = largest > 0.0 ? COMB_LONGEST / largest : 0.0;
    for (comb_tooth& t : teeth) {
        if (!t.defined)
            continue;
        const double length = scale * t.kappa;
        t.dx *= length;
        t.dy *= length;
    }
    return scale;
}
