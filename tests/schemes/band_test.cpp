// The banded solve of the N-segment schemes against the dense reference,
// the smoothness it reaches at the joints, and its per-thread storage.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/free_memory.h"
#include "scheme_table.h"
#include "schemes/band_system.h"
#include "schemes/c3_system.h"

namespace {

bool is_interp(const scheme_entry& e)
{
    return e.kind == KIND_STD;
}

// The arguments of nseg_opt for an optimising scheme.
struct opt_args {
    int pattern;
    int crit;
    double weight;
};

opt_args opt_args_of(const scheme_entry& e, double weight)
{
    const int pattern = e.first == e.last && e.first == e.inner ? (e.first == 6 ? OPT_PAT_6 : OPT_PAT_5) : OPT_PAT_656;
    const int crit = e.kind == KIND_CURV  ? OPT_CURV
                     : e.kind == KIND_LEN ? OPT_LEN
                     : e.kind == KIND_MIX ? OPT_MIX
                                          : OPT_SMOOTH;
    const double w = (e.kind == KIND_CURV || e.kind == KIND_LEN) && !e.end_weight ? 1.0 : weight;
    return {pattern, crit, w};
}

// The same scheme through either solver: the N-segment schemes by their
// system builders, with their own weights.
int call_with(const scheme_entry& e, run_data& r, double weight, double Cliss, c3_solver solver)
{
    if (is_interp(e))
        return c3_interp_nseg({e.first, e.inner, e.last}, r.ptrs(), r.lens.data(), r.n, r.dim, solver);
    const opt_args a = opt_args_of(e, weight);
    return nseg_opt(a.pattern, a.crit, r.ptrs(), r.lens.data(), r.n, r.dim, a.weight, r.precs.data(), Cliss, solver);
}

struct weight_edge {
    double weight;  // C1N1 or Cmuc
    double Cliss;
};

// The weight edges of each kind of scheme.
std::vector<weight_edge> edges_of(const scheme_entry& e, bool steep_smoothing)
{
    if (e.end_weight)
        return {{1e-4, 0}, {1.0, 0}, {1e4, 0}};
    if (e.kind == KIND_MIX)
        return {{0.0, 0}, {0.5, 0}, {1.0, 0}};
    if (e.kind == KIND_SMOOTH) {
        if (steep_smoothing)
            return {{0.0, 0.9}, {0.5, 0.9}, {1.0, 0.99}, {0.5, 0.99}};
        return {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {1.0, 0.5}};
    }
    return {{0.5, 0}};
}

// The weight edges, and for the smoothing schemes the steep ones too.
std::vector<weight_edge> all_edges_of(const scheme_entry& e)
{
    std::vector<weight_edge> edges = edges_of(e, false);
    if (e.kind == KIND_SMOOTH) {
        const std::vector<weight_edge> steep = edges_of(e, true);
        edges.insert(edges.end(), steep.begin(), steep.end());
    }
    return edges;
}

// Largest distance in pixels between the curves of two runs, at the joints
// and at the thirds of every segment.
double curve_distance(const run_data& x, const run_data& y, const std::vector<int>& deg)
{
    double worst = 0.0;
    for (int k = 0; k < x.n; ++k)
        for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
            for (int c = 0; c < x.dim; ++c) {
                const double t = f * x.lens[k];
                worst = std::max(worst, std::fabs(seg_deriv(x, k, deg[k], 0, t, c) - seg_deriv(y, k, deg[k], 0, t, c)));
            }
    return worst;
}

// Difference of two solutions relative to the solution's size, both in the
// unknowns the band solve works with (a(k, r) L_k^r, pixels): the largest
// difference over the largest unknown of rows 1 and up.
double solution_rel_diff(const run_data& x, const run_data& y, const std::vector<int>& deg)
{
    double diff = 0.0;
    double size = 0.0;
    for (int k = 0; k <= x.n; ++k)
        for (int c = 0; c < x.dim; ++c) {
            diff = std::max(diff, std::fabs(x.a(k, 0, c) - y.a(k, 0, c)));
            if (k == x.n)
                continue;
            for (int r = 1; r <= deg[k]; ++r) {
                const double Lr = std::pow(x.lens[k], r);
                diff = std::max(diff, std::fabs(x.a(k, r, c) - y.a(k, r, c)) * Lr);
                size = std::max(size, std::fabs(y.a(k, r, c)) * Lr);
            }
        }
    return diff / size;
}

// Largest jump of the derivatives of order 0 to 3 at the interior joints,
// each times L^q with L the mean length of the two segments (the shorter
// one with by_shorter): pixels.
double joint_jump(const run_data& run, const std::vector<int>& deg, bool by_shorter = false)
{
    const double fact[4] = {1, 1, 2, 6};
    double worst = 0.0;
    for (int k = 0; k + 1 < run.n; ++k) {
        const double L = by_shorter ? std::min(run.lens[k], run.lens[k + 1]) : 0.5 * (run.lens[k] + run.lens[k + 1]);
        for (int q = 0; q <= 3; ++q)
            for (int c = 0; c < run.dim; ++c) {
                const double end = seg_deriv(run, k, deg[k], q, run.lens[k], c);
                const double start = seg_deriv(run, k + 1, deg[k + 1], q, 0.0, c);
                worst = std::max(worst, fact[q] * std::fabs(end - start) * std::pow(L, q));
            }
    }
    return worst;
}

bool is_nseg(const scheme_entry& e)
{
    return !e.fixed_n;
}

// The system of a scheme, assembled dense as the dense solver takes it (by
// variables, then the right sides), solved in long double by LU with partial
// pivoting and refined with long double residuals of the same double
// entries, and written back as the scheme writes its solution: the exact
// solution of the system the band solve is given, to far below a double's
// rounding.
void reference_solve(const scheme_entry& e, run_data& r, double weight, double Cliss)
{
    const std::string name = e.name;
    const bool interp = is_interp(e);
    const c3_degrees deg{e.first, e.inner, e.last};
    nseg_opt_params p{};
    std::size_t m = 4 * static_cast<std::size_t>(r.n);
    std::vector<double> v;
    if (!interp) {
        const opt_args args = opt_args_of(e, weight);
        p = nseg_opt_setup(args.pattern, args.crit, r.lens.data(), r.n, args.weight, Cliss);
        m = nseg_opt_order(p, r.n);
        for (int j = 0; j <= r.n && args.crit == OPT_SMOOTH; ++j)
            v.push_back(p.T * (r.precs[j] * r.precs[j]));
    }
    std::vector<double> work(m * (m + r.dim), 0.0);
    if (interp)
        c3_interp_assemble(deg, r.ptrs(), r.lens.data(), r.n, r.dim, work.data());
    else
        nseg_opt_assemble(p, r.ptrs(), r.lens.data(), r.n, r.dim, v.data(), work.data(), work.data() + m * m);
    const double* a = work.data();
    std::vector<long double> lu(a, a + m * m);
    std::vector<std::size_t> piv(m);
    for (std::size_t k = 0; k < m; ++k) {
        std::size_t l = k;
        for (std::size_t i = k + 1; i < m; ++i)
            if (std::fabs(lu[i + k * m]) > std::fabs(lu[l + k * m]))
                l = i;
        piv[k] = l;
        ASSERT_NE(lu[l + k * m], 0.0L) << name;
        for (std::size_t j = k; j < m; ++j)
            std::swap(lu[k + j * m], lu[l + j * m]);
        for (std::size_t i = k + 1; i < m; ++i)
            lu[i + k * m] /= lu[k + k * m];
        for (std::size_t j = k + 1; j < m; ++j)
            if (lu[k + j * m] != 0.0L)
                for (std::size_t i = k + 1; i < m; ++i)
                    lu[i + j * m] -= lu[i + k * m] * lu[k + j * m];
    }
    auto substitute = [&](std::vector<long double>& x) {
        for (std::size_t k = 0; k < m; ++k) {
            std::swap(x[k], x[piv[k]]);
            for (std::size_t i = k + 1; i < m; ++i)
                x[i] -= lu[i + k * m] * x[k];
        }
        for (std::size_t k = m; k-- > 0;) {
            x[k] /= lu[k + k * m];
            for (std::size_t i = 0; i < k; ++i)
                x[i] -= lu[i + k * m] * x[k];
        }
    };
    for (int b = 0; b < r.dim; ++b) {
        const double* rhs = work.data() + m * m + static_cast<std::size_t>(b) * m;
        std::vector<long double> x(rhs, rhs + m);
        substitute(x);
        for (int step = 0; step < 3; ++step) {
            std::vector<long double> res(rhs, rhs + m);
            for (std::size_t j = 0; j < m; ++j)
                for (std::size_t i = 0; i < m; ++i)
                    res[i] -= static_cast<long double>(a[i + j * m]) * x[j];
            substitute(res);
            for (std::size_t i = 0; i < m; ++i)
                x[i] += res[i];
        }
        const int c = r.dim - 1 - b;
        std::vector<double> sol(x.begin(), x.end());
        if (interp) {
            c3_interp_store(deg, r.ptrs(), r.n, r.dim, c, sol.data());
            continue;
        }
        for (int k = 0; k < r.n; ++k)
            for (int q = 1; q <= c3_degree(p.deg, r.n, k); ++q) {
                const int col = nseg_opt_col(p, r.n, k, q);
                if (col >= 0)
                    r.a(k, q, c) = sol[static_cast<std::size_t>(col)];
            }
        if (!v.empty()) {
            // Moved points: P_j + v_j (M_(j-1) - M_j), in long double.
            for (int j = 0; j <= r.n; ++j) {
                const long double prev = j > 0 ? x[static_cast<std::size_t>(nseg_opt_mult_col(p, r.n, j - 1, 0))]
                                               : 0.0L;
                const long double cur = j < r.n ? x[static_cast<std::size_t>(nseg_opt_mult_col(p, r.n, j, 0))] : 0.0L;
                r.a(j, 0, c) = static_cast<double>(r.a(j, 0, c) + v[static_cast<std::size_t>(j)] * (prev - cur));
            }
        }
    }
}

// A run through points at the given chord lengths in random directions,
// with end terms of the size of the end segments and precision radii up to
// max_prec.
run_data run_with_lengths(std::mt19937& gen, const std::vector<double>& lens, double max_prec)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = static_cast<int>(lens.size());
    run_data run(n, 2);
    run.a(0, 0, 0) = 400.0 + 100.0 * u(gen);
    run.a(0, 0, 1) = 300.0 + 100.0 * u(gen);
    double heading = 3.2 * u(gen);
    for (int k = 0; k < n; ++k) {
        heading += 1.2 * u(gen);
        run.a(k + 1, 0, 0) = run.a(k, 0, 0) + lens[k] * std::cos(heading);
        run.a(k + 1, 0, 1) = run.a(k, 0, 1) + lens[k] * std::sin(heading);
        run.lens[k] = std::hypot(run.a(k + 1, 0, 0) - run.a(k, 0, 0), run.a(k + 1, 0, 1) - run.a(k, 0, 1));
    }
    for (int end : {0, n}) {
        const double L = run.lens[end == 0 ? 0 : n - 1];
        const double angle = 3.2 * u(gen);
        run.a(end, 1, 0) = std::cos(angle);
        run.a(end, 1, 1) = std::sin(angle);
        for (int c = 0; c < 2; ++c) {
            run.a(end, 2, c) = u(gen) / L;
            run.a(end, 3, c) = u(gen) / (L * L);
        }
    }
    std::uniform_real_distribution<double> pr(0.0, max_prec);
    for (double& p : run.precs)
        p = pr(gen);
    return run;
}

