// Time of one run of the tolerance schemes at 10, 100 and 1000 points, with
// about a third of the points on their circles, against the smoothing
// scheme of the same family on the same points: the C2 tolerance spline
// against the C2 smoothing spline, the C3 tolerance scheme "6 minL-C"
// against its smoothing variant; then the same tolerance solves during a
// drag, with warm start. The counters give the share of the points
// on their circles and the iterations of one solve.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "compute/compute.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"
#include "schemes/tol_system.h"

namespace {

// Points along a gentle wave with a zigzag of +-amp on top, about 40 pixels
// apart, radii between 5 and 30: the zigzag is what the circles must absorb.
struct bench_doc {
    int n;
    std::vector<std::vector<double>> store;
    std::vector<double*> blocks;
    std::vector<double> lens, precs;
    std::vector<std::vector<double>> initial;

    bench_doc(int points, double amp) : n(points - 1), store(points, std::vector<double>(9 * 2, 0.0)), lens(n),
                                        precs(points)
    {
        std::mt19937 gen(2026);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int k = 0; k <= n; ++k) {
            store[k][0] = 40.0 * k;
            store[k][1] = 300.0 + 80.0 * std::sin(0.05 * k) + (k % 2 == 0 ? amp : -amp) * (0.5 + u(gen));
            precs[k] = 5.0 + 25.0 * u(gen);
        }
        for (int k = 0; k < n; ++k)
            lens[k] = std::hypot(store[k + 1][0] - store[k][0], store[k + 1][1] - store[k][1]);
        for (int end : {0, n})
            for (int c = 0; c < 2; ++c)
                store[end][2 + c] =
                    (store[end == 0 ? 1 : n][c] - store[end == 0 ? 0 : n - 1][c]) / lens[end == 0 ? 0 : n - 1];
        for (auto& b : store)
            blocks.push_back(b.data());
        initial = store;
    }
    void reset() { store = initial; }
};

constexpr double kZigzag = 12.0;

void report(benchmark::State& state, const tol_stats& st, int points)
{
    state.counters["active"] = static_cast<double>(st.active) / points;
    state.counters["admm_it"] = st.admm_iterations;
    state.counters["polish_it"] = st.polish_iterations;
    state.counters["factor"] = st.factorisations;
}

// The problem of the family on doc: natural C2 ends, or "6 minL-C" with
// Cmuc 0.5 and the chords as end tangents.
tol_problem problem_for(int family, const bench_doc& doc)
{
    if (family == TOL_C2)
        return tol_problem{TOL_C2, {3, 3, 3}, 0, 0, 0.0, 0.0};
    const nseg_opt_params o = nseg_opt_setup(OPT_PAT_6, OPT_MIX, doc.lens.data(), doc.n, 0.5, 0.0);
    return tol_problem{TOL_C3, o.deg, 3, 3, o.W, o.Lsq};
}

// Solves of the same document, each from scratch; drag: the middle point
// moves by up to ten pixels between calls and warm start is on, so that each
// solve starts from the result of the last, as during a drag.
void BM_tol(benchmark::State& state, int family, bool drag)
{
    const int points = static_cast<int>(state.range(0));
    bench_doc doc(points, kZigzag);
    tol_stats st;
    const int mid = points / 2;
    int step = 0;
    tol_set_warm_start(drag);
    for (auto _ : state) {
        state.PauseTiming();
        doc.reset();
        if (drag)
            doc.store[mid][1] += (step++ % 20) - 10.0;
        state.ResumeTiming();
        const tol_problem p = problem_for(family, doc);
        const int r = tol_solve(p, doc.blocks.data(), doc.lens.data(), doc.n, 2, doc.precs.data(), &st);
        if (r != SCHEME_OK)
            state.SkipWithError("no convergence");
        benchmark::DoNotOptimize(r);
    }
    tol_set_warm_start(false);
    report(state, st, points);
}

// The smoothing scheme of the family on the same document (Cliss 0.5).
void BM_smoothing(benchmark::State& state, int family)
{
    const int points = static_cast<int>(state.range(0));
    bench_doc doc(points, kZigzag);
    for (auto _ : state) {
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
        const int r = family == TOL_C2 ? static_cast<int>(try_lispline(doc.blocks.data(), doc.lens.data(), CONS_NONE,
                                                                       CONS_NONE, doc.n, 2, doc.precs.data(), 0.5))
                                       : static_cast<int>(nseg_6minLC_liss(doc.blocks.data(), doc.lens.data(), doc.n,
                                                                           2, doc.precs.data(), 0.5, 0.5));
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_tol, C2, TOL_C2, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_smoothing, lispline, TOL_C2)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_tol, C3_6minLC, TOL_C3, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_smoothing, nseg_6minLC_liss, TOL_C3)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_tol, C2_drag, TOL_C2, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_tol, C3_6minLC_drag, TOL_C3, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
