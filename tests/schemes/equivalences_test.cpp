// Schemes that solve the same problem by different systems, and weights
// that reduce one scheme to another.

#include <gtest/gtest.h>

#include <random>

#include "scheme_table.h"
#include "schemes/c3_system.h"

namespace {

struct call_args {
    const char* name;
    double weight;
    double Cliss;
};

struct pair_case {
    call_args a, b;
    int n;
    bool exact;       // bit-identical blocks
    bool zero_precs;  // smoothing radii all 0
};

}  // namespace

TEST(SchemeEquivalences, PairsGiveTheSameRun)
{
    const pair_case cases[] = {
        // Curvature share 0: the length scheme, system and all.
        {{"nseg_6minLC", 0.0, 0}, {"nseg_6minL", 1.0, 0}, 5, true, false},
        {{"nseg_5minLC", 0.0, 0}, {"nseg_5minL", 1.0, 0}, 5, true, false},
        {{"nseg_656minLC", 0.0, 0}, {"nseg_656minL", 1.0, 0}, 5, true, false},
        // Curvature share 1: the curvature scheme (a constant factor on the criterion).
        {{"nseg_6minLC", 1.0, 0}, {"nseg_6minC", 1.0, 0}, 5, false, false},
        {{"nseg_5minLC", 1.0, 0}, {"nseg_5minC", 1.0, 0}, 5, false, false},
        {{"nseg_656minLC", 1.0, 0}, {"nseg_656minC", 1.0, 0}, 5, false, false},
        // Out-of-range weights are clamped.
        {{"nseg_6minLC", -0.3, 0}, {"nseg_6minLC", 0.0, 0}, 4, true, false},
        {{"nseg_656minLC", 1.4, 0}, {"nseg_656minLC", 1.0, 0}, 4, true, false},
        {{"nseg_6minLC_liss", -0.3, 0.4}, {"nseg_6minLC_liss", 0.0, 0.4}, 4, true, false},
        {{"nseg_5minLC_liss", 1.4, 0.4}, {"nseg_5minLC_liss", 1.0, 0.4}, 4, true, false},
        {{"nseg_6minLC_liss", 0.5, 0.0}, {"nseg_6minLC_liss", 0.5, 0.0001}, 4, true, false},
        {{"nseg_656minLC_liss", 0.5, -2.0}, {"nseg_656minLC_liss", 0.5, 0.0001}, 4, true, false},
        {{"nseg_5minLC_liss", 0.5, 1.0}, {"nseg_5minLC_liss", 0.5, 0.99}, 4, true, false},
        // Precision radii 0: the mixed scheme, whatever the smoothing weight.
        {{"nseg_6minLC_liss", 0.4, 0.8}, {"nseg_6minLC", 0.4, 0}, 5, false, true},
        {{"nseg_5minLC_liss", 0.7, 0.1}, {"nseg_5minLC", 0.7, 0}, 5, false, true},
        {{"nseg_656minLC_liss", 0.2, 0.5}, {"nseg_656minLC", 0.2, 0}, 5, false, true},
        // Three-segment standard schemes and the N-segment ones at N = 3.
        {{"calc_tri645", 0, 0}, {"calc_n6445", 0, 0}, 3, false, false},
        {{"calc_tri546", 0, 0}, {"calc_n5446", 0, 0}, 3, false, false},
    };
    std::mt19937 gen(2718);
    for (const pair_case& pc : cases) {
        const scheme_entry& ea = scheme_named(pc.a.name);
        const scheme_entry& eb = scheme_named(pc.b.name);
        for (double spacing : {1.0, 50.0}) {
            run_data base = random_run(gen, pc.n, 2, spacing);
            if (pc.zero_precs)
                std::fill(base.precs.begin(), base.precs.end(), 0.0);
            run_data ra(base), rb(base);
            ASSERT_EQ(ea.call(ra, pc.a.weight, pc.a.Cliss), 0) << pc.a.name;
            ASSERT_EQ(eb.call(rb, pc.b.weight, pc.b.Cliss), 0) << pc.b.name;
            const std::string what = std::string(pc.a.name) + " / " + pc.b.name;
            if (pc.exact) {
                EXPECT_TRUE(same_blocks(ra, rb)) << what;
            } else {
                // Both may write rows 1..3 of block 0 (smoothing): compare the
                // rows of the degrees, row 0 included.
                EXPECT_LT(max_rel_diff(ra, rb, degrees_of(ea, pc.n)), 1e-9) << what << " spacing " << spacing;
            }
            if (pc.zero_precs) {
                for (int k = 0; k <= pc.n; ++k)
                    for (int c = 0; c < 2; ++c)
                        EXPECT_EQ(ra.a(k, 0, c), base.a(k, 0, c)) << what << " point " << k;
            }
        }
    }
}

