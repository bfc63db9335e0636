// The arc-length table: the program's (Gauss-Legendre panels, a relative
// 1e-12 per segment) against the fixed-step midpoint table it replaced (a
// parameter step of 10, kept here as the yardstick), on a normal document of
// 10000 points 60 pixels apart and on 500 points at random over +-1e7. Each
// reports its error against a converged integral in counters: the largest
// relative error of a segment (max_seg_err) and the relative error of the
// total (total_err). With the analysis window's numbers: the table and 1200
// curvature samples along arc length.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_documents.h"
#include "editor/editor.h"
#include "eval/eval.h"

namespace {

enum doc_kind { DOC_NORMAL, DOC_FAR };

// Composite Gauss-Legendre rule of REF_POINTS nodes on equal panels, the
// converged integral the tables are measured against.
constexpr int REF_POINTS = 30;

struct ref_rule {
    double node[REF_POINTS];
    double weight[REF_POINTS];
    ref_rule()
    {
        // Roots of the Legendre polynomial by Newton's method in long double.
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int i = 0; i < REF_POINTS; ++i) {
            long double z = std::cos(pi * (i + 0.75L) / (REF_POINTS + 0.5L));
            long double dp = 1.0L;
            for (int it = 0; it < 100; ++it) {
                long double p1 = 1.0L, p0 = 0.0L;
                for (int j = 1; j <= REF_POINTS; ++j) {
                    const long double p = ((2 * j - 1) * z * p1 - (j - 1) * p0) / j;
                    p0 = p1;
                    p1 = p;
                }
                dp = REF_POINTS * (z * p1 - p0) / (z * z - 1.0L);
                const long double dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1e-19L)
                    break;
            }
            node[i] = static_cast<double>(z);
            weight[i] = static_cast<double>(2.0L / ((1.0L - z * z) * dp * dp));
        }
    }
};

double reference_length(const segtraj* seg, int panels)
{
    static const ref_rule rule;
    double total = 0.0;
    for (int p = 0; p < panels; ++p) {
        const double a = seg->len * p / panels;
        const double b = seg->len * (p + 1) / panels;
        const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
        double sum = 0.0;
        for (int i = 0; i < REF_POINTS; ++i)
            sum += rule.weight[i] * dsdutrajpol(mid + half * rule.node[i], seg->coef.data(), seg->dim, seg->type);
        total += half * sum;
    }
    return total;
}

// The composite rule on ever more panels (from 64, doubling) until two in a
// row agree to REF_AGREEMENT, or at REF_MAX_PANELS. The relative change of
// the last doubling goes to spread.
constexpr double REF_AGREEMENT = 1e-15;
constexpr int REF_MAX_PANELS = 1 << 16;

double converged_length(const segtraj* seg, double& spread)
{
    double prev = reference_length(seg, 64);
    for (int panels = 128;; panels *= 2) {
        const double r = reference_length(seg, panels);
        spread = std::fabs(r - prev) / r;
        if (spread <= REF_AGREEMENT || panels >= REF_MAX_PANELS)
            return r;
        prev = r;
    }
}

// A computed document with the converged arc length of every segment (lines
// and arcs in closed form) and the largest relative change of the last
// doubling of panels over its segments, ref_spread.
struct bench_doc {
    editor_state ed;
    std::vector<double> ref;
    double ref_total = 0.0;
    double ref_spread = 0.0;

    explicit bench_doc(doc_kind kind)
    {
        open_editor(ed);
        if (kind == DOC_NORMAL)
            place_points(ed, 10000);
        else
            place_far_points(ed, 500);
        gens_trajlist(ed.traj);
        for (const segtraj* seg = ed.traj->head; seg != ed.traj->tail; seg = seg->next) {
            double r = seg->slen;
            if (seg->type >= 2) {
                double spread = 0.0;
                r = converged_length(seg, spread);
                ref_spread = std::max(ref_spread, spread);
            }
            ref.push_back(r);
            ref_total += r;
        }
    }
};

bench_doc& document(doc_kind kind)
{
    static bench_doc normal(DOC_NORMAL);
    static bench_doc far(DOC_FAR);
    return kind == DOC_NORMAL ? normal : far;
}

// The table the program had before: every polynomial segment of degree 2 or
// more by the midpoint rule at the parameter step 10 (trunc(len / 10 + 0.49)
// steps, at least one), lines and arcs in closed form. Into lens, one length
// per segment; returns the total.
double midpoint_table(trajlist* traj, std::vector<double>& lens)
{
    constexpr double step = 10.0;
    lens.clear();
    double total = 0.0;
    for (segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        double s;
        if (seg->type >= 2) {
            const int n = std::max(1, static_cast<int>(seg->len / step + 0.49));
            s = longtrajpol(seg->len, seg->coef.data(), seg->dim, seg->type, n);
        } else {
            s = long_segtraj(seg);
        }
        lens.push_back(s);
        total += s;
    }
    return total;
}

void report_errors(benchmark::State& state, const bench_doc& d, const std::vector<double>& lens, double total)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < lens.size(); ++i)
        if (d.ref[i] > 0.0)
            worst = std::max(worst, std::fabs(lens[i] - d.ref[i]) / d.ref[i]);
    state.counters["max_seg_err"] = worst;
    state.counters["total_err"] = std::fabs(total - d.ref_total) / d.ref_total;
    state.counters["ref_spread"] = d.ref_spread;
}

void BM_table(benchmark::State& state, doc_kind kind)
{
    bench_doc& d = document(kind);
    double total = 0.0;
    for (auto _ : state) {
        total = gens_trajlist(d.ed.traj);
        benchmark::DoNotOptimize(total);
    }
    std::vector<double> lens;
    std::size_t panels = 0;
    for (const segtraj* seg = d.ed.traj->head; seg != d.ed.traj->tail; seg = seg->next) {
        lens.push_back(seg->slen);
        panels += seg->arc.size();
    }
    report_errors(state, d, lens, total);
    state.counters["panels_per_seg"] = static_cast<double>(panels) / static_cast<double>(lens.size());
}

void BM_midpoint_table(benchmark::State& state, doc_kind kind)
{
    bench_doc& d = document(kind);
    std::vector<double> lens;
    lens.reserve(d.ref.size());
    double total = 0.0;
    for (auto _ : state) {
        total = midpoint_table(d.ed.traj, lens);
        benchmark::DoNotOptimize(total);
    }
    report_errors(state, d, lens, total);
}

// What the analysis window computes for a redraw before drawing: the table
// and 1200 curvature samples at equal arc-length steps.
void BM_analysis(benchmark::State& state, doc_kind kind)
{
    bench_doc& d = document(kind);
    std::vector<curv_sample> samples;
    for (auto _ : state) {
        gens_trajlist(d.ed.traj);
        curvs_trajlist(d.ed.traj, 1200, samples);
        benchmark::DoNotOptimize(samples.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_table, normal_10000, DOC_NORMAL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_midpoint_table, normal_10000, DOC_NORMAL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_table, far_500, DOC_FAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_midpoint_table, far_500, DOC_FAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_analysis, normal_10000, DOC_NORMAL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_analysis, far_500, DOC_FAR)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
