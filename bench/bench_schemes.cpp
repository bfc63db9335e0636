// Time of one call of the optimising schemes for runs of 10, 30 and 100
// segments (plane coordinates, points about 60 pixels apart); the banded
// solve against the dense one on the default scheme (6 minL-C) at 30 to 1000
// points, and the banded factorisation and solve against LAPACK's dgbsv on
// the same band matrix, for the bands of every C3 scheme the drag steps of
// bench_edit_step take.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <random>
#include <vector>

#include "schemes/band_system.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

extern "C" void dgbsv_(const int* n, const int* kl, const int* ku, const int* nrhs, double* ab, const int* ldab,
                       int* ipiv, double* b, const int* ldb, int* info);

namespace {

struct bench_run {
    int n;
    std::vector<std::vector<double>> store;
    std::vector<double*> blocks;
    std::vector<double> lens, precs;
    std::vector<std::vector<double>> initial;

    explicit bench_run(int n_) : n(n_), store(n_ + 1, std::vector<double>(9 * 2, 0.0)), lens(n_), precs(n_ + 1)
    {
        std::mt19937 gen(1234);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        double x = 100.0, y = 100.0, heading = 0.0;
        for (int k = 0; k <= n; ++k) {
            store[k][16] = store[k][0] = x;
            store[k][17] = store[k][1] = y;
            heading += 0.8 * u(gen);
            x += 60.0 * std::cos(heading);
            y += 60.0 * std::sin(heading);
            precs[k] = 5.0 * (u(gen) + 1.0);
        }
        for (int k = 0; k < n; ++k)
            lens[k] = std::hypot(store[k + 1][0] - store[k][0], store[k + 1][1] - store[k][1]);
        for (int end : {0, n})
            for (int c = 0; c < 2; ++c)
                store[end][2 + c] = (store[end == 0 ? 1 : n][c] - store[end == 0 ? 0 : n - 1][c]) /
                                    lens[end == 0 ? 0 : n - 1];
        for (auto& b : store)
            blocks.push_back(b.data());
        initial = store;
    }
    // The smoothing schemes move row 0: start every call from the same data.
    void reset() { store = initial; }
};

void BM_nseg_6minLC(benchmark::State& state)
{
    bench_run run(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int r = nseg_6minLC(run.blocks.data(), run.lens.data(), run.n, 2, 0.5);
        benchmark::DoNotOptimize(r);
    }
}

void BM_nseg_656minL(benchmark::State& state)
{
    bench_run run(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int r = nseg_656minL(run.blocks.data(), run.lens.data(), run.n, 2, 0.5);
        benchmark::DoNotOptimize(r);
    }
}

void BM_nseg_6minLC_liss(benchmark::State& state)
{
    bench_run run(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
        int r = nseg_6minLC_liss(run.blocks.data(), run.lens.data(), run.n, 2, run.precs.data(), 0.5, 0.5);
        benchmark::DoNotOptimize(r);
    }
}

// The whole default scheme through either solver; state.range(0) points.
void BM_solver_6minLC(benchmark::State& state, c3_solver solver)
{
    bench_run run(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) {
        int r = nseg_opt(OPT_PAT_6, OPT_MIX, run.blocks.data(), run.lens.data(), run.n, 2, 0.5, nullptr, 0.0, solver);
        benchmark::DoNotOptimize(r);
    }
}

// The band system of an optimising scheme (by default the default scheme),
// or of an interpolation scheme, assembled once; every iteration copies it
// and factorises and solves the copy (2 right sides), with our banded LU or
// with LAPACK.
struct band_copy {
    band_work& w = thread_band_work();
    std::vector<double> band, rhs, y;
    std::vector<int> piv;

    explicit band_copy(int points, int pattern = OPT_PAT_6, int crit = OPT_MIX)
    {
        bench_run run(points - 1);
        const nseg_opt_params p = nseg_opt_setup(pattern, crit, run.lens.data(), run.n, 0.5, 0.5);
        if (nseg_opt_band_assemble(p, run.blocks.data(), run.lens.data(), run.n, 2, run.precs.data(), w) != 0)
            throw std::bad_alloc();
        take_band();
        // Right sides in band order, as the solve takes them.
        rhs.assign(w.y.size(), 0.0);
        const std::size_t m = static_cast<std::size_t>(w.order);
        for (int b = 0; b < w.dim; ++b)
            for (std::size_t i = 0; i < m; ++i)
                rhs[b * m + static_cast<std::size_t>(w.row_pos[i])] = w.row_scale[i] * w.rhs[b * m + i];
    }

