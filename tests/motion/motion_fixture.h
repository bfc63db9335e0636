/*
 * Builds the inputs of a motion plan: a point list becomes a two-dimensional trajectory, and a few
 * numbers become limits shared by both axes. The points, given or drawn from a seeded random walk,
 * are appended first, then computed, then measured for arc length.
 */
#pragma once

// Trajectories computed as the tools compute them, and the checks every plan
// must pass.
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "compute/compute.h"
#include "eval/eval.h"
#include "motion/plan_motion.h"

struct doc_point {
    double x;
    double y;
    int type = SEG_POLY;
};

// Owns a computed trajectory with its arc-length table.
struct motion_doc {
    trajlist_ptr owner = make_trajlist(2);
    // Borrowed from owner and declared after it, because members are initialised in declaration
    // order.
    trajlist* traj = owner.get();

    motion_doc(const std::vector<doc_point>& pts, int cont_type = CONT_C2)
    {
        for (const doc_point& p : pts) {
            const double v[2] = {p.x, p.y};
            segtraj* seg = append_segtraj(v, traj);
            seg->type = p.type;
            seg->prec = 4.0;
        }
        calc_settings s;
        s.cont_type = cont_type;
        if (traj->count >= 2)
            recalc_trajlist(traj, s);
        gens_trajlist(traj);
    }
};

// Points about 40 units apart along a wandering heading.
inline std::vector<doc_point> wandering_points(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<doc_point> pts;
    double x = 0.0, y = 0.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        // Only the stored point is rounded; the walk continues from the unrounded x and y, so
        // rounding does not accumulate.
        pts.push_back({std::round(x), std::round(y)});
        heading += 0.9 * u(gen);
        // Between 20 and 60 units, as u gives -1 to 1.
        const double step = 40.0 * (1.0 + 0.5 * u(gen));
        x += step * std::cos(heading);
        y += step * std::sin(heading);
    }
    return pts;
}

inline motion_limits limits(double feed, double v, double a, double j = 0.0)
{
    motion_limits lim;
    lim.feed = feed;
    lim.vmax[0] = lim.vmax[1] = v;
    lim.amax[0] = lim.amax[1] = a;
    // The default j of 0 leaves jerk unlimited.
    lim.jerk_limited = j > 0.0;
    lim.jmax[0] = lim.jmax[1] = j;
    return lim;
}
