// Properties of the solved runs, checked from the returned polynomials.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scheme_table.h"

namespace {

std::vector<int> sizes_for(const scheme_entry& e)
{
    if (e.fixed_n)
        return {e.least};
    return {e.least, e.least + 1, 8};
}

// Rows that a successful call may change: rows 1..d_k (rows 4.. of block 0
// unless smoothing), and row 0 of every block when smoothing.
bool may_write(const scheme_entry& e, const std::vector<int>& deg, int n, int k, int r)
{
    const bool smooth = e.kind == KIND_SMOOTH;
    if (r == 0)
        return smooth;
    if (k == n || r > deg[k])
        return false;
    return k > 0 || r >= 4 || smooth;
}

}  // namespace

// Interpolation, C3 continuity, start and end terms hold for every scheme;
// nothing outside the documented rows changes.
TEST(SchemeSolutions, MeetConstraintsAndKeepOtherRows)
{
    std::mt19937 gen(20240611);
    for (const scheme_entry& e : all_schemes()) {
        for (int n : sizes_for(e)) {
            for (double spacing : {1.0, 60.0}) {
                for (int dim : {2, 3}) {
                    const run_data before = random_run(gen, n, dim, spacing);
                    run_data run(before);
                    const double weight = e.end_weight ? 0.4 : 0.55;
                    ASSERT_EQ(e.call(run, weight, 0.3), 0) << e.name;
                    const std::vector<int> deg = degrees_of(e, n);
                    const double res = constraint_residual(run, deg, start_terms(before), end_terms(before));
                    EXPECT_LT(res, 1e-9) << e.name << " n " << n << " spacing " << spacing << " dim " << dim;
                    for (int k = 0; k <= n; ++k)
                        for (int r = 0; r < ROWS; ++r)
                            for (int c = 0; c < dim; ++c)
                                if (!may_write(e, deg, n, k, r)) {
                                    EXPECT_EQ(run.a(k, r, c), before.a(k, r, c))
                                        << e.name << " block " << k << " row " << r;
                                }
                }
            }
        }
    }
}

// An optimising scheme's run is the constrained minimum of its objective:
// along directions that keep the constraints the objective has zero slope
// and does not decrease.
TEST(SchemeSolutions, OptimisingRunsAreConstrainedMinima)
{
    std::mt19937 gen(777);
    for (const scheme_entry& e : all_schemes()) {
        if (e.kind == KIND_STD)
            continue;
        for (int n : {e.least, 6}) {
            for (double spacing : {1.0, 40.0}) {
                const run_data before = random_run(gen, n, 2, spacing);
                run_data run(before);
                const double weight = e.end_weight ? 0.3 : 0.45;
                const double Cliss = 0.6;
                ASSERT_EQ(e.call(run, weight, Cliss), 0) << e.name;
                const std::vector<int> deg = degrees_of(e, n);
                for (int c = 0; c < 2; ++c) {
                    bool decreased = false;
                    const double defect = minimum_defect(run, deg, objective_of(e, before, weight, Cliss, c), c, gen, 8,
                                                         &decreased);
                    EXPECT_LT(defect, 1e-6) << e.name << " n " << n << " spacing " << spacing;
                    EXPECT_FALSE(decreased) << e.name << " n " << n << " spacing " << spacing;
                }
            }
        }
    }
}

// The same check fails for a run that is feasible but not optimal, so it
// has the power to tell the difference.
TEST(SchemeSolutions, MinimumCheckRejectsAnotherCriterionsRun)
{
    std::mt19937 gen(5);
    const run_data before = random_run(gen, 5, 1, 2.0);
    run_data curv(before);
    ASSERT_EQ(nseg_6minC(curv.ptrs(), curv.lens.data(), 5, 1), 0);
    bool decreased = false;
    const double defect = minimum_defect(curv, degrees_of(5, 6, 6, 6),
                                         objective_of(scheme_named("nseg_6minL"), before, 1.0, 0.0, 0), 0, gen, 8,
                                         &decreased);
    EXPECT_GT(defect, 1e-3);
    EXPECT_TRUE(decreased);
}