// Largest extent of the drawing: of the curve at the samples curve_distance
// looks at, the points among them.
double drawing_size(const run_data& run, const std::vector<int>& deg)
{
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int k = 0; k < run.n; ++k)
        for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
            for (int c = 0; c < 2; ++c) {
                const double x = seg_deriv(run, k, deg[k], 0, f * run.lens[k], c);
                lo[c] = std::min(lo[c], x);
                hi[c] = std::max(hi[c], x);
            }
    return std::max(hi[0] - lo[0], hi[1] - lo[1]);
}

// What the band solve of one document reaches against the reference.
struct accuracy {
    double curve = 0.0;     // curve distance over the drawing's size
    double jump = 0.0;      // joint jumps of the band solve, pixels
    double ref_jump = 0.0;  // joint jumps of the reference, pixels
};

accuracy band_accuracy(const scheme_entry& e, const run_data& doc, double weight, double Cliss, bool by_shorter = false)
{
    run_data band(doc), ref(doc);
    accuracy a;
    EXPECT_EQ(call_with(e, band, weight, Cliss, C3_SOLVE_BAND), 0) << e.name;
    reference_solve(e, ref, weight, Cliss);
    const std::vector<int> deg = degrees_of(e, doc.n);
    a.curve = curve_distance(band, ref, deg) / drawing_size(ref, deg);
    a.jump = joint_jump(band, deg, by_shorter);
    a.ref_jump = joint_jump(ref, deg, by_shorter);
    return a;
}

}  // namespace

