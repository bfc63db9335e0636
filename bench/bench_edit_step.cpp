// Cost of one step of a point drag, as the program runs it on every pointer
// move: the point moves, the trajectory is recomputed, and the scene is drawn
// (200 samples). Trajectories of 10, 30 and 100 points, per continuity type.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "editor/editor.h"

namespace {

void place_points(editor_state& ed, int n)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double x = 100.0, y = 400.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        add_tail(ed, std::round(x), std::round(y));
        heading += 0.8 * u(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
}

void BM_drag_step(benchmark::State& state, int cont_cmd)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, cont_cmd);
    place_points(ed, static_cast<int>(state.range(0)));
    for (segtraj* n = ed.traj->head; n != nullptr; n = n->next)
        n->prec = 6.0;
    double px = ed.traj->head->next->pt[0];
    double py = ed.traj->head->next->pt[1];
    pick_point(ed, px, py);
    surface s;
    int step = 0;
    for (auto _ : state) {
        ++step;
        move_point(ed, px + (step % 2), py + (step % 3));
        s.ops.clear();
        draw_traj(ed, s);
        benchmark::DoNotOptimize(s.ops.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_drag_step, c2, CMD_C2)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_drag_step, c2_smooth, CMD_C2_SMOOTH)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_drag_step, c3, CMD_C3)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_drag_step, c3_smooth, CMD_C3_SMOOTH)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