// An end weight other than 1 does change the run (the weight is not ignored),
// and the length and curvature criteria give different runs.
TEST(SchemeEquivalences, WeightsMatter)
{
    std::mt19937 gen(31);
    const run_data base = random_run(gen, 5, 2, 1.0);
    const std::vector<int> deg = degrees_of(5, 6, 5, 6);
    for (const char* name : {"nseg_656minC", "nseg_656minL"}) {
        run_data one(base), small(base);
        ASSERT_EQ(scheme_named(name).call(one, 1.0, 0), 0);
        ASSERT_EQ(scheme_named(name).call(small, 0.05, 0), 0);
        EXPECT_GT(max_rel_diff(one, small, deg), 1e-4) << name;
    }
    run_data len(base), curv(base);
    ASSERT_EQ(scheme_named("nseg_6minL").call(len, 1.0, 0), 0);
    ASSERT_EQ(scheme_named("nseg_6minC").call(curv, 1.0, 0), 0);
    EXPECT_GT(max_rel_diff(len, curv, degrees_of(5, 6, 6, 6)), 1e-4);
}

// Only the points with a radius move; the curve still passes exactly through
// the others, and first and last points move when they have a radius.
TEST(SchemeEquivalences, SmoothingMovesOnlyPointsWithARadius)
{
    std::mt19937 gen(8);
    for (const char* name : {"nseg_6minLC_liss", "nseg_5minLC_liss", "nseg_656minLC_liss"}) {
        const scheme_entry& e = scheme_named(name);
        const int n = 5;
        for (int moving : {0, 2, n}) {
            run_data base = random_run(gen, n, 2, 10.0);
            std::fill(base.precs.begin(), base.precs.end(), 0.0);
            base.precs[moving] = 3.0;
            run_data run(base);
            ASSERT_EQ(e.call(run, 0.5, 0.6), 0) << name;
            for (int k = 0; k <= n; ++k) {
                const bool moved = run.a(k, 0, 0) != base.a(k, 0, 0) || run.a(k, 0, 1) != base.a(k, 0, 1);
                EXPECT_EQ(moved, k == moving) << name << " point " << k;
            }
        }
    }
}

// With the same radii a larger smoothing weight never makes the points move
// less, measured as the sum of (|D_j| / prec_j)^2; weight 0.5 makes T = 1.
TEST(SchemeEquivalences, SmoothingWeightLoosensThePoints)
{
    std::mt19937 gen(12);
    for (const char* name : {"nseg_6minLC_liss", "nseg_5minLC_liss", "nseg_656minLC_liss"}) {
        const run_data base = random_run(gen, 6, 2, 10.0);
        double last = -1.0;
        for (double Cliss : {0.0001, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
            run_data run(base);
            ASSERT_EQ(scheme_named(name).call(run, 0.4, Cliss), 0);
            double sum = 0.0;
            for (int j = 0; j <= 6; ++j) {
                double d2 = 0.0;
                for (int c = 0; c < 2; ++c) {
                    const double d = run.a(j, 0, c) - base.a(j, 0, c);
                    d2 += d * d;
                }
                sum += d2 / (base.precs[j] * base.precs[j]);
            }
            EXPECT_GE(sum, last) << name << " Cliss " << Cliss;
            last = sum;
        }
        EXPECT_GT(last, 0.0);
    }
    const nseg_opt_params p = nseg_opt_setup(OPT_PAT_6, OPT_SMOOTH, nullptr, 0, 0.5, 0.5);
    EXPECT_NEAR(p.T, 1.0, 1e-15);
}

// The coordinates are independent: changing one coordinate's data leaves
// the other coordinate's coefficients bit-identical.
TEST(SchemeEquivalences, CoordinatesAreIndependent)
{
    std::mt19937 gen(64);
    for (const scheme_entry& e : all_schemes()) {
        const int n = e.fixed_n ? e.least : 5;
        const run_data base = random_run(gen, n, 2, 3.0);
        run_data other(base);
        for (int k = 0; k <= n; ++k)
            other.a(k, 0, 1) += 0.5 * k * k;
        other.a(0, 2, 1) += 0.25;
        other.a(n, 1, 1) -= 0.5;
        run_data ra(base), rb(other);
        ASSERT_EQ(e.call(ra, 0.5, 0.5), 0);
        ASSERT_EQ(e.call(rb, 0.5, 0.5), 0);
        for (int k = 0; k <= n; ++k)
            for (int r = 0; r < ROWS; ++r)
                EXPECT_EQ(ra.a(k, r, 0), rb.a(k, r, 0)) << e.name << " block " << k << " row " << r;
    }
}