// Every N-segment scheme at every weight edge gives the dense solve's curves
// to 1e-7 pixel and its solution to 1e-10 relative, on short and on longer
// runs at two scales.
TEST(BandSolve, MatchesTheDenseSolve)
{
    std::mt19937 gen(4242);
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        for (int n : {e.least, e.least + 1, 12, 40}) {
            for (double spacing : {1.0, 60.0}) {
                for (const weight_edge& w : edges_of(e, false)) {
                    const run_data before = random_run(gen, n, 2, spacing);
                    run_data band(before), dense(before);
                    ASSERT_EQ(call_with(e, dense, w.weight, w.Cliss, C3_SOLVE_DENSE), 0) << e.name;
                    ASSERT_EQ(call_with(e, band, w.weight, w.Cliss, C3_SOLVE_BAND), 0) << e.name;
                    const double tol = 1e-7 * (spacing < 10 ? 0.1 : 1.0);
                    const std::string what = std::string(e.name) + " n " + std::to_string(n) + " spacing " +
                                             std::to_string(spacing) + " weight " + std::to_string(w.weight) +
                                             " Cliss " + std::to_string(w.Cliss);
                    EXPECT_LT(curve_distance(band, dense, degrees_of(e, n)), tol) << what;
                    EXPECT_LT(solution_rel_diff(band, dense, degrees_of(e, n)), 1e-10) << what;
                }
            }
        }
    }
}

// Runs of several shapes solved in turn, as the runs of one trajectory are at
// each recomputation: a shape met again takes the band widths measured for it
// and still gives the dense solve's curves.
TEST(BandSolve, ShapesInTurnKeepTheirWidths)
{
    std::mt19937 gen(2718);
    struct turn {
        const char* name;
        int n;
    };
    const turn turns[] = {{"calc_n6445", 12}, {"nseg_6minLC", 12}, {"calc_n6445", 13}, {"nseg_656minLC_liss", 9}};
    int widths[4][2] = {};
    const band_work& w = thread_band_work();
    for (int pass = 0; pass < 2; ++pass) {
        for (int t = 0; t < 4; ++t) {
            const scheme_entry& e = scheme_named(turns[t].name);
            const run_data before = random_run(gen, turns[t].n, 2, 60.0);
            run_data band(before), dense(before);
            ASSERT_EQ(call_with(e, dense, 0.5, 0.5, C3_SOLVE_DENSE), 0) << e.name;
            ASSERT_EQ(call_with(e, band, 0.5, 0.5, C3_SOLVE_BAND), 0) << e.name;
            EXPECT_LT(curve_distance(band, dense, degrees_of(e, turns[t].n)), 1e-7) << e.name << " pass " << pass;
            if (pass == 0) {
                widths[t][0] = w.ml;
                widths[t][1] = w.mu;
            } else {
                EXPECT_EQ(w.ml, widths[t][0]) << e.name;
                EXPECT_EQ(w.mu, widths[t][1]) << e.name;
            }
        }
    }
    EXPECT_NE(widths[0][0] + widths[0][1], widths[1][0] + widths[1][1]);
}

