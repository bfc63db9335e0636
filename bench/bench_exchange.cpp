// Cost of the data exchange: reading a table or a drawing of many points,
// and writing a computed trajectory as DXF and as G-code (whose adaptive
// subdivision evaluates the curve many times per block).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "compute/compute.h"
#include "exchange/csv_import.h"
#include "exchange/dxf_export.h"
#include "exchange/dxf_import.h"
#include "exchange/gcode_export.h"

namespace {

// Points about 60 units apart along a wandering heading.
std::vector<std::array<double, 2>> wandering(int n)
{
    // The seed is fixed, so every call yields the same path, and a shorter run is the beginning of
    // a longer one; timings at different sizes stay comparable.
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::array<double, 2>> pts;
    double x = 100.0, y = 400.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        pts.push_back({x, y});
        // Turns add up, each at most 0.8 rad either way, while every step stays exactly 60 long.
        heading += 0.8 * u(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
    return pts;
}

// The text is built before the timed loop, so only the parsing is measured.
void BM_ImportCsv(benchmark::State& state)
{
    std::string text = "x;y;prec\n";
    for (const auto& p : wandering(static_cast<int>(state.range(0)))) {
        std::string line = std::to_string(p[0]) + ";" + std::to_string(p[1]) + ";0,5\n";
        // Swapping is harmless to the columns because they are split by semicolons:
        // 100.000000;400.000000 becomes 100,000000;400,000000.
        for (char& c : line)
            c = c == '.' ? ',' : c;
        text += line;
    }
    for (auto _ : state) {
        const point_import r = import_csv(text);
        benchmark::DoNotOptimize(r.points.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ImportCsv)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportDxf(benchmark::State& state)
{
    // DXF alternates a group code line with a value line. Code 90 announces the vertex count, so
    // it must equal the number of 10/20 pairs appended below; 70 with 0 leaves the polyline open.
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(state.range(0)) + "\n70\n0\n";
    for (const auto& p : wandering(static_cast<int>(state.range(0))))
        text += "10\n" + std::to_string(p[0]) + "\n20\n" + std::to_string(p[1]) + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    if (!dxf_import_available()) {
        state.SkipWithError("no DXF reading in this build");
        return;
    }
    for (auto _ : state) {
        const point_import r = import_dxf(text);
        benchmark::DoNotOptimize(r.points.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ImportDxf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// All points are appended first and the trajectory is computed once at the end, so the export
// benchmarks start from a finished curve and time the writing alone.
trajlist_ptr computed(int n, int cont)
{
    trajlist_ptr traj = make_trajlist(2);
    for (const auto& p : wandering(n))
        append_segtraj(p.data(), traj.get());
    calc_settings s;
    s.cont_type = cont;
    recalc_trajlist(traj.get(), s);
    return traj;
}

void BM_ExportDxf(benchmark::State& state)
{
    trajlist_ptr traj = computed(static_cast<int>(state.range(0)), CONT_C3);
    std::string out;
    for (auto _ : state) {
        export_dxf(traj.get(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ExportDxf)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// range(0) points, tolerance 10^-range(1) mm.
void BM_ExportGcode(benchmark::State& state)
{
    trajlist_ptr traj = computed(static_cast<int>(state.range(0)), CONT_C3);
    gcode_options o;
    // An argument of 2 gives 0.01 mm and 3 gives 0.001 mm.
    o.tolerance_mm = std::pow(10.0, -static_cast<double>(state.range(1)));
    std::string out;
    for (auto _ : state) {
        export_gcode(traj.get(), o, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts line ends in the text left by the last iteration, whatever each line holds.
    state.counters["blocks"] = static_cast<double>(std::count(out.begin(), out.end(), '\n'));
}
// The first two pairs differ only in tolerance, the first and third only in point count, which
// separates the two effects.
BENCHMARK(BM_ExportGcode)->Args({100, 2})->Args({100, 3})->Args({1000, 2})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
