// Cost of one step of a point drag, as the program runs it on every pointer
// move: the point moves, the trajectory is recomputed, and the scene is drawn;
// and of one wheel notch or pan move, which only redraws.
// Trajectories of 10 to 10000 points (drag steps to 100000), per continuity
// type; the C3 types with the default N-segment scheme (6 minL-C) and with
// 65..6 minL-C, C3 with the schemes whose steps go through the kept factors
// (6, 5 and 656 minC and minL, 64..45 and 54..46), C3 smoothing with 5 minL-C
// (the smoothing mode offers only the three minL-C schemes). With the
// curvature comb and the analysis window's numbers, for C2 and C3. With a
// reference compared, C2 against C3 and back. The check and the drawing
// alone, without the computation, in C3.

#include <benchmark/benchmark.h>

#include "bench_documents.h"
#include "editor/editor.h"
#include "eval/curve_distance.h"
#include "eval/eval.h"
#include "schemes/band_system.h"

namespace {

constexpr int N_DEFAULT = -1;
constexpr int N_6445 = 0;
constexpr int N_5446 = 1;
constexpr int N_6MINC = 2;
constexpr int N_5MINC = 3;
constexpr int N_656MINC = 4;
constexpr int N_6MINL = 5;
constexpr int N_5MINL = 6;
constexpr int N_656MINL = 7;
constexpr int N_5MINLC = 9;
constexpr int N_656MINLC = 10;

// The second point, picked as the drag gesture picks it.
struct grabbed_point {
    double x;
    double y;
};
grabbed_point grab_second_point(editor_state& ed)
{
    grabbed_point g{ed.traj->head->next->pt[0], ed.traj->head->next->pt[1]};
    pick_point(ed, g.x, g.y);
    return g;
}

// The timed loop of a drag: the grabbed point moves by a pixel or two and
// the scene is drawn.
void drag_steps(benchmark::State& state, editor_state& ed, grabbed_point g)
{
    surface s;
    int step = 0;
    // as the first pointer move of a drag does: "Continuité C3" keeps its
    // factors between the steps, the tolerance types their warm starts
    begin_warm_drag(ed);
    // the drag's first step, which solves in full and keeps the factors,
    // outside the timed steps
    move_point(ed, g.x + 1, g.y);
    const band_twist& twist = thread_band_work().twist;
    const int kept_before = twist.steps - twist.fallbacks;
    const int fallbacks_before = twist.fallbacks;
    const int corrections_before = twist.corrections;
    for (auto _ : state) {
        ++step;
        move_point(ed, g.x + (step % 2), g.y + (step % 3));
        s.ops.clear();
        draw_traj(ed, s);
        benchmark::DoNotOptimize(s.ops.data());
    }
    // the steps solved through the kept factors, those that fell back, and
    // the refinement's corrections
    state.counters["kept"] = twist.steps - twist.fallbacks - kept_before;
    state.counters["fallbacks"] = twist.fallbacks - fallbacks_before;
    state.counters["corrections"] = twist.corrections - corrections_before;
}

void BM_drag_step(benchmark::State& state, int cont_cmd, int n_option)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, cont_cmd);
    if (n_option != N_DEFAULT)
        set_n_option(ed, n_option);
    place_points(ed, static_cast<int>(state.range(0)));
    drag_steps(state, ed, grab_second_point(ed));
}

// The part of a drag step after the computation alone, on a computed
// trajectory: the drawability check with its walk of the samples, then the
// drawing from them.
void BM_check_and_draw(benchmark::State& state, int cont_cmd)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, cont_cmd);
    place_points(ed, static_cast<int>(state.range(0)));
    surface s;
    for (auto _ : state) {
        if (check_drawable_trajlist(ed.traj, ed.samples) != EDIT_OK) {
            state.SkipWithError("the trajectory is not drawable");
            break;
        }
        ed.samples_walked = true;
        s.ops.clear();
        draw_traj(ed, s);
        benchmark::DoNotOptimize(s.ops.data());
    }
}

// The same step with the curvature comb drawn and the numbers the analysis
// window computes for its redraw: the arc-length table, 1200 arc-length
// samples (a plot 600 pixels wide), the joints and their largest jumps.
void BM_drag_step_curvature(benchmark::State& state, int cont_cmd)
{
    editor_state ed;
    open_editor(ed);
    select_continuity(ed, cont_cmd);
    ed.comb = true;
    place_points(ed, static_cast<int>(state.range(0)));
    const grabbed_point g = grab_second_point(ed);
    surface s;
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    int step = 0;
    for (auto _ : state) {
        ++step;
        move_point(ed, g.x + (step % 2), g.y + (step % 3));
        s.ops.clear();
        draw_traj(ed, s);
        gens_trajlist(ed.traj);
        curvs_trajlist(ed.traj, 1200, samples);
        joint_curv_trajlist(ed.traj, joints);
        const curv_jump jump = max_curv_jump(samples, joints);
        benchmark::DoNotOptimize(s.ops.data());
        benchmark::DoNotOptimize(jump);
    }
}