// Data taken from one polynomial running through the whole run are
// reproduced: degree 4 by the standard schemes (5 where every segment has
// degree 5 or more), a cubic by the curvature schemes.
TEST(SchemeSolutions, ReproduceOnePolynomial)
{
    struct repro_case {
        const char* name;
        int n;
        int degree;
    };
    const repro_case cases[] = {
        {"calc_bi56", 2, 5},   {"calc_bi65", 2, 5},    {"calc_tri546", 3, 4}, {"calc_tri555", 3, 5},
        {"calc_tri645", 3, 4}, {"calc_n6445", 5, 4},   {"calc_n5446", 6, 4},  {"nseg_6minC", 4, 3},
        {"nseg_5minC", 5, 3},  {"nseg_656minC", 5, 3},
    };
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const repro_case& rc : cases) {
        const scheme_entry& e = scheme_named(rc.name);
        const int dim = 2;
        run_data run(rc.n, dim);
        std::vector<double> t0(rc.n + 1, 0.0);
        for (int k = 0; k < rc.n; ++k) {
            run.lens[k] = 0.6 + 0.8 * (u(gen) + 1.0);
            t0[k + 1] = t0[k] + run.lens[k];
        }
        // Q(t) = sum q_j t^j, shifted to each node: row r = Q^(r)(t_k) / r!.
        std::vector<std::vector<double>> q(dim, std::vector<double>(rc.degree + 1));
        for (auto& qc : q)
            for (double& x : qc)
                x = u(gen);
        auto taylor = [&](int c, int r, double t) {
            double s = 0.0;
            for (int j = r; j <= rc.degree; ++j) {
                double f = 1.0;
                for (int i = 0; i < r; ++i)
                    f *= static_cast<double>(j - i) / (i + 1);
                s += f * q[c][j] * std::pow(t, j - r);
            }
            return s;
        };
        for (int c = 0; c < dim; ++c) {
            for (int k = 0; k <= rc.n; ++k)
                run.a(k, 0, c) = taylor(c, 0, t0[k]);
            for (int r = 1; r <= 3; ++r) {
                run.a(0, r, c) = taylor(c, r, t0[0]);
                run.a(rc.n, r, c) = taylor(c, r, t0[rc.n]);
            }
        }
        ASSERT_EQ(e.call(run, 1.0, 0.0), 0) << rc.name;
        const std::vector<int> deg = degrees_of(e, rc.n);
        for (int k = 0; k < rc.n; ++k)
            for (int r = 1; r <= deg[k]; ++r)
                for (int c = 0; c < dim; ++c)
                    EXPECT_NEAR(run.a(k, r, c), taylor(c, r, t0[k]), 1e-9) << rc.name << " block " << k << " row " << r;
    }
}

// Collinear points with chord-length parameters and end terms along the
// line give straight segments run at constant speed.
TEST(SchemeSolutions, CollinearDataGiveStraightSegments)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0.5, 1.5);
    const double dir[2] = {0.6, -0.8};
    for (const scheme_entry& e : all_schemes()) {
        if (e.kind == KIND_STD)
            continue;
        const int n = 6;
        run_data run(n, 2);
        for (int c = 0; c < 2; ++c)
            run.a(0, 0, c) = 10.0 + 5.0 * c;
        for (int k = 0; k < n; ++k) {
            run.lens[k] = 30.0 * u(gen);
            for (int c = 0; c < 2; ++c)
                run.a(k + 1, 0, c) = run.a(k, 0, c) + run.lens[k] * dir[c];
        }
        for (int end : {0, n})
            for (int c = 0; c < 2; ++c) {
                run.a(end, 1, c) = dir[c];
                run.a(end, 2, c) = run.a(end, 3, c) = 0.0;
            }
        // The smoothing schemes keep the points here: radii 0.
        ASSERT_EQ(e.call(run, e.end_weight ? 0.2 : 0.5, 0.5), 0) << e.name;
        const std::vector<int> deg = degrees_of(e, n);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(run.a(k, 1, c), dir[c], 1e-9) << e.name << " block " << k;
                for (int r = 2; r <= deg[k]; ++r)
                    EXPECT_NEAR(run.a(k, r, c) * std::pow(run.lens[k], r), 0.0, 1e-8)
                        << e.name << " block " << k << " row " << r;
            }
    }
}

// Scaling the points and lengths by s with unit first-derivative end terms
// and zero higher terms scales the curve: a(k, r) by s^(1-r).
TEST(SchemeSolutions, ScalingLaw)
{
    std::mt19937 gen(41);
    for (const scheme_entry& e : all_schemes()) {
        if (e.kind == KIND_STD || e.kind == KIND_SMOOTH)
            continue;
        for (double s : {0.05, 7.5}) {
            run_data base = random_run(gen, 7, 2, 2.0);
            for (int end : {0, 7})
                for (int c = 0; c < 2; ++c)
                    base.a(end, 2, c) = base.a(end, 3, c) = 0.0;
            run_data scaled(base);
            for (int k = 0; k <= 7; ++k)
                for (int c = 0; c < 2; ++c)
                    scaled.a(k, 0, c) *= s;
            for (double& L : scaled.lens)
                L *= s;
            const double weight = e.end_weight ? 0.25 : 0.65;
            ASSERT_EQ(e.call(base, weight, 0.0), 0);
            ASSERT_EQ(e.call(scaled, weight, 0.0), 0);
            for (int k = 0; k < 7; ++k) {
                run_data expect(base);
                for (int r = 1; r <= 6; ++r)
                    for (int c = 0; c < 2; ++c)
                        expect.a(k, r, c) = base.a(k, r, c) * std::pow(s, 1 - r);
                for (int r = 1; r <= degrees_of(e, 7)[k]; ++r)
                    for (int c = 0; c < 2; ++c) {
                        const double want = expect.a(k, r, c);
                        const double tol = 1e-8 * std::pow(s, 1 - r) / std::pow(base.lens[k], r - 1);
                        EXPECT_NEAR(scaled.a(k, r, c), want, tol)
                            << e.name << " s " << s << " block " << k << " row " << r;
                    }
            }
        }
    }
}
