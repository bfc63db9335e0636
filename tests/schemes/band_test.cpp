// The banded solve of the N-segment schemes against the dense reference,
// the smoothness it reaches at the joints, and its per-thread storage.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "scheme_table.h"
#include "schemes/band_system.h"
#include "schemes/c3_system.h"

namespace {

// The same scheme through either solver: the N-segment schemes by their
// system builders, with their own weights.
int call_with(const scheme_entry& e, run_data& r, double weight, double Cliss, c3_solver solver)
{
    const std::string name = e.name;
    if (name == "calc_n6445")
        return c3_interp_nseg({6, 4, 5}, r.ptrs(), r.lens.data(), r.n, r.dim, solver);
    if (name == "calc_n5446")
        return c3_interp_nseg({5, 4, 6}, r.ptrs(), r.lens.data(), r.n, r.dim, solver);
    const int pattern = e.first == e.last && e.first == e.inner ? (e.first == 6 ? OPT_PAT_6 : OPT_PAT_5) : OPT_PAT_656;
    const int crit = e.kind == KIND_CURV  ? OPT_CURV
                     : e.kind == KIND_LEN ? OPT_LEN
                     : e.kind == KIND_MIX ? OPT_MIX
                                          : OPT_SMOOTH;
    const double w = (e.kind == KIND_CURV || e.kind == KIND_LEN) && !e.end_weight ? 1.0 : weight;
    return nseg_opt(pattern, crit, r.ptrs(), r.lens.data(), r.n, r.dim, w, r.precs.data(), Cliss, solver);
}

struct weight_edge {
    double weight;  // C1N1 or Cmuc
    double Cliss;
};

// The weight edges of each kind of scheme.
std::vector<weight_edge> edges_of(const scheme_entry& e, bool steep_smoothing)
{
    if (e.end_weight)
        return {{1e-4, 0}, {1.0, 0}, {1e4, 0}};
    if (e.kind == KIND_MIX)
        return {{0.0, 0}, {0.5, 0}, {1.0, 0}};
    if (e.kind == KIND_SMOOTH) {
        if (steep_smoothing)
            return {{0.0, 0.9}, {0.5, 0.9}, {1.0, 0.99}, {0.5, 0.99}};
        return {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {1.0, 0.5}};
    }
    return {{0.5, 0}};
}

// Largest distance in pixels between the curves of two runs, at the joints
// and at the thirds of every segment.
double curve_distance(const run_data& x, const run_data& y, const std::vector<int>& deg)
{
    double worst = 0.0;
    for (int k = 0; k < x.n; ++k)
        for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
            for (int c = 0; c < x.dim; ++c) {
                const double t = f * x.lens[k];
                worst = std::max(worst, std::fabs(seg_deriv(x, k, deg[k], 0, t, c) - seg_deriv(y, k, deg[k], 0, t, c)));
            }
    return worst;
}

// Difference of two solutions relative to the solution's size, both in the
// unknowns the band solve works with (a(k, r) L_k^r, pixels): the largest
// difference over the largest unknown of rows 1 and up.
double solution_rel_diff(const run_data& x, const run_data& y, const std::vector<int>& deg)
{
    double diff = 0.0;
    double size = 0.0;
    for (int k = 0; k <= x.n; ++k)
        for (int c = 0; c < x.dim; ++c) {
            diff = std::max(diff, std::fabs(x.a(k, 0, c) - y.a(k, 0, c)));
            if (k == x.n)
                continue;
            for (int r = 1; r <= deg[k]; ++r) {
                const double Lr = std::pow(x.lens[k], r);
                diff = std::max(diff, std::fabs(x.a(k, r, c) - y.a(k, r, c)) * Lr);
                size = std::max(size, std::fabs(y.a(k, r, c)) * Lr);
            }
        }
    return diff / size;
}

// Largest jump of the derivatives of order 0 to 3 at the interior joints,
// each times L^q with L the mean length of the two segments: pixels.
double joint_jump(const run_data& run, const std::vector<int>& deg)
{
    const double fact[4] = {1, 1, 2, 6};
    double worst = 0.0;
    for (int k = 0; k + 1 < run.n; ++k) {
        const double L = 0.5 * (run.lens[k] + run.lens[k + 1]);
        for (int q = 0; q <= 3; ++q)
            for (int c = 0; c < run.dim; ++c) {
                const double end = seg_deriv(run, k, deg[k], q, run.lens[k], c);
                const double start = seg_deriv(run, k + 1, deg[k + 1], q, 0.0, c);
                worst = std::max(worst, fact[q] * std::fabs(end - start) * std::pow(L, q));
            }
    }
    return worst;
}

bool is_nseg(const scheme_entry& e)
{
    return !e.fixed_n;
}

}  // namespace

