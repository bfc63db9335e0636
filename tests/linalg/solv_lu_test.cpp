#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "linalg/linalg.h"
#include "vector_check.h"

namespace {

using matrix = std::vector<double>;  // row-major n x n: M(r, c) = m[r*n + c]

// The same matrix laid out by variables (column-major), as trans 0 reads it.
matrix by_variables(const matrix& m, int n)
{
    matrix a(m.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a[r + c * n] = m[r * n + c];
    return a;
}

std::vector<double> times(const matrix& m, const double* x, int n)
{
    std::vector<double> y(n, 0.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            y[r] += m[r * n + c] * x[c];
    return y;
}

matrix random_matrix(std::mt19937& gen, int n)
{
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    matrix m(static_cast<std::size_t>(n) * n);
    for (double& x : m)
        x = dist(gen);
    return m;
}

// Random dense systems of order 50, several right-hand sides, both storage
// orientations: small relative residual, and both orientations agree.
TEST(SolvLu, RandomDenseSystemsBothOrientations)
{
    constexpr int n = 50;
    constexpr int nrhs = 3;
    for (unsigned seed : {1u, 7u, 2024u}) {
        std::mt19937 gen(seed);
        const matrix m = random_matrix(gen, n);
        const matrix rhs = random_matrix(gen, n);  // first nrhs*n entries used

        std::vector<double> x_eq(rhs.begin(), rhs.begin() + nrhs * n);
        std::vector<double> x_var = x_eq;
        matrix a_eq = m;  // stored by equations
        matrix a_var = by_variables(m, n);
        ASSERT_EQ(solv_lu(x_eq.data(), a_eq.data(), n, nrhs, 1), 1) << "seed " << seed;
        ASSERT_EQ(solv_lu(x_var.data(), a_var.data(), n, nrhs, 0), 1) << "seed " << seed;

        for (int k = 0; k < nrhs; ++k) {
            const std::vector<double> b(rhs.begin() + k * n, rhs.begin() + (k + 1) * n);
            for (const auto* x : {&x_eq, &x_var}) {
                std::vector<double> r = times(m, x->data() + k * n, n);
                for (int i = 0; i < n; ++i)
                    r[i] -= b[i];
                EXPECT_LT(max_abs(r) / max_abs(b), 1e-12) << "seed " << seed << " rhs " << k;
            }
            std::vector<double> diff(n);
            for (int i = 0; i < n; ++i)
                diff[i] = x_eq[k * n + i] - x_var[k * n + i];
            const std::vector<double> xk(x_var.begin() + k * n, x_var.begin() + (k + 1) * n);
            EXPECT_LT(max_abs(diff) / max_abs(xk), 1e-10) << "seed " << seed << " rhs " << k;
        }
    }
}

// A small non-symmetric system with a known solution, which tells the two
// orientations apart (the transposed system has another solution).
TEST(SolvLu, KnownSolutionNeedsInterchanges)
{
    const matrix m = {0, 2, 1, 1, 0, 3, 4, 1, 0};
    const double x_true[3] = {1, -2, 3};
    const std::vector<double> b = times(m, x_true, 3);
    for (int trans : {0, 1}) {
        matrix a = trans ? m : by_variables(m, 3);
        std::vector<double> x = b;
        ASSERT_EQ(solv_lu(x.data(), a.data(), 3, 1, trans), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], x_true[i], 1e-14) << "trans " << trans << " i " << i;
    }
}

struct singular_case {
    std::string name;
    int n;
    matrix cols;  // column-major, as fact_lu reads it
    int info;
};

// Each singular matrix: fact_lu reports the stated info, and solv_lu returns
// 0 in either orientation with every right-hand side left as it was.
TEST(SolvLu, SingularMatricesLeaveRightHandSidesAlone)
{
    const std::vector<singular_case> cases = {
        {"first pivot column zero", 3, {0, 0, 0, 1, 3, 5, 2, 4, 7}, 1},
        {"later zero column wins", 3, {0, 0, 0, 1, 0, 0, 1, 1, 1}, 2},
        {"middle column zero below diagonal", 3, {1, 0, 0, 2, 0, 0, 3, 4, 5}, 2},
        {"only last diagonal zero after elimination", 2, {1, 2, 2, 4}, 2},
        {"only last diagonal zero, triangular", 3, {2, 0, 0, 1, 3, 0, 1, 1, 0}, 3},
        {"order one, zero", 1, {0.0}, 1},
    };
    for (const singular_case& c : cases) {
        matrix f = c.cols;
        std::vector<int> piv(c.n, -1);
        EXPECT_EQ(fact_lu(f.data(), c.n, c.n, piv.data()), c.info) << c.name;
        EXPECT_EQ(piv[c.n - 1], c.n - 1) << c.name;
        for (int trans : {0, 1}) {
            matrix a = c.cols;
            std::vector<double> b(2 * c.n);
            for (int i = 0; i < 2 * c.n; ++i)
                b[i] = 0.5 + i;
            const std::vector<double> b0 = b;
            EXPECT_EQ(solv_lu(b.data(), a.data(), c.n, 2, trans), 0) << c.name << " trans " << trans;
            EXPECT_EQ(b, b0) << c.name << " trans " << trans;
        }
    }
}

// Pivot choice: the largest magnitude from the diagonal down, the upper row
// on ties, and a diagonal element among the largest is kept in place.
TEST(FactLu, PivotTieGoesToUpperRow)
{
    struct pivot_case {
        matrix col0;  // first column; the rest of the matrix is the identity
        int piv0;
    };
    const std::vector<pivot_case> cases = {
        {{-2, 2, 1}, 0},
        {{1, -3, 3}, 1},
        {{1, 5, -5}, 1},
        {{1, 2, 3}, 2},
    };
    for (const pivot_case& c : cases) {
        matrix a = {c.col0[0], c.col0[1], c.col0[2], 0, 1, 0, 0, 0, 1};
        int piv[3] = {-1, -1, -1};
        ASSERT_EQ(fact_lu(a.data(), 3, 3, piv), 0);
        EXPECT_EQ(piv[0], c.piv0) << c.col0[0] << " " << c.col0[1] << " " << c.col0[2];
        EXPECT_EQ(a[0], c.col0[c.piv0]);  // the pivot now stands on the diagonal
        EXPECT_EQ(piv[2], 2);
    }
}

TEST(SolvLu, NoRightHandSideOnlyFactorises)
{
    matrix regular = {2, 1, 1, 3};
    matrix singular = {1, 2, 2, 4};
    std::vector<double> sentinel = {42.0, -7.0};
    EXPECT_EQ(solv_lu(sentinel.data(), regular.data(), 2, 0, 0), 1);
    EXPECT_EQ(solv_lu(sentinel.data(), singular.data(), 2, 0, 1), 0);
    EXPECT_EQ(sentinel, (std::vector<double>{42.0, -7.0}));
    // The matrix was factorised in place: the multiplier is below the pivot.
    EXPECT_EQ(regular[1], -0.5);
}

TEST(SolvLu, OrderOneDividesEveryRightHandSide)
{
    for (int trans : {0, 1}) {
        double a = 4.0;
        double b[3] = {8.0, -2.0, 1.0};
        ASSERT_EQ(solv_lu(b, &a, 1, 3, trans), 1);
        EXPECT_EQ(b[0], 2.0);
        EXPECT_EQ(b[1], -0.5);
        EXPECT_EQ(b[2], 0.25);
    }
}

// The only singularity test is exact zero: tiny pivots are used as they are.
TEST(SolvLu, TinyPivotsAreAccepted)
{
    for (double tiny : {1e-200, 1e-300}) {
        for (int trans : {0, 1}) {
            // tiny * [[2, 1], [1, 3]], symmetric, so both orientations hold it.
            matrix a = {2 * tiny, tiny, tiny, 3 * tiny};
            double b[2] = {tiny, -2 * tiny};  // solution (1, -1)
            ASSERT_EQ(solv_lu(b, a.data(), 2, 1, trans), 1) << tiny;
            EXPECT_NEAR(b[0], 1.0, 1e-15) << tiny;
            EXPECT_NEAR(b[1], -1.0, 1e-15) << tiny;
        }
    }
}

TEST(VectorRoutines, EdgeCounts)
{
    const double x[4] = {1, -4, 4, 2};
    EXPECT_EQ(imax_abs(x, 4), 1);
    EXPECT_EQ(imax_abs(x, 1), 0);
    EXPECT_EQ(imax_abs(x, 0), -1);
    EXPECT_EQ(dot_vec(x, x, 0), 0.0);
    EXPECT_EQ(dot_vec(x, x, 4), 37.0);
    double y[3] = {1, 1, 1};
    axpy_vec(y, 2.0, x, 3);
    EXPECT_EQ(y[0], 3.0);
    EXPECT_EQ(y[1], -7.0);
    EXPECT_EQ(y[2], 9.0);
    scal_vec(y, -1.0, 2);
    EXPECT_EQ(y[0], -3.0);
    EXPECT_EQ(y[1], 7.0);
    EXPECT_EQ(y[2], 9.0);
}

}  // namespace