    void take_band()
    {
        // The assembly writes the refinement's copy of the band: the band
        // storage as the factorisation takes it.
        band.assign(static_cast<std::size_t>(w.lda) * static_cast<std::size_t>(w.order), 0.0);
        const std::size_t rows = static_cast<std::size_t>(w.ml + w.mu + 1);
        for (std::size_t j = 0; j < static_cast<std::size_t>(w.order); ++j)
            for (std::size_t t = 0; t < rows; ++t)
                band[j * static_cast<std::size_t>(w.lda) + static_cast<std::size_t>(w.ml) + t] =
                    w.refined ? w.kept[j * rows + t] : w.band[j * static_cast<std::size_t>(w.lda) + w.ml + t];
        y.resize(static_cast<std::size_t>(w.order) * static_cast<std::size_t>(w.dim));
        piv.resize(static_cast<std::size_t>(w.order));
    }

    // The band of the interpolation system of the given degrees, as its
    // banded solve assembled it (the refinement's copy, band order).
    band_copy(int points, const c3_degrees& deg)
    {
        bench_run run(points - 1);
        if (c3_interp_nseg(deg, run.blocks.data(), run.lens.data(), run.n, 2, C3_SOLVE_BAND) != 0 || !w.refined)
            throw std::bad_alloc();
        // Solved once: the refinement's copy keeps the band and the right
        // sides as assembled.
        take_band();
        rhs.assign(w.given.begin(), w.given.begin() + static_cast<std::ptrdiff_t>(w.dim) * w.order);
    }
};

void BM_band_own(benchmark::State& state)
{
    band_copy c(static_cast<int>(state.range(0)));
    const band_work& w = c.w;
    std::vector<double> ab(c.band.size());
    for (auto _ : state) {
        ab = c.band;
        c.y = c.rhs;
        int info = fact_band(ab.data(), w.lda, w.order, w.ml, w.mu, c.piv.data());
        subst_band(ab.data(), w.lda, w.order, w.ml, w.mu, c.piv.data(), c.y.data(), w.dim, w.order);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(c.y.data());
    }
    state.counters["ml"] = w.ml;
    state.counters["mu"] = w.mu;
}

void band_dgbsv(benchmark::State& state, band_copy& c)
{
    const band_work& w = c.w;
    std::vector<double> ab(c.band.size());
    for (auto _ : state) {
        ab = c.band;
        c.y = c.rhs;
        int info = 0;
        dgbsv_(&w.order, &w.ml, &w.mu, &w.dim, ab.data(), &w.lda, c.piv.data(), c.y.data(), &w.order, &info);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(c.y.data());
    }
    state.counters["ml"] = w.ml;
    state.counters["mu"] = w.mu;
}

void BM_band_dgbsv(benchmark::State& state, int pattern, int crit)
{
    band_copy c(static_cast<int>(state.range(0)), pattern, crit);
    band_dgbsv(state, c);
}

// The same on the band of an interpolation scheme.
void BM_band_dgbsv_interp(benchmark::State& state, c3_degrees deg)
{
    band_copy c(static_cast<int>(state.range(0)), deg);
    band_dgbsv(state, c);
}

// The point counts at which the solvers are compared, in microseconds.
void solver_points(benchmark::internal::Benchmark* b)
{
    b->Arg(30)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_solver_6minLC, band, C3_SOLVE_BAND)->Apply(solver_points);
BENCHMARK_CAPTURE(BM_solver_6minLC, dense, C3_SOLVE_DENSE)->Apply(solver_points);
BENCHMARK(BM_band_own)->Apply(solver_points)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_band_dgbsv, 6minLC, OPT_PAT_6, OPT_MIX)->Apply(solver_points)->Arg(10000)->Arg(100000);
// The bands of the other C3 schemes the drag steps of bench_edit_step take.
BENCHMARK_CAPTURE(BM_band_dgbsv, 6minC, OPT_PAT_6, OPT_CURV)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 6minL, OPT_PAT_6, OPT_LEN)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 5minC, OPT_PAT_5, OPT_CURV)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 656minC, OPT_PAT_656, OPT_CURV)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 5minL, OPT_PAT_5, OPT_LEN)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 656minL, OPT_PAT_656, OPT_LEN)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv_interp, n6445, c3_degrees{6, 4, 5})
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv_interp, n5446, c3_degrees{5, 4, 6})
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, 656minLC, OPT_PAT_656, OPT_MIX)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, smooth_6minLC, OPT_PAT_6, OPT_SMOOTH)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, smooth_5minLC, OPT_PAT_5, OPT_SMOOTH)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_band_dgbsv, smooth_656minLC, OPT_PAT_656, OPT_SMOOTH)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nseg_6minLC)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nseg_656minL)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nseg_6minLC_liss)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