// Every N-segment scheme at every weight edge gives the dense solve's curves
// to 1e-7 pixel and its solution to 1e-10 relative, on short and on longer
// runs at two scales.
TEST(BandSolve, MatchesTheDenseSolve)
{
    std::mt19937 gen(4242);
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        for (int n : {e.least, e.least + 1, 12, 40}) {
            for (double spacing : {1.0, 60.0}) {
                for (const weight_edge& w : edges_of(e, false)) {
                    const run_data before = random_run(gen, n, 2, spacing);
                    run_data band(before), dense(before);
                    ASSERT_EQ(call_with(e, dense, w.weight, w.Cliss, C3_SOLVE_DENSE), 0) << e.name;
                    ASSERT_EQ(call_with(e, band, w.weight, w.Cliss, C3_SOLVE_BAND), 0) << e.name;
                    const double tol = 1e-7 * (spacing < 10 ? 0.1 : 1.0);
                    const std::string what = std::string(e.name) + " n " + std::to_string(n) + " spacing " +
                                             std::to_string(spacing) + " weight " + std::to_string(w.weight) +
                                             " Cliss " + std::to_string(w.Cliss);
                    EXPECT_LT(curve_distance(band, dense, degrees_of(e, n)), tol) << what;
                    EXPECT_LT(solution_rel_diff(band, dense, degrees_of(e, n)), 1e-10) << what;
                }
            }
        }
    }
}

// Runs of several shapes solved in turn, as the runs of one trajectory are at
// each recomputation: a shape met again takes the band widths measured for it
// and still gives the dense solve's curves.
TEST(BandSolve, ShapesInTurnKeepTheirWidths)
{
    std::mt19937 gen(2718);
    struct turn {
        const char* name;
        int n;
    };
    const turn turns[] = {{"calc_n6445", 12}, {"nseg_6minLC", 12}, {"calc_n6445", 13}, {"nseg_656minLC_liss", 9}};
    int widths[4][2] = {};
    const band_work& w = thread_band_work();
    for (int pass = 0; pass < 2; ++pass) {
        for (int t = 0; t < 4; ++t) {
            const scheme_entry& e = scheme_named(turns[t].name);
            const run_data before = random_run(gen, turns[t].n, 2, 60.0);
            run_data band(before), dense(before);
            ASSERT_EQ(call_with(e, dense, 0.5, 0.5, C3_SOLVE_DENSE), 0) << e.name;
            ASSERT_EQ(call_with(e, band, 0.5, 0.5, C3_SOLVE_BAND), 0) << e.name;
            EXPECT_LT(curve_distance(band, dense, degrees_of(e, turns[t].n)), 1e-7) << e.name << " pass " << pass;
            if (pass == 0) {
                widths[t][0] = w.ml;
                widths[t][1] = w.mu;
            } else {
                EXPECT_EQ(w.ml, widths[t][0]) << e.name;
                EXPECT_EQ(w.mu, widths[t][1]) << e.name;
            }
        }
    }
    EXPECT_NE(widths[0][0] + widths[0][1], widths[1][0] + widths[1][1]);
}