// The curves are C3 to 1e-7 pixel at every interior joint, at every weight
// edge including the steep smoothing weights, on runs of 10, 100 and 1000
// points about 60 pixels apart.
TEST(BandSolve, JointsAreSmoothAtEveryWeightEdge)
{
    std::mt19937 gen(1618);
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        for (int points : {10, 100, 1000}) {
            std::vector<weight_edge> edges = edges_of(e, false);
            if (e.kind == KIND_SMOOTH) {
                const std::vector<weight_edge> steep = edges_of(e, true);
                edges.insert(edges.end(), steep.begin(), steep.end());
            }
            for (const weight_edge& w : edges) {
                run_data run = random_run(gen, points - 1, 2, 60.0);
                ASSERT_EQ(e.call(run, w.weight, w.Cliss), 0) << e.name;
                EXPECT_LT(joint_jump(run, degrees_of(e, points - 1)), 1e-7)
                    << e.name << " points " << points << " weight " << w.weight << " Cliss " << w.Cliss;
            }
        }
    }
}

// The storage is reused from one solve to the next: a run no longer than
// the last one takes no new storage. A very long one keeps its storage
// while the memory free allows, else gives it back, and a recomputation of
// a far shorter trajectory gives it back. Two threads solving different
// runs at the same time get what each gets alone.
TEST(BandSolve, StorageIsReusedAndPerThread)
{
    std::mt19937 gen(99);
    const run_data longer = random_run(gen, 60, 2, 60.0);
    const run_data shorter = random_run(gen, 45, 2, 60.0);
    run_data r1(longer);
    ASSERT_EQ(nseg_6minLC(r1.ptrs(), r1.lens.data(), r1.n, 2, 0.5), 0);
    const band_work& w = thread_band_work();
    const double* band = w.band.data();
    const double* rhs = w.rhs.data();
    run_data r2(shorter);
    ASSERT_EQ(nseg_6minLC(r2.ptrs(), r2.lens.data(), r2.n, 2, 0.5), 0);
    EXPECT_EQ(w.band.data(), band);
    EXPECT_EQ(w.rhs.data(), rhs);

    // A run whose storage passes what is always kept: kept as long as the
    // memory free is at least as large, a shorter run then taking no new
    // storage; given back when the memory free is less, or when the
    // recomputation of a far shorter trajectory starts.
    band_work& kept = thread_band_work();
    run_data huge = random_run(gen, 30000, 2, 60.0);
    ASSERT_EQ(nseg_6minLC(huge.ptrs(), huge.lens.data(), huge.n, 2, 0.5), 0);
    EXPECT_LT(joint_jump(huge, degrees_of(scheme_named("nseg_6minLC"), huge.n)), 1e-7);
    const std::size_t held = band_bytes(w);
    const std::size_t free = free_memory_bytes();
    if (free > 2 * held && held > 0) {
        EXPECT_GT(held, BAND_KEEP_BYTES);
        const double* huge_band = w.band.data();
        ASSERT_EQ(nseg_6minLC(r2.ptrs(), r2.lens.data(), r2.n, 2, 0.5), 0);
        EXPECT_EQ(w.band.data(), huge_band);
        EXPECT_EQ(band_bytes(w), held);
    } else {
        EXPECT_EQ(held, 0u) << "kept beyond the memory free";
    }
    for (std::size_t count : {std::size_t{30000}, std::size_t{100}}) {
        if (!(free > 2 * held && held > 0))
            break;  // not kept on this machine: shown above
        run_data again(huge);
        ASSERT_EQ(nseg_6minLC(again.ptrs(), again.lens.data(), again.n, 2, 0.5), 0);
        EXPECT_TRUE(same_blocks(again, huge));
        const std::size_t before = band_bytes(w);
        band_keep_within(kept, SIZE_MAX);
        EXPECT_EQ(band_bytes(w), before);
        band_trim_to(kept, count);
        EXPECT_EQ(band_bytes(w) == before, count == 30000) << count << " nodes";
    }
    run_data again(huge);
    ASSERT_EQ(nseg_6minLC(again.ptrs(), again.lens.data(), again.n, 2, 0.5), 0);
    band_keep_within(kept, band_bytes(w) - 1);
    EXPECT_EQ(band_bytes(w), 0u);
    ASSERT_EQ(nseg_6minLC(r2.ptrs(), r2.lens.data(), r2.n, 2, 0.5), 0);
    EXPECT_GT(band_bytes(w), 0u);
    EXPECT_LT(band_bytes(w), BAND_KEEP_BYTES);

    run_data alone_a(longer), alone_b(shorter);
    ASSERT_EQ(nseg_6minLC_liss(alone_a.ptrs(), alone_a.lens.data(), alone_a.n, 2, alone_a.precs.data(), 0.7, 0.5), 0);
    ASSERT_EQ(calc_n6445(alone_b.ptrs(), alone_b.lens.data(), alone_b.n, 2), 0);
    for (int round = 0; round < 3; ++round) {
        run_data a(longer), b(shorter);
        int ra = -1, rb = -1;
        std::thread ta([&] {
            for (int i = 0; i < 20 && ra <= 0; ++i) {
                run_data t(longer);
                ra = nseg_6minLC_liss(t.ptrs(), t.lens.data(), t.n, 2, t.precs.data(), 0.7, 0.5);
                if (i == 19 || ra != 0)
                    a.store = t.store;
            }
        });
        std::thread tb([&] {
            for (int i = 0; i < 20 && rb <= 0; ++i) {
                run_data t(shorter);
                rb = calc_n6445(t.ptrs(), t.lens.data(), t.n, 2);
                if (i == 19 || rb != 0)
                    b.store = t.store;
            }
        });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, 0);
        EXPECT_EQ(rb, 0);
        EXPECT_TRUE(same_blocks(a, alone_a));
        EXPECT_TRUE(same_blocks(b, alone_b));
    }
}