// The drag step with a reference compared ("Comparer avec…"): the reference
// is computed on the same points after the trajectory and both are drawn.
// The points in one continuity compared with another.
void open_compared(editor_state& ed, int points, int cont_cmd, int reference_cont)
{
    open_editor(ed);
    select_continuity(ed, cont_cmd);
    place_points(ed, points);
    calc_settings ref = ed.settings;
    ref.cont_type = reference_cont;
    set_reference(ed, ref);
}

void BM_drag_step_reference(benchmark::State& state, int cont_cmd, int reference_cont)
{
    editor_state ed;
    open_compared(ed, static_cast<int>(state.range(0)), cont_cmd, reference_cont);
    const grabbed_point g = grab_second_point(ed);
    // In the drag, as a press on the point leaves it: the distance waits for
    // the release (BM_reference_distance is its cost).
    ed.pending = PEND_POINT;
    drag_steps(state, ed, g);
    if (!ed.reference_ok)
        state.SkipWithError("the reference was not computed");
}

// The distance alone, between the trajectory and its reference.
void BM_reference_distance(benchmark::State& state, int cont_cmd, int reference_cont)
{
    editor_state ed;
    open_compared(ed, static_cast<int>(state.range(0)), cont_cmd, reference_cont);
    for (auto _ : state) {
        const curve_distance d = hausdorff_trajlist(ed.traj, ed.reference, ed.reference_work);
        benchmark::DoNotOptimize(d);
    }
}

void reference_sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

// One view step as the program runs it on a wheel notch or a pan move: the
// view changes within its bounds and the scene is drawn; nothing is recomputed.
void BM_view_step(benchmark::State& state, bool zoom)
{
    editor_state ed;
    open_editor(ed);
    place_points(ed, static_cast<int>(state.range(0)));
    surface s;
    int step = 0;
    for (auto _ : state) {
        const double sign = ++step % 2 == 0 ? 1.0 : -1.0;
        if (zoom)
            wheel_view(ed, 400.0, 300.0, sign);
        else
            pan_view(ed, 3.0 * sign, -2.0 * sign);
        s.ops.clear();
        draw_traj(ed, s);
        benchmark::DoNotOptimize(s.ops.data());
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

// The drag steps also at 100000 points, where the band storage is larger
// than the caches.
void drag_sizes(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->Arg(100000);
}

}  // namespace

BENCHMARK_CAPTURE(BM_drag_step, c2, CMD_C2, N_DEFAULT)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c2_smooth, CMD_C2_SMOOTH, N_DEFAULT)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_6minLC, CMD_C3, N_DEFAULT)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_6minC, CMD_C3, N_6MINC)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_6minL, CMD_C3, N_6MINL)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_5minC, CMD_C3, N_5MINC)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_656minC, CMD_C3, N_656MINC)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_5minL, CMD_C3, N_5MINL)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_656minL, CMD_C3, N_656MINL)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_6445, CMD_C3, N_6445)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_5446, CMD_C3, N_5446)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_656minLC, CMD_C3, N_656MINLC)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_smooth_6minLC, CMD_C3_SMOOTH, N_DEFAULT)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_smooth_5minLC, CMD_C3_SMOOTH, N_5MINLC)->Apply(drag_sizes);
BENCHMARK_CAPTURE(BM_drag_step, c3_smooth_656minLC, CMD_C3_SMOOTH, N_656MINLC)->Apply(drag_sizes);

BENCHMARK_CAPTURE(BM_check_and_draw, c3_6minLC, CMD_C3)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_drag_step_curvature, c2, CMD_C2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_drag_step_curvature, c3_6minLC, CMD_C3)->Apply(sizes);
BENCHMARK_CAPTURE(BM_drag_step_reference, c2_against_c3, CMD_C2, CONT_C3)->Apply(reference_sizes);
BENCHMARK_CAPTURE(BM_drag_step_reference, c3_against_c2, CMD_C3, CONT_C2)->Apply(reference_sizes);
BENCHMARK_CAPTURE(BM_reference_distance, c2_against_c3, CMD_C2, CONT_C3)->Apply(reference_sizes);
BENCHMARK_CAPTURE(BM_view_step, wheel, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_view_step, pan, false)->Apply(sizes);

BENCHMARK_MAIN();