// The curves are C3 to 1e-7 pixel at every interior joint, at every weight
// edge including the steep smoothing weights, on runs of 10, 100 and 1000
// points about 60 pixels apart.
TEST(BandSolve, JointsAreSmoothAtEveryWeightEdge)
{
    std::mt19937 gen(1618);
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        for (int points : {10, 100, 1000}) {
            std::vector<weight_edge> edges = edges_of(e, false);
            if (e.kind == KIND_SMOOTH) {
                const std::vector<weight_edge> steep = edges_of(e, true);
                edges.insert(edges.end(), steep.begin(), steep.end());
            }
            for (const weight_edge& w : edges) {
                run_data run = random_run(gen, points - 1, 2, 60.0);
                ASSERT_EQ(e.call(run, w.weight, w.Cliss), 0) << e.name;
                EXPECT_LT(joint_jump(run, degrees_of(e, points - 1)), 1e-7)
                    << e.name << " points " << points << " weight " << w.weight << " Cliss " << w.Cliss;
            }
        }
    }
}

// The storage is reused from one solve to the next: a run no longer than
// the last one takes no new storage, a very long one gives its storage back.
// Two threads solving different runs at
// the same time get what each gets alone.
TEST(BandSolve, StorageIsReusedAndPerThread)
{
    std::mt19937 gen(99);
    const run_data longer = random_run(gen, 60, 2, 60.0);
    const run_data shorter = random_run(gen, 45, 2, 60.0);
    run_data r1(longer);
    ASSERT_EQ(nseg_6minLC(r1.ptrs(), r1.lens.data(), r1.n, 2, 0.5), 0);
    const band_work& w = thread_band_work();
    const double* band = w.band.data();
    const double* rhs = w.rhs.data();
    run_data r2(shorter);
    ASSERT_EQ(nseg_6minLC(r2.ptrs(), r2.lens.data(), r2.n, 2, 0.5), 0);
    EXPECT_EQ(w.band.data(), band);
    EXPECT_EQ(w.rhs.data(), rhs);

    // A run whose storage passes what is kept releases it when done, and is
    // solved all the same.
    run_data huge = random_run(gen, 30000, 2, 60.0);
    ASSERT_EQ(nseg_6minLC(huge.ptrs(), huge.lens.data(), huge.n, 2, 0.5), 0);
    EXPECT_LT(joint_jump(huge, degrees_of(scheme_named("nseg_6minLC"), huge.n)), 1e-7);
    EXPECT_EQ(band_bytes(w), 0u);
    ASSERT_EQ(nseg_6minLC(r2.ptrs(), r2.lens.data(), r2.n, 2, 0.5), 0);
    EXPECT_GT(band_bytes(w), 0u);
    EXPECT_LT(band_bytes(w), BAND_KEEP_BYTES);

    run_data alone_a(longer), alone_b(shorter);
    ASSERT_EQ(nseg_6minLC_liss(alone_a.ptrs(), alone_a.lens.data(), alone_a.n, 2, alone_a.precs.data(), 0.7, 0.5), 0);
    ASSERT_EQ(calc_n6445(alone_b.ptrs(), alone_b.lens.data(), alone_b.n, 2), 0);
    for (int round = 0; round < 3; ++round) {
        run_data a(longer), b(shorter);
        int ra = -1, rb = -1;
        std::thread ta([&] {
            for (int i = 0; i < 20 && ra <= 0; ++i) {
                run_data t(longer);
                ra = nseg_6minLC_liss(t.ptrs(), t.lens.data(), t.n, 2, t.precs.data(), 0.7, 0.5);
                if (i == 19 || ra != 0)
                    a.store = t.store;
            }
        });
        std::thread tb([&] {
            for (int i = 0; i < 20 && rb <= 0; ++i) {
                run_data t(shorter);
                rb = calc_n6445(t.ptrs(), t.lens.data(), t.n, 2);
                if (i == 19 || rb != 0)
                    b.store = t.store;
            }
        });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, 0);
        EXPECT_EQ(rb, 0);
        EXPECT_TRUE(same_blocks(a, alone_a));
        EXPECT_TRUE(same_blocks(b, alone_b));
    }
}
