// Planning time of a motion along computed trajectories of 10 to 10000
// points, without and with jerk limits, with the size of the plan's work
// (stations) as a counter. One thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "compute/compute.h"
#include "eval/eval.h"
#include "motion/plan_motion.h"
#include "motion/stations.h"

namespace {

// Points about 60 units apart along a wandering heading, computed once
// (C3 unless told) with the arc-length table.
trajlist_ptr wandering(int n, int cont_type = CONT_C3, unsigned seed = 1234)
{
    trajlist_ptr t = make_trajlist(2);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double x = 100.0, y = 400.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        const double q[2] = {std::round(x), std::round(y)};
        append_segtraj(q, t.get())->prec = 6.0;
        heading += 0.8 * u(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
    calc_settings s;
    s.cont_type = cont_type;
    recalc_trajlist(t.get(), s);
    gens_trajlist(t.get());
    return t;
}

// The plan's motion time and stops, as a label.
std::string motion_label(const motion_result& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "motion %.4f s, %zu stops", r.time, r.stops.size());
    return text;
}

// The limits of the planning benchmarks.
motion_limits bench_limits(bool jerk)
{
    motion_limits lim;
    lim.feed = 200.0;
    lim.vmax[0] = lim.vmax[1] = 150.0;
    lim.amax[0] = lim.amax[1] = 1000.0;
    lim.jerk_limited = jerk;
    lim.jmax[0] = lim.jmax[1] = 10000.0;
    return lim;
}

void BM_plan_motion(benchmark::State& state, bool jerk)
{
    trajlist_ptr t = wandering(static_cast<int>(state.range(0)));
    const motion_limits lim = bench_limits(jerk);
    motion_result r;
    for (auto _ : state) {
        const motion_report rep = plan_motion(t.get(), lim, false, r);
        if (rep.status != MOTION_OK) {
            state.SkipWithError(rep.message);
            break;
        }
        benchmark::DoNotOptimize(r.stations.data());
    }
    state.counters["stations"] = static_cast<double>(r.stations.size());
    state.SetLabel(motion_label(r));
}

// The stations alone, the part of a plan that walks the arc length.
void BM_make_stations(benchmark::State& state, bool jerk)
{
    trajlist_ptr t = wandering(static_cast<int>(state.range(0)));
    const motion_limits lim = bench_limits(jerk);
    motion_stations st;
    for (auto _ : state) {
        if (make_stations(t.get(), lim, st) != MOTION_OK) {
            state.SkipWithError("stations");
            break;
        }
        benchmark::DoNotOptimize(st.st.data());
    }
    state.counters["stations"] = static_cast<double>(st.st.size());
}

// The timed samples at 1 ms on top of the plan.
void BM_plan_motion_samples(benchmark::State& state)
{
    trajlist_ptr t = wandering(static_cast<int>(state.range(0)));
    motion_limits lim;
    lim.feed = 200.0;
    lim.vmax[0] = lim.vmax[1] = 150.0;
    lim.amax[0] = lim.amax[1] = 1000.0;
    motion_result r;
    for (auto _ : state) {
        plan_motion(t.get(), lim, true, r);
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.counters["samples"] = static_cast<double>(r.samples.size());
}

// The motion time (label "motion ... s") of the same points under each
// continuity type, without and with jerk limits: three documents of 20
// points.
void BM_motion_by_continuity(benchmark::State& state)
{
    const int cont = static_cast<int>(state.range(0));
    const unsigned seed = static_cast<unsigned>(state.range(1));
    trajlist_ptr t = wandering(20, cont, seed);
    motion_limits lim;
    lim.feed = 200.0;
    lim.vmax[0] = lim.vmax[1] = 150.0;
    lim.amax[0] = lim.amax[1] = 1000.0;
    lim.jerk_limited = state.range(2) != 0;
    lim.jmax[0] = lim.jmax[1] = 10000.0;
    motion_result r;
    for (auto _ : state) {
        if (plan_motion(t.get(), lim, false, r).status != MOTION_OK) {
            state.SkipWithError("plan");
            break;
        }
        benchmark::DoNotOptimize(r.stations.data());
    }
    state.SetLabel(motion_label(r));
}

}  // namespace

BENCHMARK(BM_motion_by_continuity)
    ->ArgNames({"cont", "seed", "jerk"})
    ->ArgsProduct({{CONT_C2, CONT_C3, CONT_C3_SMOOTH}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_plan_motion, without_jerk, false)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_plan_motion, with_jerk, true)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_make_stations, without_jerk, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_make_stations, with_jerk, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plan_motion_samples)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