// Documents of the shapes where the scaled band solve lost accuracy: a
// sub-pixel segment beside a segment of about 500 pixels, under every
// N-segment scheme at its weight edges; the smoothing schemes at Cliss 0 with
// non-zero radii. The curve agrees with the exact solve of the same system
// within 1e-9 of the drawing's size, and the joints are C3 within 1e-7 pixel
// on the scale of the shorter segment (on the scale of the mean length, the
// rounding of the exact solution to doubles alone passes 1e-6 pixel).
TEST(BandSolve, ShortBesideLongMatchesTheExactSolve)
{
    std::mt19937 gen(2026);
    const std::vector<std::vector<double>> shapes = {
        {60, 500, 0.5, 500, 60}, {500, 0.3, 520, 480}, {0.8, 500, 60, 60, 60, 60}, {60, 60, 700, 1, 60, 60, 60, 0.6}};
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        const std::vector<weight_edge> edges = all_edges_of(e);
        for (const std::vector<double>& lens : shapes) {
            if (static_cast<int>(lens.size()) < e.least)
                continue;
            for (const weight_edge& w : edges) {
                const run_data doc = run_with_lengths(gen, lens, 10.0);
                const accuracy a = band_accuracy(e, doc, w.weight, w.Cliss, true);
                const std::string what = std::string(e.name) + " n " + std::to_string(doc.n) + " weight " +
                                         std::to_string(w.weight) + " Cliss " + std::to_string(w.Cliss);
                EXPECT_LT(a.curve, 1e-9) << what;
                EXPECT_LT(a.jump, 1e-7) << what << " reference " << a.ref_jump;
            }
        }
    }
}

namespace {

// A run of 4 to 4 + extra segments of about 5 or 500 pixels in random
// order, radii up to 10 pixels.
run_data steep_run(std::mt19937& gen, int extra)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = 4 + static_cast<int>(u(gen) * extra);
    std::vector<double> lens(static_cast<std::size_t>(n));
    for (double& L : lens)
        L = (u(gen) < 0.5 ? 5.0 : 500.0) * (0.8 + 0.4 * u(gen));
    return run_with_lengths(gen, lens, 10.0);
}

}  // namespace

// Random C3-smoothing documents with Cliss near 1 and segments of 5 and 500
// pixels in random order: every one within the same bounds.
TEST(BandSolve, SteepSmoothingWithLengthRatiosOf100MatchesTheExactSolve)
{
    std::mt19937 gen(583);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const char* names[] = {"nseg_6minLC_liss", "nseg_5minLC_liss", "nseg_656minLC_liss"};
    for (int doc_index = 0; doc_index < 300; ++doc_index) {
        const scheme_entry& e = scheme_named(names[doc_index % 3]);
        const run_data doc = steep_run(gen, 9);
        const double Cliss = 0.95 + 0.05 * u(gen);
        const double Cmuc = u(gen);
        const accuracy a = band_accuracy(e, doc, Cmuc, Cliss);
        EXPECT_LT(a.curve, 1e-9) << e.name << " document " << doc_index;
        EXPECT_LT(a.jump, 1e-7) << e.name << " document " << doc_index << " reference " << a.ref_jump;
    }
}

// A solve after one that took a correction factorises in full at once
// instead of keeping U alone: the same documents solved twice in a row give
// the same bits both times, whichever way each was factorised, and both
// ways are taken.
TEST(BandSolve, SolveAfterACorrectionGivesTheSameBits)
{
    std::mt19937 gen(4051);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    band_work& w = thread_band_work();
    int after_correction = 0;
    int after_none = 0;
    for (int doc_index = 0; doc_index < 60; ++doc_index) {
        const scheme_entry& e = scheme_named(doc_index % 2 == 0 ? "nseg_6minLC_liss" : "nseg_656minLC");
        const run_data doc = steep_run(gen, 30);
        const double Cliss = 0.95 + 0.05 * u(gen);
        const double Cmuc = u(gen);
        run_data first(doc);
        w.corrected = false;
        ASSERT_EQ(call_with(e, first, Cmuc, Cliss, C3_SOLVE_BAND), 0);
        const bool corrected = w.corrected;
        (corrected ? after_correction : after_none) += 1;
        run_data again(doc);
        ASSERT_EQ(call_with(e, again, Cmuc, Cliss, C3_SOLVE_BAND), 0);
        for (int k = 0; k < doc.n; ++k)
            EXPECT_EQ(first.store[static_cast<std::size_t>(k)], again.store[static_cast<std::size_t>(k)])
                << e.name << " document " << doc_index << " segment " << k << (corrected ? " after a correction" : "");
    }
    EXPECT_GT(after_correction, 0);
    EXPECT_GT(after_none, 0);
}

