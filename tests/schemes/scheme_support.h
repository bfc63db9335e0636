#pragma once

// Test support for the C3 schemes: runs of coefficient blocks, random data,
// and checks computed from the returned polynomials alone (evaluation,
// Gauss quadrature, null space of the constraints), independent of the
// assembly of the systems.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

constexpr int ROWS = 9;

// A run of n segments in dim coordinates: n+1 blocks of 9 rows.
struct run_data {
    int n = 0;
    int dim = 0;
    std::vector<std::vector<double>> store;
    std::vector<double*> blocks;
    std::vector<double> lens;
    std::vector<double> precs;

    run_data(int n_, int dim_);
    run_data(const run_data& other);
    run_data& operator=(const run_data&) = delete;

    double& a(int k, int r, int c) { return store[k][r * dim + c]; }
    double a(int k, int r, int c) const { return store[k][r * dim + c]; }
    double* const* ptrs() { return blocks.data(); }
};

// Every entry of every block bit-identical.
bool same_blocks(const run_data& x, const run_data& y);

// Largest difference between two runs over the given rows of the segment
// blocks, relative to the magnitude of each row (|a(k, r)| L_k^r).
double max_rel_diff(const run_data& x, const run_data& y, const std::vector<int>& degrees);

// Random run: chords of about spacing in random directions, lens the chord
// lengths, random start and end terms (first-derivative terms of unit size,
// higher terms in proportion), random precision radii; every other row of
// every block holds a distinct marker value.
run_data random_run(std::mt19937& gen, int n, int dim, double spacing);

// Degrees of a run: first, inner, last.
std::vector<int> degrees_of(int n, int first, int inner, int last);

// (d^q/dt^q of segment k at t) / q!, from rows 0..d.
double seg_deriv(const run_data& run, int k, int d, int q, double t, int c);

// Largest relative residual of the interpolation, continuity and end
// conditions of a run with the given degrees; start[q] (q = 1..3) and
// ends[c][q] are the required start and end terms of coordinate c (index 0
// unused). Position targets are the rows 0 as they are now.
double constraint_residual(const run_data& run, const std::vector<int>& degrees,
                           const std::vector<std::vector<double>>& start, const std::vector<std::vector<double>>& ends);

// Start and end terms of a run as it is now (rows 1..3 of block 0 and n).
std::vector<std::vector<double>> start_terms(const run_data& run);
std::vector<std::vector<double>> end_terms(const run_data& run);

// The objective of one coordinate: sum over segments of seg_w[k] times
// (len_w * integral |P'|^2 + curv_w * integral |P''/2|^2), plus, for every
// point j with point_w[j] > 0, (row 0 - orig[j])^2 / point_w[j].
struct objective_terms {
    std::vector<double> seg_w;
    double len_w = 0.0;
    double curv_w = 0.0;
    std::vector<double> point_w;  // empty: points fixed
    std::vector<double> orig;     // original points of the coordinate
};

double objective(const run_data& run, const std::vector<int>& degrees, const objective_terms& terms, int c);

// Checks that coordinate c of run is the constrained minimum of terms: for
// random directions that keep the constraints (free coefficients: rows 4..
// of block 0, rows 1.. of the others, and row 0 of the points with a
// positive point weight), the directional derivative of the objective is
// zero and the objective does not decrease. Returns the largest normalised
// directional derivative |g.z| / sqrt(J z^T B z) (0 at the minimum, at most
// about 2 in general) and sets *decreased when the objective falls below
// J(x) at x +- z or at the best step along z.
double minimum_defect(const run_data& run, const std::vector<int>& degrees, const objective_terms& terms, int c,
                      std::mt19937& gen, int trials, bool* decreased);
