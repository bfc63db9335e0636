// Cost of one scripted computation as orvanel-calc and the Python module run
// it: the request record checked, the trajectory built, computed with its end
// tangent and its arc-length table. The yardstick of the Python call's
// overhead (bench/python_compute.py times the same request through
// orvanel.compute).

#include <benchmark/benchmark.h>

#include "request/calc_request.h"

namespace {

// The points of bench/python_compute.py.
calc_request ten_points()
{
    calc_request r;
    r.points = {{0, 0}, {40, 30}, {80, 70}, {120, 60}, {170, 90}, {210, 40}, {260, 55}, {300, 10}, {350, 35}, {400, 0}};
    r.types.assign(r.points.size(), SEG_POLY);
    r.prec.assign(r.points.size(), 0.0);
    return r;
}

void BM_request_C2_10_points(benchmark::State& state)
{
    const calc_request r = ten_points();
    for (auto _ : state) {
        check_request(r, "");
        request_result res = run_request(r);
        benchmark::DoNotOptimize(res.traj->tail->row(1));
    }
}
BENCHMARK(BM_request_C2_10_points);

}  // namespace

BENCHMARK_MAIN();