// Segments of a thousandth of a pixel to one pixel among segments of 30 to
// 600 pixels, under the degree-5 length schemes, where refinement with the
// length-scaled factors does not always converge: the unscaled second
// attempt is taken there, and the curve still agrees with the exact solve.
// An ordinary run of the same schemes needs no second attempt.
TEST(BandSolve, TinySegmentsTakeTheUnscaledAttempt)
{
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const band_work& w = thread_band_work();
    for (const char* name : {"nseg_5minL", "nseg_5minLC"}) {
        const scheme_entry& e = scheme_named(name);
        int unscaled = 0;
        for (int doc_index = 0; doc_index < 60; ++doc_index) {
            const int n = 4 + static_cast<int>(u(gen) * 36);
            std::vector<double> lens(static_cast<std::size_t>(n));
            for (double& L : lens) {
                const double t = u(gen);
                L = t < 0.2   ? std::pow(10.0, -3 + 3 * u(gen))
                    : t < 0.6 ? 500 * (0.8 + 0.4 * u(gen))
                              : 60 * (0.5 + u(gen));
            }
            const run_data doc = run_with_lengths(gen, lens, u(gen) < 0.5 ? 50.0 : 2.0);
            const double Cliss = u(gen);
            const double weight = u(gen);
            const accuracy a = band_accuracy(e, doc, weight, Cliss);
            unscaled += w.unscaled ? 1 : 0;
            EXPECT_LT(a.curve, 1e-9) << name << " document " << doc_index << (w.unscaled ? " unscaled" : "");

            run_data ordinary = random_run(gen, n, 2, 60.0);
            ASSERT_EQ(call_with(e, ordinary, weight, Cliss, C3_SOLVE_BAND), 0);
            EXPECT_FALSE(w.unscaled) << name << " ordinary run " << doc_index;
        }
        EXPECT_GT(unscaled, 0) << name;
    }
}

namespace {

// One drag of point j of a run: every step moves it by up to 3 pixels (its
// two chord lengths with it), or, for the start (j -1), turns the start
// tangent a little.
void drag_step(std::mt19937& gen, run_data& run, int j)
{
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    if (j < 0) {
        const double angle = std::atan2(run.a(0, 1, 1), run.a(0, 1, 0)) + 0.01 * u(gen);
        run.a(0, 1, 0) = std::cos(angle);
        run.a(0, 1, 1) = std::sin(angle);
        return;
    }
    for (int c = 0; c < run.dim; ++c)
        run.a(j, 0, c) += u(gen);
    for (int k : {j - 1, j})
        if (k >= 0 && k < run.n)
            run.lens[static_cast<std::size_t>(k)] = std::hypot(run.a(k + 1, 0, 0) - run.a(k, 0, 0),
                                                               run.a(k + 1, 0, 1) - run.a(k, 0, 1));
}

// What the drags of drag_sequence gave against full solves of the same
// states.
struct drag_outcome {
    // Largest distance to the full solve, pixels; where it is 1e-9 or more,
    // the distance to the exact solve less the full solve's.
    double curve = 0.0;
    double jump = 0.0;  // largest joint jump of the drag's curves, pixels
    int steps = 0;      // steps solved through the kept factors
    int fallbacks = 0;
};

// Drags of the points given (a few steps each) under a scheme, each state
// then computed again in full outside a drag.
drag_outcome drag_sequence(std::mt19937& gen, const scheme_entry& e, const run_data& doc, const weight_edge& w,
                           const std::vector<int>& points, int steps_per_drag)
{
    std::vector<run_data> states;
    std::vector<run_data> dragged;
    band_work& bw = thread_band_work();
    run_data run(doc);
    band_set_drag(true);
    bw.twist.steps = 0;
    bw.twist.fallbacks = 0;
    run_data first(run);
    EXPECT_EQ(call_with(e, first, w.weight, w.Cliss, C3_SOLVE_BAND), 0) << e.name;
    for (int j : points)
        for (int s = 0; s < steps_per_drag; ++s) {
            drag_step(gen, run, j);
            states.push_back(run);
            dragged.push_back(run);
            EXPECT_EQ(call_with(e, dragged.back(), w.weight, w.Cliss, C3_SOLVE_BAND), 0) << e.name;
        }
    drag_outcome out;
    out.steps = bw.twist.steps - bw.twist.fallbacks;
    out.fallbacks = bw.twist.fallbacks;
    band_set_drag(false);
    const std::vector<int> deg = degrees_of(e, doc.n);
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(call_with(e, states[i], w.weight, w.Cliss, C3_SOLVE_BAND), 0) << e.name;
        // Past 1e-9 pixel, the step's distance from the exact solve of the
        // same system less the full solve's (an end weight of 1e4 leaves the
        // full solve up to 2e-9 pixel off).
        double gap = curve_distance(dragged[i], states[i], deg);
        if (gap >= 1e-9) {
            run_data exact(states[i]);
            reference_solve(e, exact, w.weight, w.Cliss);
            gap = curve_distance(dragged[i], exact, deg) - curve_distance(states[i], exact, deg);
        }
        out.curve = std::max(out.curve, gap);
        out.jump = std::max(out.jump, joint_jump(dragged[i], deg, true));
    }
    return out;
}

// A scheme at one of its weights.
struct drag_case {
    const char* scheme;
    weight_edge w;
};

