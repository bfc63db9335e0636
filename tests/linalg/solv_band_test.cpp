#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "linalg/linalg.h"
#include "vector_check.h"

namespace {

// A band matrix kept both ways: dense by columns (as fact_lu reads it) and in
// band storage whose cells outside the matrix hold NaN, so that reading one
// of them shows in the result.
struct band_matrix {
    int n, ml, mu, lda;
    std::vector<double> dense;
    std::vector<double> band;

    band_matrix(int n_, int ml_, int mu_)
        : n(n_), ml(ml_), mu(mu_), lda(2 * ml_ + mu_ + 1), dense(static_cast<std::size_t>(n_) * n_, 0.0),
          band(static_cast<std::size_t>(lda) * n_, std::numeric_limits<double>::quiet_NaN())
    {
        for (int j = 0; j < n; ++j)
            for (int i = std::max(0, j - mu); i <= std::min(n - 1, j + ml); ++i)
                set(i, j, 0.0);
    }
    void set(int i, int j, double v)
    {
        dense[i + static_cast<std::size_t>(j) * n] = v;
        band[band_index(lda, ml, mu, i, j)] = v;
    }
};

band_matrix random_band(std::mt19937& gen, int n, int ml, int mu, double zero_share)
{
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    band_matrix m(n, ml, mu);
    for (int j = 0; j < n; ++j)
        for (int i = std::max(0, j - mu); i <= std::min(n - 1, j + ml); ++i)
            m.set(i, j, coin(gen) < zero_share ? 0.0 : dist(gen));
    return m;
}

// Random band systems, with and without zeros on and around the diagonal
// (which force interchanges and fill), shapes from one diagonal to a band
// wider than the matrix: the pivots are the dense factorisation's, and the
// solutions agree with the dense solve.
TEST(FactBand, AgreesWithTheDenseFactorisation)
{
    struct shape {
        int n, ml, mu;
    };
    const shape shapes[] = {{1, 0, 0},   {6, 0, 0},    {40, 0, 3}, {40, 3, 0}, {40, 2, 2},
                            {200, 7, 7}, {200, 10, 4}, {5, 7, 7},  {3, 1, 2},  {120, 1, 9}};
    std::mt19937 gen(314);
    for (const shape& s : shapes) {
        for (double zero_share : {0.0, 0.6}) {
            band_matrix m = random_band(gen, s.n, s.ml, s.mu, zero_share);
            for (int i = 0; i < s.n; ++i)
                if (zero_share == 0.0 && m.dense[i + static_cast<std::size_t>(i) * s.n] == 0.0)
                    m.set(i, i, 1.0);
            const std::string what = "n " + std::to_string(s.n) + " ml " + std::to_string(s.ml) + " mu " +
                                     std::to_string(s.mu) + " zeros " + std::to_string(zero_share);
            std::vector<int> piv_dense(s.n), piv_band(s.n);
            std::vector<double> lu = m.dense;
            const int info_dense = fact_lu(lu.data(), s.n, s.n, piv_dense.data());
            const int info_band = fact_band(m.band.data(), m.lda, s.n, s.ml, s.mu, piv_band.data());
            ASSERT_EQ(info_band, info_dense) << what;
            EXPECT_EQ(piv_band, piv_dense) << what;
            if (info_dense != 0)
                continue;
            std::uniform_real_distribution<double> dist(-1.0, 1.0);
            std::vector<double> b(s.n);
            for (double& x : b)
                x = dist(gen);
            std::vector<double> x_dense = b, x_band = b;
            subst_lu(lu.data(), s.n, s.n, piv_dense.data(), x_dense.data(), 0);
            subst_band(m.band.data(), m.lda, s.n, s.ml, s.mu, piv_band.data(), x_band.data(), 1, s.n);
            std::vector<double> diff(s.n);
            for (int i = 0; i < s.n; ++i)
                diff[i] = x_band[i] - x_dense[i];
            EXPECT_LT(max_abs(diff), 1e-10 * max_abs(x_dense)) << what;
        }
    }
}

// A system with a known solution whose diagonal is zero, so that every step
// interchanges rows and the fill rows are used.
TEST(SubstBand, KnownSolutionThroughInterchangesAndSeveralRightSides)
{
    constexpr int n = 30;
    band_matrix m(n, 2, 1);
    // Pairs of rows swapped (an orthogonal matrix up to scale) and small
    // couplings inside the band.
    for (int i = 0; i < n; i += 2) {
        m.set(i + 1, i, 2.0);
        m.set(i, i + 1, 1.0);
    }
    for (int i = 0; i + 2 < n; ++i)
        m.set(i + 2, i, 0.1);
    for (int i = 2; i < n; i += 2)
        m.set(i - 1, i, -0.1);
    std::vector<double> x_true(n);
    for (int i = 0; i < n; ++i)
        x_true[i] = std::sin(1.0 + i);
    std::vector<double> b(n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            b[i] += m.dense[i + static_cast<std::size_t>(j) * n] * x_true[j];
    std::vector<int> piv(n);
    ASSERT_EQ(fact_band(m.band.data(), m.lda, n, m.ml, m.mu, piv.data()), 0);
    for (int k = 0; k < n; k += 2)
        EXPECT_EQ(piv[k], k + 1) << k;
    const std::vector<double> b0 = b;
    subst_band(m.band.data(), m.lda, n, m.ml, m.mu, piv.data(), b.data(), 1, n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(b[i], x_true[i], 1e-12) << i;

    // Several right sides at once, spaced by more than n: each one gets what
    // it gets alone, bit for bit, and the gaps stay as they were.
    constexpr int nrhs = 3;
    constexpr int ldb = n + 2;
    std::vector<double> many(nrhs * ldb, -7.0);
    std::vector<std::vector<double>> alone(nrhs);
    for (int r = 0; r < nrhs; ++r) {
        alone[r] = b0;
        for (int i = 0; i < n; ++i)
            alone[r][i] = b0[i] * (r + 1) + r * std::cos(i);
        std::copy(alone[r].begin(), alone[r].end(), many.begin() + r * ldb);
        subst_band(m.band.data(), m.lda, n, m.ml, m.mu, piv.data(), alone[r].data(), 1, n);
    }
    subst_band(m.band.data(), m.lda, n, m.ml, m.mu, piv.data(), many.data(), nrhs, ldb);
    for (int r = 0; r < nrhs; ++r) {
        EXPECT_TRUE(std::equal(alone[r].begin(), alone[r].end(), many.begin() + r * ldb)) << "rhs " << r;
        EXPECT_EQ(many[r * ldb + n], -7.0);
        EXPECT_EQ(many[r * ldb + n + 1], -7.0);
    }
}

// Singular band matrices report the step of the dense factorisation: only
// an exact zero pivot counts.
TEST(FactBand, SingularMatricesReportTheZeroPivotStep)
{
    struct singular_case {
        const char* name;
        int n, ml, mu;
        std::vector<double> dense;  // by columns
        int info;
    };
    const std::vector<singular_case> cases = {
        {"zero first column", 3, 1, 1, {0, 0, 0, 1, 2, 3, 0, 1, 4}, 1},
        {"zero middle column", 4, 1, 1, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 1, 2}, 2},
        {"last pivot zero after elimination", 2, 1, 1, {1, 2, 2, 4}, 2},
        {"diagonal zero, no sub-diagonal", 3, 0, 1, {1, 0, 0, 1, 0, 0, 0, 1, 1}, 2},
        {"order one, zero", 1, 0, 0, {0.0}, 1},
    };
    for (const singular_case& c : cases) {
        band_matrix m(c.n, c.ml, c.mu);
        for (int j = 0; j < c.n; ++j)
            for (int i = std::max(0, j - c.mu); i <= std::min(c.n - 1, j + c.ml); ++i)
                m.set(i, j, c.dense[i + static_cast<std::size_t>(j) * c.n]);
        std::vector<double> lu = c.dense;
        std::vector<int> piv(c.n), piv_dense(c.n);
        EXPECT_EQ(fact_lu(lu.data(), c.n, c.n, piv_dense.data()), c.info) << c.name;
        EXPECT_EQ(fact_band(m.band.data(), m.lda, c.n, c.ml, c.mu, piv.data()), c.info) << c.name;
    }
    // Tiny pivots are used as they are.
    band_matrix tiny(2, 1, 1);
    tiny.set(0, 0, 1e-300);
    tiny.set(1, 1, 2e-300);
    int piv[2];
    EXPECT_EQ(fact_band(tiny.band.data(), tiny.lda, 2, 1, 1, piv), 0);
}

// Bit pattern of a vector, so that two results compare exactly (NaN cells
// and signs of zeros included).
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Everything the band routines compute on one matrix: the factors and
// pivots of fact_band, of fact_band_lower read from the compact band and
// the U of fact_band_upper, the solutions of subst_band (three right sides)
// and of fact_band_lower or fact_band_upper with upper_band (two), and the
// partial steps of fact_band_steps with lower_band_steps and
// upper_band_steps.
struct band_results {
    int info = 0, info_lower = 0, info_upper = 0, info_steps = 0;
    std::vector<double> factors, factors_lower, upper, factors_steps, solved, solved_lower, solved_upper, partial;
    std::vector<int> piv, piv_lower, piv_upper, piv_steps;
};

band_results run_band_routines(const band_matrix& m, const std::vector<double>& rhs, int steps)
{
    const int n = m.n;
    band_results r;
    r.factors = m.band;
    r.piv.assign(n, -1);
    r.info = fact_band(r.factors.data(), m.lda, n, m.ml, m.mu, r.piv.data());
    r.solved = rhs;
    if (r.info == 0)
        subst_band(r.factors.data(), m.lda, n, m.ml, m.mu, r.piv.data(), r.solved.data(), 3, n);

    // The matrix in compact storage (column j holds rows j-mu .. j+ml).
    const int rows = m.ml + m.mu + 1;
    std::vector<double> compact(static_cast<std::size_t>(rows) * n);
    for (int j = 0; j < n; ++j)
        for (int t = 0; t < rows; ++t)
            compact[static_cast<std::size_t>(j) * rows + t] = m.band[static_cast<std::size_t>(j) * m.lda + m.ml + t];
    r.factors_lower.assign(m.band.size(), std::numeric_limits<double>::quiet_NaN());
    r.piv_lower.assign(n, -1);
    r.solved_lower.assign(rhs.begin(), rhs.begin() + 2 * n);
    r.info_lower = fact_band_lower(r.factors_lower.data(), m.lda, n, m.ml, m.mu, r.piv_lower.data(),
                                   r.solved_lower.data(), 2, n, compact.data());
    if (r.info_lower == 0)
        upper_band(r.factors_lower.data(), m.lda, n, m.ml, m.mu, r.solved_lower.data(), 2, n);

    r.upper.assign(static_cast<std::size_t>(rows) * n, std::numeric_limits<double>::quiet_NaN());
    r.piv_upper.assign(n, -1);
    r.solved_upper.assign(rhs.begin(), rhs.begin() + 2 * n);
    r.info_upper = fact_band_upper(compact.data(), r.upper.data(), n, m.ml, m.mu, r.piv_upper.data(),
                                   r.solved_upper.data(), 2, n);
    if (r.info_upper == 0)
        upper_band(r.upper.data(), rows, n, m.ml, m.mu, r.solved_upper.data(), 2, n);

    r.factors_steps = m.band;
    r.piv_steps.assign(n, -1);
    r.info_steps = fact_band_steps(r.factors_steps.data(), m.lda, n, m.ml, m.mu, r.piv_steps.data(), steps);
    r.partial.assign(rhs.begin(), rhs.begin() + n);
    lower_band_steps(r.factors_steps.data(), m.lda, n, m.ml, m.mu, r.piv_steps.data(), steps, r.partial.data());
    upper_band_steps(r.factors_steps.data(), m.lda, n, m.ml, m.mu, steps, r.partial.data());
    return r;
}

// The kernels compiled for fixed widths against the one for any widths, on
// random bands of every width the schemes use and of others, with small
// diagonals so that most steps interchange rows: identical factors, pivots
// and solutions, bit for bit; and the fused, compact-band and U-only
// routines give what fact_band and subst_band give.
TEST(BandKernels, FixedWidthsGiveTheResultsOfAnyWidths)
{
    struct shape {
        int n, ml, mu;
    };
    const shape shapes[] = {{60, 3, 3},  {90, 6, 6}, {90, 7, 7}, {120, 9, 9}, {120, 10, 10}, {9, 7, 7},
                            {5, 10, 10}, {1, 3, 3},  {2, 6, 6},  {40, 2, 5},  {40, 7, 4},    {30, 0, 3},
                            {30, 4, 0},  {50, 1, 1}, {17, 8, 8}, {70, 15, 17}};
    std::mt19937 gen(2718);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (const shape& s : shapes) {
        for (double zero_share : {0.0, 0.5}) {
            band_matrix m = random_band(gen, s.n, s.ml, s.mu, zero_share);
            for (int i = 0; i < s.n; ++i)
                m.set(i, i, 1e-3 * m.dense[i + static_cast<std::size_t>(i) * s.n]);
            std::vector<double> rhs(3 * static_cast<std::size_t>(s.n));
            for (double& x : rhs)
                x = dist(gen);
            const int steps = s.n / 2;
            const std::string what = "n " + std::to_string(s.n) + " ml " + std::to_string(s.ml) + " mu " +
                                     std::to_string(s.mu) + " zeros " + std::to_string(zero_share);
            band_fixed_kernels(false);
            const band_results any = run_band_routines(m, rhs, steps);
            band_fixed_kernels(true);
            const band_results fixed = run_band_routines(m, rhs, steps);

            int swaps = 0;
            for (int k = 0; k < s.n; ++k)
                swaps += any.piv[k] != k;
            if (s.n >= 9 && s.ml > 0) {
                EXPECT_GT(swaps, s.n / 4) << what;
            }
            EXPECT_EQ(fixed.info, any.info) << what;
            EXPECT_EQ(fixed.piv, any.piv) << what;
            EXPECT_TRUE(same_bits(fixed.factors, any.factors)) << what;
            EXPECT_TRUE(same_bits(fixed.solved, any.solved)) << what;
            EXPECT_EQ(fixed.info_steps, any.info_steps) << what;
            EXPECT_EQ(fixed.piv_steps, any.piv_steps) << what;
            EXPECT_TRUE(same_bits(fixed.factors_steps, any.factors_steps)) << what;
            EXPECT_TRUE(same_bits(fixed.partial, any.partial)) << what;
            for (const band_results* r : {&any, &fixed}) {
                // U of fact_band_upper: the rows 0 .. ml+mu of the factors
                // that lie in the matrix.
                const int rows = s.ml + s.mu + 1;
                bool upper_same = true;
                for (int j = 0; j < s.n; ++j)
                    for (int t = std::max(0, s.ml + s.mu - j); t < rows; ++t) {
                        const double a = r->upper[static_cast<std::size_t>(j) * rows + t];
                        const double b = r->factors[static_cast<std::size_t>(j) * m.lda + t];
                        upper_same = upper_same && std::memcmp(&a, &b, sizeof a) == 0;
                    }
                EXPECT_TRUE(upper_same) << what;
                EXPECT_EQ(r->info_upper, r->info) << what;
                EXPECT_EQ(r->piv_upper, r->piv) << what;
                if (r->info == 0) {
                    EXPECT_TRUE(std::equal(r->solved_upper.begin(), r->solved_upper.end(), r->solved.begin(),
                                           [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
                        << what;
                }
                EXPECT_EQ(r->info_lower, r->info) << what;
                EXPECT_EQ(r->piv_lower, r->piv) << what;
                EXPECT_TRUE(same_bits(r->factors_lower, r->factors)) << what;
                if (r->info == 0) {
                    EXPECT_TRUE(std::equal(r->solved_lower.begin(), r->solved_lower.end(), r->solved.begin(),
                                           [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
                        << what;
                }
            }
        }
    }
}

}  // namespace
