#pragma once

// Measures of the solvers' results for the linear-algebra tests.
#include <algorithm>
#include <cmath>
#include <vector>

// The largest absolute value of v, 0 for an empty v.
inline double max_abs(const std::vector<double>& v)
{
    double best = 0.0;
    for (double x : v)
        best = std::max(best, std::fabs(x));
    return best;
}
