// Cost of keeping the work at the end of every step, as the program does
// after each change: the snapshot for undo, the text that tells whether the
// step changed anything, and the last-session file written to a temporary
// file, synced and renamed. Trajectories of 10 to 10000 points under C3.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "document/calc_document.h"
#include "work/files.h"
#include "work/history.h"
#include "work/work_document.h"

namespace {

void place_points(editor_state& ed, int n)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double x = 100.0, y = 400.0, heading = 0.0;
    select_continuity(ed, CMD_C3);
    for (int k = 0; k < n; ++k) {
        const double q[2] = {std::round(x), std::round(y)};
        append_segtraj(q, ed.traj)->prec = 6.0;
        heading += 0.8 * u(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
    recalc_traj(ed);
}

// The undo snapshot and the comparison text of one step.
void BM_step_bookkeeping(benchmark::State& state)
{
    editor_state ed;
    open_editor(ed);
    place_points(ed, static_cast<int>(state.range(0)));
    editor_snapshot snap;
    for (auto _ : state) {
        take_snapshot(ed, snap);
        std::string text = work_text(ed);
        benchmark::DoNotOptimize(text.data());
    }
}

// The last-session file: the document and its safe write.
void BM_session_write(benchmark::State& state)
{
    editor_state ed;
    open_editor(ed);
    place_points(ed, static_cast<int>(state.range(0)));
    const std::string path = (std::filesystem::temp_directory_path() / "orvanel-bench-session.json").string();
    std::string reason;
    for (auto _ : state) {
        if (!write_file_atomically(path, write_document(document_of(ed)), reason))
            state.SkipWithError(reason.c_str());
    }
    std::filesystem::remove(path);
}

BENCHMARK(BM_step_bookkeeping)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_session_write)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