bool solved_incrementally(const scheme_entry& e)
{
    return e.kind == KIND_STD || e.kind == KIND_CURV || e.kind == KIND_LEN;
}

}  // namespace

// Random drags of inner points, of the end points and of the start tangent,
// under every N-segment scheme at its weight edges, on runs of ordinary
// lengths and on one with a 5-pixel segment beside a 583-pixel one: every
// step's curve is the full solve's to 1e-9 pixel (or, past that, no more
// than 1e-9 pixel farther from the exact solve than the full solve), its joints C3 to 1e-7
// pixel. The schemes whose rows a move changes locally take their steps
// through the kept factors; the mixed and smoothing ones, whose every
// segment a move rescales, are solved in full and agree exactly.
TEST(BandDrag, StepsMatchTheFullSolve)
{
    std::mt19937 gen(27);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const scheme_entry& e : all_schemes()) {
        if (!is_nseg(e))
            continue;
        const std::vector<weight_edge> edges = all_edges_of(e);
        for (const weight_edge& w : edges)
            for (int shape = 0; shape < 2; ++shape) {
                std::vector<double> lens(60);
                for (double& L : lens)
                    L = 20.0 + 180.0 * u(gen);
                if (shape == 1) {
                    lens[30] = 5.0;
                    lens[31] = 583.0;
                }
                const run_data doc = run_with_lengths(gen, lens, 10.0);
                const drag_outcome d = drag_sequence(gen, e, doc, w, {30, 31, 7, 0, 60, -1, 52}, 6);
                const std::string what = std::string(e.name) + " weight " + std::to_string(w.weight) + " Cliss " +
                                         std::to_string(w.Cliss) + " shape " + std::to_string(shape);
                EXPECT_LT(d.jump, 1e-7) << what;
                if (solved_incrementally(e)) {
                    EXPECT_LT(d.curve, 1e-9) << what;
                    EXPECT_GE(d.steps, 7 * 4) << what;
                } else {
                    EXPECT_EQ(d.curve, 0.0) << what;
                    EXPECT_EQ(d.steps, 0) << what;
                }
                EXPECT_EQ(d.fallbacks, 0) << what;
            }
    }
}

// The same drags with the residuals' products formed by splitting instead
// of the processor's fused multiply-add: every step is the same bit for
// bit, corrections included (each product's error is exact either way).
TEST(BandDrag, SplitProductsGiveTheSameSteps)
{
    band_work& bw = thread_band_work();
    const drag_case cases[] = {
        {"nseg_656minL", {1e4, 0}}, {"nseg_656minC", {1e-4, 0}}, {"nseg_6minC", {0.5, 0}}, {"calc_n6445", {0.5, 0}}};
    for (const drag_case& c : cases) {
        const scheme_entry& e = scheme_named(c.scheme);
        std::mt19937 gen(31);
        std::vector<double> lens(60, 80.0);
        lens[30] = 5.0;
        lens[31] = 583.0;
        const run_data doc = run_with_lengths(gen, lens, 10.0);
        std::vector<std::vector<run_data>> dragged(2);
        int corrections = 0;
        for (int pass = 0; pass < 2; ++pass) {
            twist_set_products(pass == 0 ? TWIST_PRODUCTS_AUTO : TWIST_PRODUCTS_SPLIT);
            std::mt19937 moves(7);
            run_data run(doc);
            band_set_drag(true);
            bw.twist.corrections = 0;
            for (int j : {30, 31, 0, 60, -1})
                for (int s = 0; s < 4; ++s) {
                    drag_step(moves, run, j);
                    dragged[static_cast<std::size_t>(pass)].push_back(run);
                    ASSERT_EQ(call_with(e, dragged[static_cast<std::size_t>(pass)].back(), c.w.weight, c.w.Cliss, C3_SOLVE_BAND), 0);
                }
            corrections += bw.twist.corrections;
            band_set_drag(false);
        }
        twist_set_products(TWIST_PRODUCTS_AUTO);
        EXPECT_GT(corrections, 0) << c.scheme;
        for (std::size_t i = 0; i < dragged[0].size(); ++i)
            EXPECT_TRUE(same_blocks(dragged[0][i], dragged[1][i])) << c.scheme << " step " << i;
    }
}

// Drags of two points in the middle of a run of 200 segments: the change a
// step makes decays away from the point, so each step sums again the rows
// near it only, and its curve is still the full solve's. Each point's first
// step is solved in full.
TEST(BandDrag, StepsInTheMiddleOfALongRunStayNearThePoint)
{
    std::mt19937 gen(300);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const band_work& bw = thread_band_work();
    const drag_case cases[] = {{"nseg_6minC", {0.5, 0}},
                               {"nseg_5minL", {0.5, 0}},
                               {"nseg_656minL", {1e4, 0}},
                               {"calc_n6445", {0.5, 0}}};
    for (const drag_case& c : cases) {
        const scheme_entry& e = scheme_named(c.scheme);
        std::vector<double> lens(200);
        for (double& L : lens)
            L = 20.0 + 180.0 * u(gen);
        const run_data doc = run_with_lengths(gen, lens, 10.0);
        const drag_outcome d = drag_sequence(gen, e, doc, c.w, {100, 101}, 4);
        EXPECT_LT(d.curve, 1e-9) << c.scheme;
        EXPECT_EQ(d.steps, 6) << c.scheme;
        EXPECT_EQ(d.fallbacks, 0) << c.scheme;
        EXPECT_GT(bw.twist.summed, 0) << c.scheme;
        // fewer rows than the band holds: a change that reached every row
        // would sum the window and then the whole band
        EXPECT_LT(bw.twist.summed, bw.order) << c.scheme;
    }
}

