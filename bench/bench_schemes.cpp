// Time of one call of the optimising schemes for runs of 10, 30 and 100
// segments (plane coordinates, points about 60 pixels apart).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "schemes/schemes.h"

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

}  // namespace

BENCHMARK(BM_nseg_6minLC)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nseg_656minL)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nseg_6minLC_liss)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
