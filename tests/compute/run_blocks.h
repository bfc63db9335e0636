#pragma once

// Test helpers: a run of coefficient blocks owned by the test, and the
// evaluation of a segment's polynomial and its derivatives from its rows.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

constexpr int kRows = 9;

struct run_blocks {
    int dim = 2;
    std::vector<std::vector<double>> data;
    std::vector<double*> ptr;
    std::vector<double> lens;

    // Blocks with row 0 at the points and lens the chords.
    explicit run_blocks(const std::vector<std::vector<double>>& pts) : dim(static_cast<int>(pts[0].size()))
    {
        for (const auto& p : pts) {
            data.emplace_back(kRows * dim, 0.0);
            for (int j = 0; j < dim; ++j)
                data.back()[j] = p[j];
        }
        for (auto& d : data)
            ptr.push_back(d.data());
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            double s = 0.0;
            for (int j = 0; j < dim; ++j)
                s += (pts[k + 1][j] - pts[k][j]) * (pts[k + 1][j] - pts[k][j]);
            lens.push_back(std::sqrt(s));
        }
    }
    run_blocks(const run_blocks& o) : dim(o.dim), data(o.data), lens(o.lens)
    {
        for (auto& d : data)
            ptr.push_back(d.data());
    }
    int segs() const { return static_cast<int>(lens.size()); }
    double& at(int k, int r, int j) { return data[k][r * dim + j]; }
    double at(int k, int r, int j) const { return data[k][r * dim + j]; }
};

// r-th derivative at u of coordinate j of the polynomial of degree deg held
// in rows 0..deg of block.
inline double poly_deriv(const double* block, int dim, int deg, int r, double u, int j)
{
    double s = 0.0;
    for (int k = deg; k >= r; --k) {
        double f = 1.0;
        for (int i = 0; i < r; ++i)
            f *= k - i;
        s = s * u + f * block[k * dim + j];
    }
    return s;
}

// Imposed end data of a C2 run at block k: the tangent in row 1 for codes 1
// and 2, half the second derivative in row 2 for code 2; sign mirrors x.
inline void impose(run_blocks& rb, int k, int code, double sign)
{
    if (code >= 1) {
        rb.at(k, 1, 0) = 0.8 * sign;
        rb.at(k, 1, 1) = 0.6;
    }
    if (code == 2) {
        rb.at(k, 2, 0) = -0.004 * sign;
        rb.at(k, 2, 1) = 0.003;
    }
}

// Degree of segment k of an m-segment C2 run: a quartic at a code-2 end.
inline int degree(int k, int m, int s, int e)
{
    return (k == 0 && s == 2) || (k == m - 1 && e == 2) ? 4 : 3;
}

// r-th derivative of coordinate j of segment k at u.
inline double d(const run_blocks& rb, int k, int deg, int r, double u, int j)
{
    return poly_deriv(rb.data[k].data(), rb.dim, deg, r, u, j);
}

// Every segment of an m-segment C2 run ends at the next point, and the
// first and second derivatives agree on both sides of every inner node.
inline void expect_c2_run(const run_blocks& rb, int m, int s, int e)
{
    for (int k = 0; k < m; ++k) {
        const int deg = degree(k, m, s, e);
        const double h = rb.lens[k];
        for (int j = 0; j < rb.dim; ++j) {
            EXPECT_NEAR(d(rb, k, deg, 0, h, j), rb.at(k + 1, 0, j), 1e-9) << "segment " << k;
            if (k + 1 < m) {
                const int dn = degree(k + 1, m, s, e);
                EXPECT_NEAR(d(rb, k, deg, 1, h, j), d(rb, k + 1, dn, 1, 0.0, j), 1e-11) << "C1 at " << k + 1;
                EXPECT_NEAR(d(rb, k, deg, 2, h, j), d(rb, k + 1, dn, 2, 0.0, j), 1e-12) << "C2 at " << k + 1;
            }
        }
    }
}