// A point of a run of 60-pixel segments dragged onto its neighbour, to
// 1e-5 pixel, under the degree-5 length scheme: every step after the first
// goes through the kept factors, and the curve stays the full solve's.
TEST(BandDrag, PointOntoItsNeighbourKeepsTheFactors)
{
    std::mt19937 gen(5);
    const scheme_entry& e = scheme_named("nseg_5minL");
    const weight_edge w{1.0, 0.0};
    band_work& bw = thread_band_work();
    run_data run = run_with_lengths(gen, std::vector<double>(40, 60.0), 2.0);
    const std::vector<int> deg = degrees_of(e, run.n);
    const int j = 20;
    const double to[2] = {run.a(j + 1, 0, 0) - run.a(j, 0, 0), run.a(j + 1, 0, 1) - run.a(j, 0, 1)};
    band_set_drag(true);
    bw.twist.steps = 0;
    bw.twist.fallbacks = 0;
    std::vector<run_data> states;
    std::vector<run_data> dragged;
    for (double left : {1.0, 0.99, 0.98, 0.5, 0.1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-5 * 0.9}) {
        for (int c = 0; c < 2; ++c)
            run.a(j, 0, c) = run.a(j + 1, 0, c) - left * to[c];
        for (int k : {j - 1, j})
            run.lens[static_cast<std::size_t>(k)] = std::hypot(run.a(k + 1, 0, 0) - run.a(k, 0, 0),
                                                               run.a(k + 1, 0, 1) - run.a(k, 0, 1));
        states.push_back(run);
        dragged.push_back(run);
        ASSERT_EQ(call_with(e, dragged.back(), w.weight, w.Cliss, C3_SOLVE_BAND), 0);
    }
    EXPECT_EQ(bw.twist.steps, static_cast<int>(states.size()) - 2);
    EXPECT_EQ(bw.twist.fallbacks, 0);
    band_set_drag(false);
    for (std::size_t i = 0; i < states.size(); ++i) {
        ASSERT_EQ(call_with(e, states[i], w.weight, w.Cliss, C3_SOLVE_BAND), 0);
        EXPECT_LT(curve_distance(dragged[i], states[i], deg), 1e-9) << i;
    }
}
// Documents of segments down to a thousandth of a pixel among segments of
// 30 to 600 pixels whose full solve takes the unscaled attempt (the length
// scaling's pivots are unstable there), reached by a drag of one point from
// 30 pixels away: the kept factors, prepared where the scaled solve served,
// no longer reach the full solve's accuracy at the document itself, and the
// step falls back to the full solve, whose result it then is bit for bit.
TEST(BandDrag, UnstablePivotsFallBackToTheFullSolve)
{
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    band_work& bw = thread_band_work();
    const scheme_entry& e = scheme_named("nseg_5minL");
    const weight_edge w{1.0, 0.0};
    int fallbacks = 0;
    auto moved = [](const run_data& from, int j, double dx, double dy) {
        run_data r(from);
        r.a(j, 0, 0) += dx;
        r.a(j, 0, 1) += dy;
        for (int k : {j - 1, j})
            r.lens[static_cast<std::size_t>(k)] = std::hypot(r.a(k + 1, 0, 0) - r.a(k, 0, 0),
                                                             r.a(k + 1, 0, 1) - r.a(k, 0, 1));
        return r;
    };
    for (int doc_index = 0; doc_index < 60; ++doc_index) {
        const int n = 4 + static_cast<int>(u(gen) * 36);
        std::vector<double> lens(static_cast<std::size_t>(n));
        for (double& L : lens) {
            const double t = u(gen);
            L = t < 0.2 ? std::pow(10.0, -3 + 3 * u(gen)) : t < 0.6 ? 500 * (0.8 + 0.4 * u(gen)) : 60 * (0.5 + u(gen));
        }
        const run_data doc = run_with_lengths(gen, lens, 2.0);
        run_data full(doc);
        ASSERT_EQ(call_with(e, full, w.weight, w.Cliss, C3_SOLVE_BAND), 0);
        if (!bw.unscaled)
            continue;
        for (int j = 1; j < n; ++j) {
            const std::vector<run_data> states = {moved(doc, j, 30.0, 0.0), moved(doc, j, 30.0, 1e-9), doc};
            std::vector<run_data> fulls = states;
            for (run_data& f : fulls)
                ASSERT_EQ(call_with(e, f, w.weight, w.Cliss, C3_SOLVE_BAND), 0);
            band_set_drag(true);
            bw.twist.fallbacks = 0;
            for (std::size_t i = 0; i < states.size(); ++i) {
                const int before = bw.twist.fallbacks;
                run_data step(states[i]);
                ASSERT_EQ(call_with(e, step, w.weight, w.Cliss, C3_SOLVE_BAND), 0);
                if (bw.twist.fallbacks > before) {
                    EXPECT_TRUE(same_blocks(step, fulls[i])) << "document " << doc_index << " point " << j;
                }
            }
            fallbacks += bw.twist.fallbacks;
            band_set_drag(false);
        }
    }
    EXPECT_GT(fallbacks, 0);
}
