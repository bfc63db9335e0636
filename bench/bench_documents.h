#pragma once

// Documents the benchmarks run on, placed through the editor and computed once.
#include <cmath>
#include <random>

#include "editor/editor.h"

// Points about 60 pixels apart along a wandering heading, appended without a
// recomputation each, then computed once.
inline void place_points(editor_state& ed, int n)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double x = 100.0, y = 400.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        const double q[2] = {std::round(x), std::round(y)};
        segtraj* node = append_segtraj(q, ed.traj);
        node->prec = 6.0;
        heading += 0.8 * u(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
    recalc_traj(ed);
}

// Points at random over the square of coordinates +-1e7, the bound of a
// document, computed once.
inline void place_far_points(editor_state& ed, int n)
{
    std::mt19937 gen(4321);
    std::uniform_real_distribution<double> u(-1e7, 1e7);
    for (int k = 0; k < n; ++k) {
        const double q[2] = {std::round(u(gen)), std::round(u(gen))};
        append_segtraj(q, ed.traj);
    }
    recalc_traj(ed);
}
