// The motion planned off the interface thread while a point is dragged:
// the drag step with the copy handed to the planner (the interface's whole
// cost of the live plan, to compare with bench_edit_step's drag step), and
// how long a plan lags behind the trajectory it answers (from the hand-over
// to the finished plan, as the counter "lag_ms"), without and with jerk
// limits, and while comparing with the C2 spline (the reference planned in
// the same turn).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "bench_documents.h"
#include "editor/editor.h"
#include "work/motion_work.h"

namespace {

// A drag step: move, redraw, hand over; the planner works meanwhile.
void BM_drag_step_planned(benchmark::State& state, bool planned)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, CMD_C3);
    place_points(ed, static_cast<int>(state.range(0)));
    double x = ed.traj->head->next->pt[0], y = ed.traj->head->next->pt[1];
    pick_point(ed, x, y);
    motion_worker worker;
    surface s;
    int step = 0;
    for (auto _ : state) {
        ++step;
        move_point(ed, x + (step % 2), y + (step % 3));
        s.ops.clear();
        draw_traj(ed, s);
        if (planned)
            worker.submit(ed);
        benchmark::DoNotOptimize(s.ops.data());
    }
    worker.stop();
}

// One hand-over at a time, waited for: the lag of each plan.
void BM_plan_lag(benchmark::State& state, bool jerk, bool compared)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, CMD_C3);
    place_points(ed, static_cast<int>(state.range(0)));
    ed.motion.jerk_limited = jerk;
    if (compared) {
        calc_settings c2 = ed.settings;
        c2.cont_type = CONT_C2;
        set_reference(ed, c2);
    }
    double x = ed.traj->head->next->pt[0], y = ed.traj->head->next->pt[1];
    pick_point(ed, x, y);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    motion_worker worker([&] {
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_one();
    });
    motion_plan plan;
    double lag = 0.0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        move_point(ed, x + (step % 2), y + (step % 3));
        {
            std::lock_guard<std::mutex> lock(m);
            done = false;
        }
        worker.submit(ed);
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
        lock.unlock();
        worker.take_plan(plan);
        lag += plan.lag;
    }
    worker.stop();
    if (plan.report.status != MOTION_OK || (compared && plan.reference.report.status != MOTION_OK))
        state.SkipWithError("the plan failed");
    state.counters["lag_ms"] = benchmark::Counter(1000.0 * lag / double(step));
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_drag_step_planned, without_plan, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_drag_step_planned, with_plan, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_plan_lag, speed_accel, false, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_plan_lag, jerk, true, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_plan_lag, speed_accel_compared, false, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_plan_lag, jerk_compared, true, true)->Apply(sizes);

BENCHMARK_MAIN();
