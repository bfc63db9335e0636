#include <cmath>

#include "linalg/linalg.h"

double norm_vec(const double* x, int count)
{
    return std::sqrt(dot_vec(x, x, count));
}

// Same order of operations as dot_vec: from the last coordinate down.
double dist_vec(const double* x, const double* y, int count)
{
    double sum = 0.0;
    for (int i = count - 1; i >= 0; --i)
        sum = (y[i] - x[i]) * (y[i] - x[i]) + sum;
    return std::sqrt(sum);
}
