#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>

#include "linalg/linalg.h"
#include "schemes/band_system.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"
#include "schemes/tol_system.h"

// Unknowns of the one-coordinate system, in band order: the multipliers of
// the imposed start orders, then segment after segment the displacement D_k
// of its start point (when the point may move), its coefficients
// a(k, 1) .. a(k, d_k) and the multipliers of its end conditions (orders
// 0 .. Q-1 towards the next segment, order 0 and the imposed end orders for
// the last one), and last the displacement of the end point. Equation i is
// the stationarity row of unknown i, or the condition of multiplier i, so
// that the matrix is symmetric:
// - condition (k, 0): sum over r >= 1 of L_k^r a(k, r) + D_k - D_(k+1) = P_(k+1) - P_k;
// - condition (k, q), q >= 1: sum over r >= q of C(r, q) L_k^(r-q) a(k, r) - a(k+1, q) = 0, or E_q at the end;
// - start condition q: a(0, q) = S_q;
// - stationarity of a(k, i): sum over j of B_k(i, j) a(k, j) + multiplier terms = 0;
// - stationarity of D_j: mu_j D_j + M_j - M_(j-1) (+ n_j nu_j in the polish) = mu_j target_j.
// In the polish the coordinates are interleaved (unknown i of coordinate c
// at cmap[i] + c) and the multiplier nu_j of the circle of an active point
// follows its displacement.

namespace {

using int_vector = std::vector<int, work_allocator<int>>;

constexpr int ADMM_MAX_ITERATIONS = 1000;
constexpr int POLISH_MAX_ITERATIONS = 40;
constexpr double ADMM_RELAXATION = 1.6;
// The polish is tried once the points on their circles have been the same
// for ADMM_STABLE iterations and the split residual is below
// ADMM_POLISH_GAP times the largest radius: a polish from further away
// changes its active set, and every change costs a factorisation.
constexpr int ADMM_STABLE = 10;
constexpr double ADMM_POLISH_GAP = 1e-2;
constexpr int TOL_MAX_DIM = 8;

// A banded system solved with symmetric scaling: the factorised matrix is
// diag(scale) A diag(scale).
struct tol_band {
    int n = 0;
    int ml = 0;
    int mu = 0;
    int lda = 0;
    work_vector ab;
    int_vector piv;
    work_vector scale;
};

// The result of a recent run, from which the next run of the same shape
// starts (during a drag the same runs are computed again and again with one
// point moved a little): its points, displacements, scaled duals and weight.
struct tol_memo {
    int family = -1;
    c3_degrees deg{0, 0, 0};
    int start_orders = 0;
    int end_orders = 0;
    int n = 0;
    int dim = 0;
    double rho = 0.0;
    work_vector P, z, u;
};

constexpr std::size_t TOL_MEMOS = 8;

struct tol_work {
    bool warm = false;
    std::array<tol_memo, TOL_MEMOS> memo;
    std::size_t next_memo = 0;
    int n = 0;
    int dim = 0;
    int Q = 0;
    int order1 = 0;  // unknowns of one coordinate
    int_vector deg, acol, ccol, dcol;
    work_vector scale1;
    work_vector P;    // the points as received, (n+1) * dim
    work_vector rad;  // radius of every point, 0 when it may not move
    work_vector x, z, u, zold, mu, target;
    int_vector proj;  // ADMM: whether the last projection moved the point
    work_vector rhs;
    // Polish.
    int_vector cmap, nu, active;
    work_vector Dbar, lam, D, pmu;
    work_vector zmu;       // zero weights: the criterion and conditions alone
    work_vector fres, fb;  // residual of the optimality conditions
    work_vector csol;      // the coupled solution
    tol_band sep, cpl;
};

tol_work& thread_tol_work()
{
    thread_local tol_work w;
    return w;
}

bool same_shape(const tol_memo& m, const tol_problem& p, int n, int dim)
{
    return m.family == p.family && m.deg.first == p.deg.first && m.deg.inner == p.deg.inner &&
           m.deg.last == p.deg.last && m.start_orders == p.start_orders && m.end_orders == p.end_orders && m.n == n &&
           m.dim == dim;
}

// The kept result of the same shape whose points are nearest to w.P, or
// null.
tol_memo* nearest_memo(tol_work& w, const tol_problem& p)
{
    tol_memo* best = nullptr;
    double best_gap = 0.0;
    const std::size_t pd = static_cast<std::size_t>(w.n + 1) * static_cast<std::size_t>(w.dim);
    for (tol_memo& m : w.memo) {
        if (!same_shape(m, p, w.n, w.dim))
            continue;
        double gap = 0.0;
        for (std::size_t i = 0; i < pd; ++i)
            gap = std::max(gap, std::fabs(m.P[i] - w.P[i]));
        if (best == nullptr || gap < best_gap) {
            best = &m;
            best_gap = gap;
        }
    }
    return best;
}

double objective(const tol_problem& p, const pow_table& Lp, int i, int j)
{
    if (p.family == TOL_C2)
        return block_curv(Lp, i, j);
    return (1 - p.W) * block_len(Lp, i, j) + p.W * p.Lsq * block_curv(Lp, i, j);
}

// Every entry of the one-coordinate matrix, put(i, j, value); mu holds the
// weight of every moving point's displacement.
template <class Put>
void tol_entries(const tol_problem& p, const double* lens, const tol_work& w, const double* mu, Put&& put)
{
    const int n = w.n;
    auto sym = [&](int i, int j, double v) {
        put(i, j, v);
        put(j, i, v);
    };
    for (int q = 1; q <= p.start_orders; ++q)
        sym(q - 1, w.acol[0] + q - 1, 1.0);
    for (int k = 0; k < n; ++k) {
        const int d = w.deg[k];
        const pow_table Lp = powers(lens[k]);
        const int a = w.acol[k];
        for (int i = 1; i <= d; ++i)
            for (int j = 1; j <= d; ++j)
                if (p.family != TOL_C2 || (i >= 2 && j >= 2))
                    put(a + i - 1, a + j - 1, objective(p, Lp, i, j));
        const int nq = k < n - 1 ? w.Q : 1 + p.end_orders;
        for (int q = 0; q < nq; ++q) {
            const int row = w.ccol[k] + q;
            for (int r = std::max(q, 1); r <= d; ++r)
                sym(row, a + r - 1, binom(r, q) * Lp[r - q]);
            if (q >= 1 && k < n - 1)
                sym(row, w.acol[k + 1] + q - 1, -1.0);
            if (q == 0) {
                if (w.dcol[k] >= 0)
                    sym(row, w.dcol[k], 1.0);
                if (w.dcol[k + 1] >= 0)
                    sym(row, w.dcol[k + 1], -1.0);
            }
        }
    }
    for (int j = 0; j <= n; ++j)
        if (w.dcol[j] >= 0)
            put(w.dcol[j], w.dcol[j], mu[j]);
}

// Right side of coordinate c, written through at(i); target holds the
// displacement every moving point is pulled to.
template <class At>
void tol_rhs(const tol_problem& p, double* const* blocks, const tol_work& w, int c, const double* mu,
             const double* target, At&& at)
{
    const int n = w.n;
    const int dim = w.dim;
    for (int i = 0; i < w.order1; ++i)
        at(i) = 0.0;
    for (int q = 1; q <= p.start_orders; ++q)
        at(q - 1) = blocks[0][q * dim + c];
    for (int k = 0; k < n; ++k) {
        at(w.ccol[k]) = w.P[(k + 1) * dim + c] - w.P[k * dim + c];
        if (k == n - 1)
            for (int q = 1; q <= p.end_orders; ++q)
                at(w.ccol[k] + q) = blocks[n][q * dim + c];
    }
    for (int j = 0; j <= n; ++j)
        if (w.dcol[j] >= 0)
            at(w.dcol[j]) = mu[j] * target[j * dim + c];
}

bool band_setup(tol_band& b, int n)
{
    b.n = n;
    return fit_work(b.piv, static_cast<std::size_t>(n), 0) && fit_work(b.scale, static_cast<std::size_t>(n), 1.0);
}

// Measures the band of emit(put), then stores and factorises it.
template <class Emit>
scheme_status band_build(tol_band& b, Emit&& emit)
{
    b.ml = 0;
    b.mu = 0;
    emit([&b](int i, int j, double) {
        b.ml = std::max(b.ml, i - j);
        b.mu = std::max(b.mu, j - i);
    });
    const std::size_t lda = 2 * static_cast<std::size_t>(b.ml) + static_cast<std::size_t>(b.mu) + 1;
    const std::size_t n = static_cast<std::size_t>(b.n);
    if (lda > static_cast<std::size_t>(INT_MAX) || (n != 0 && lda > C3_WORK_LIMIT / sizeof(double) / n))
        return SCHEME_NO_MEMORY;
    b.lda = static_cast<int>(lda);
    if (!fit_work(b.ab, lda * n, 0.0))
        return SCHEME_NO_MEMORY;
    double* ab = b.ab.data();
    const double* s = b.scale.data();
    emit([&b, ab, s](int i, int j, double v) { ab[band_index(b.lda, b.ml, b.mu, i, j)] += s[i] * v * s[j]; });
    if (fact_band(ab, b.lda, b.n, b.ml, b.mu, b.piv.data()) != 0)
        return SCHEME_SINGULAR;
    return SCHEME_OK;
}

// Solves the factorised system for nrhs right sides of b.n values at x.
void band_apply(const tol_band& b, double* x, int nrhs)
{
    const std::size_t n = static_cast<std::size_t>(b.n);
    for (int r = 0; r < nrhs; ++r)
        for (std::size_t i = 0; i < n; ++i)
            x[r * n + i] *= b.scale[i];
    subst_band(b.ab.data(), b.lda, b.n, b.ml, b.mu, b.piv.data(), x, nrhs, b.n);
    for (int r = 0; r < nrhs; ++r)
        for (std::size_t i = 0; i < n; ++i)
            x[r * n + i] *= b.scale[i];
}

// Layout and scales of the one-coordinate system.
bool tol_layout(const tol_problem& p, const double* lens, int n, tol_work& w)
{
    const std::size_t nn = static_cast<std::size_t>(n);
    if (!fit_work(w.deg, nn, 0) || !fit_work(w.acol, nn, 0) || !fit_work(w.ccol, nn, 0) ||
        !fit_work(w.dcol, nn + 1, -1))
        return false;
    int idx = p.start_orders;
    for (int k = 0; k < n; ++k) {
        w.deg[k] = c3_degree(p.deg, n, k);
        w.dcol[k] = w.rad[k] > 0.0 ? idx++ : -1;
        w.acol[k] = idx;
        idx += w.deg[k];
        w.ccol[k] = idx;
        idx += k < n - 1 ? w.Q : 1 + p.end_orders;
    }
    w.dcol[n] = w.rad[n] > 0.0 ? idx++ : -1;
    w.order1 = idx;
    if (!fit_work(w.scale1, static_cast<std::size_t>(idx), 1.0))
        return false;
    const pow_table L0 = powers(band_length_scale(lens[0]));
    for (int q = 1; q <= p.start_orders; ++q)
        w.scale1[q - 1] = L0[q];
    for (int k = 0; k < n; ++k) {
        const pow_table Lp = powers(band_length_scale(lens[k]));
        for (int r = 1; r <= w.deg[k]; ++r)
            w.scale1[w.acol[k] + r - 1] = 1.0 / Lp[r];
        const int nq = k < n - 1 ? w.Q : 1 + p.end_orders;
        for (int q = 0; q < nq; ++q)
            w.scale1[w.ccol[k] + q] = Lp[q];
    }
    return true;
}

double norm2(const double* v, int dim)
{
    return std::sqrt(dot_vec(v, v, dim));
}

// The polish from the ADMM state: on success w.csol holds the coupled
// solution and w.D, w.lam the displacements and multipliers.
scheme_status tol_polish(const tol_problem& p, double* const* blocks, const double* lens, tol_work& w, double rho,
                         double scale, tol_stats& st)
{
    const int n = w.n;
    const int dim = w.dim;
    const std::size_t np = static_cast<std::size_t>(n) + 1;
    const std::size_t pd = np * static_cast<std::size_t>(dim);
    if (!fit_work(w.Dbar, pd, 0.0) || !fit_work(w.D, pd, 0.0) || !fit_work(w.lam, np, 0.0) ||
        !fit_work(w.active, np, 0) || !fit_work(w.nu, np, -1) || !fit_work(w.pmu, np, 0.0) ||
        !fit_work(w.zmu, np, 0.0) || !fit_work(w.cmap, static_cast<std::size_t>(w.order1), 0))
        return SCHEME_NO_MEMORY;
    for (int j = 0; j <= n; ++j) {
        if (!(w.rad[j] > 0.0))
            continue;
        w.active[j] = w.proj[j];
        for (int c = 0; c < dim; ++c)
            w.Dbar[j * dim + c] = w.z[j * dim + c];
        w.lam[j] = w.active[j] ? rho * norm2(&w.u[j * dim], dim) : 0.0;
    }
    // A small proximal weight on every displacement keeps the system regular
    // where the criterion is flat; it vanishes at the fixed point.
    const double delta = 1e-6 * rho;

    const double tol = 1e-11 * scale;
    int steps = 0;
    while (steps < POLISH_MAX_ITERATIONS) {
        // Layout of the active set: each circle multiplier after its point.
        std::fill(w.nu.begin(), w.nu.begin() + static_cast<std::ptrdiff_t>(np), -1);
        int pos = 0;
        for (int i = 0, j = 0; i < w.order1; ++i) {
            w.cmap[i] = pos;
            pos += dim;
            while (j <= n && w.dcol[j] < i)
                ++j;
            if (j <= n && w.dcol[j] == i && w.active[j])
                w.nu[j] = pos++;
        }
        const int order = pos;
        const std::size_t sorder = static_cast<std::size_t>(order);
        if (!band_setup(w.cpl, order) || !fit_work(w.csol, sorder, 0.0) || !fit_work(w.fres, sorder, 0.0) ||
            !fit_work(w.fb, sorder, 0.0))
            return SCHEME_NO_MEMORY;
        for (int i = 0; i < w.order1; ++i)
            for (int c = 0; c < dim; ++c)
                w.cpl.scale[w.cmap[i] + c] = w.scale1[i];
        for (int j = 0; j <= n; ++j) {
            w.zmu[j] = 0.0;
            if (!(w.rad[j] > 0.0))
                continue;
            w.pmu[j] = (w.active[j] ? std::max(w.lam[j], 0.0) / w.rad[j] : 0.0) + delta;
            if (w.active[j])
                w.cpl.scale[w.nu[j]] = 1.0;
        }

        // Newton (SQP) matrix at the current point, factorised once for
        // this active set.
        auto emit = [&](auto&& put) {
            for (int c = 0; c < dim; ++c)
                tol_entries(p, lens, w, w.pmu.data(),
                            [&](int i, int j, double v) { put(w.cmap[i] + c, w.cmap[j] + c, v); });
            for (int j = 0; j <= n; ++j) {
                if (w.nu[j] < 0)
                    continue;
                for (int c = 0; c < dim; ++c) {
                    const double v = w.Dbar[j * dim + c] / w.rad[j];
                    put(w.nu[j], w.cmap[w.dcol[j]] + c, v);
                    put(w.cmap[w.dcol[j]] + c, w.nu[j], v);
                }
            }
        };
        ++st.factorisations;
        const scheme_status status = band_build(w.cpl, emit);
        if (status != SCHEME_OK)
            return status;

        // First step: the SQP subproblem itself.
        double* x = w.csol.data();
        for (int c = 0; c < dim; ++c)
            tol_rhs(p, blocks, w, c, w.pmu.data(), w.Dbar.data(), [&](int i) -> double& { return x[w.cmap[i] + c]; });
        for (int j = 0; j <= n; ++j) {
            if (w.nu[j] < 0)
                continue;
            const double nd = norm2(&w.Dbar[j * dim], dim);
            x[w.nu[j]] = (nd * nd + w.rad[j] * w.rad[j]) / (2 * w.rad[j]);
        }
        band_apply(w.cpl, x, 1);
        ++steps;
        ++st.polish_iterations;
        double step = 0.0;
        for (int j = 0; j <= n; ++j)
            if (w.dcol[j] >= 0)
                for (int c = 0; c < dim; ++c)
                    step = std::max(step, std::fabs(x[w.cmap[w.dcol[j]] + c] - w.Dbar[j * dim + c]));

        // Then simplified Newton steps on the exact optimality conditions
        // with the same factors, until the active set changes or the steps
        // stop shrinking fast.
        double prev_step = -1.0;
        for (;;) {
            bool finite = true;
            double lam_max = 0.0;
            for (int j = 0; j <= n; ++j) {
                if (w.dcol[j] < 0)
                    continue;
                for (int c = 0; c < dim; ++c) {
                    const double d = x[w.cmap[w.dcol[j]] + c];
                    finite = finite && std::isfinite(d);
                    w.D[j * dim + c] = d;
                }
                if (w.nu[j] >= 0)
                    lam_max = std::max(lam_max, x[w.nu[j]]);
            }
            if (!finite || !std::isfinite(step))
                return SCHEME_NO_CONVERGENCE;
            // Release the circles whose multiplier turned negative, take in
            // the points that left their disc.
            bool changed = false;
            bool inside = true;
            const double lam_floor = -1e-10 * lam_max;
            for (int j = 0; j <= n; ++j) {
                if (w.dcol[j] < 0)
                    continue;
                const double* d = &w.D[j * dim];
                const double nd = norm2(d, dim);
                double* bar = &w.Dbar[j * dim];
                if (w.active[j] && x[w.nu[j]] < lam_floor) {
                    w.active[j] = 0;
                    w.lam[j] = 0.0;
                    changed = true;
                } else if (!w.active[j] && nd > w.rad[j]) {
                    w.active[j] = 1;
                    w.lam[j] = lam_max;
                    for (int c = 0; c < dim; ++c)
                        bar[c] = d[c] * (w.rad[j] / nd);
                    changed = true;
                    continue;
                } else if (w.active[j]) {
                    w.lam[j] = std::max(x[w.nu[j]], 0.0);
                }
                inside = inside && nd <= w.rad[j] + TOL_BOUND_SLACK;
                for (int c = 0; c < dim; ++c)
                    bar[c] = d[c];
            }
            if (changed)
                break;
            if (inside && step <= tol)
                return SCHEME_OK;
            if ((prev_step >= 0.0 && step > 0.25 * prev_step) || steps >= POLISH_MAX_ITERATIONS)
                break;  // refactorise at the current point

            // Residual of the optimality conditions at x: the linear rows of
            // the criterion and conditions, the displacements' stationarity
            // with the circle multipliers, and the circles.
            double* r = w.fres.data();
            double* bvec = w.fb.data();
            std::fill_n(r, sorder, 0.0);
            std::fill_n(bvec, sorder, 0.0);
            for (int c = 0; c < dim; ++c) {
                tol_entries(p, lens, w, w.zmu.data(),
                            [&](int i, int j, double v) { r[w.cmap[i] + c] += v * x[w.cmap[j] + c]; });
                tol_rhs(p, blocks, w, c, w.zmu.data(), w.Dbar.data(),
                        [&](int i) -> double& { return bvec[w.cmap[i] + c]; });
            }
            for (std::size_t i = 0; i < sorder; ++i)
                r[i] -= bvec[i];
            for (int j = 0; j <= n; ++j) {
                if (w.nu[j] < 0)
                    continue;
                const double* d = &w.D[j * dim];
                const double nd = norm2(d, dim);
                for (int c = 0; c < dim; ++c)
                    r[w.cmap[w.dcol[j]] + c] += x[w.nu[j]] * d[c] / w.rad[j];
                r[w.nu[j]] = (nd * nd - w.rad[j] * w.rad[j]) / (2 * w.rad[j]);
            }
            band_apply(w.cpl, r, 1);
            prev_step = step;
            step = 0.0;
            for (std::size_t i = 0; i < sorder; ++i)
                x[i] -= r[i];
            for (int j = 0; j <= n; ++j)
                if (w.dcol[j] >= 0)
                    for (int c = 0; c < dim; ++c)
                        step = std::max(step, std::fabs(r[w.cmap[w.dcol[j]] + c]));
            ++steps;
            ++st.polish_iterations;
        }
    }
    return SCHEME_NO_CONVERGENCE;
}

}  // namespace

void tol_set_warm_start(bool on)
{
    tol_work& w = thread_tol_work();
    w.warm = on;
    if (!on)
        for (tol_memo& m : w.memo)
            m = tol_memo();
}

scheme_status tol_solve(const tol_problem& p, double* const* blocks, const double* lens, int nbseg, int dim,
                        const double* precs, tol_stats* stats)
{
    tol_stats local;
    tol_stats& st = stats != nullptr ? *stats : local;
    st = tol_stats{};
    if (nbseg < 1)
        return SCHEME_TOO_FEW;
    if (dim < 1 || dim > TOL_MAX_DIM)
        return SCHEME_NO_MEMORY;
    const int n = nbseg;
    tol_work& w = thread_tol_work();
    w.n = n;
    w.dim = dim;
    w.Q = p.family == TOL_C2 ? 3 : 4;
    const std::size_t np = static_cast<std::size_t>(n) + 1;
    const std::size_t pd = np * static_cast<std::size_t>(dim);
    if (!fit_work(w.P, pd, 0.0) || !fit_work(w.rad, np, 0.0) || !fit_work(w.x, pd, 0.0) || !fit_work(w.z, pd, 0.0) ||
        !fit_work(w.u, pd, 0.0) || !fit_work(w.zold, pd, 0.0) || !fit_work(w.target, pd, 0.0) ||
        !fit_work(w.mu, np, 0.0) || !fit_work(w.proj, np, 0) || !fit_work(w.lam, np, 0.0))
        return SCHEME_NO_MEMORY;
    double R = 0.0;
    int nfree = 0;
    for (int j = 0; j <= n; ++j) {
        for (int c = 0; c < dim; ++c)
            w.P[j * dim + c] = blocks[j][c];
        const double r = precs[j];
        w.rad[j] = r > 0.0 && std::isfinite(r) ? r : 0.0;
        if (w.rad[j] > 0.0) {
            R = std::max(R, w.rad[j]);
            ++nfree;
        }
    }
    // Data that is not finite has no solution to certify.
    for (int j = 0; j <= n; ++j) {
        const int rows = j == 0 ? p.start_orders : j == n ? p.end_orders : 0;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c < dim; ++c)
                if (!std::isfinite(blocks[j][r * dim + c]))
                    return SCHEME_SINGULAR;
    }
    for (int k = 0; k < n; ++k)
        if (!(lens[k] > 0.0) || !std::isfinite(lens[k]))
            return SCHEME_SINGULAR;
    if (!tol_layout(p, lens, n, w))
        return SCHEME_NO_MEMORY;
    // Stiffness of a displacement over a mean segment: the first weight.
    double Lmean = 0.0;
    for (int k = 0; k < n; ++k)
        Lmean += lens[k];
    Lmean /= n;
    if (!(Lmean > 0.0) || !std::isfinite(Lmean))
        Lmean = 1.0;
    // Size of the problem, for the polish's last step.
    const double scale = std::max({R, Lmean, 1.0});
    double rho = 0.1 * (p.family == TOL_C2 ? 1.0 / (Lmean * Lmean * Lmean)
                                           : ((1 - p.W) + p.W * p.Lsq / (Lmean * Lmean)) / Lmean);
    if (!(rho > 0.0) || !std::isfinite(rho))
        rho = 1.0;

    const int m1 = w.order1;
    if (!band_setup(w.sep, m1) || !fit_work(w.rhs, static_cast<std::size_t>(m1) * dim, 0.0))
        return SCHEME_NO_MEMORY;
    std::copy(w.scale1.begin(), w.scale1.begin() + m1, w.sep.scale.begin());

    // Solution vector of the result and how to read it.
    const double* sol = nullptr;
    auto coupled = [&](int i, int c) { return sol[w.cmap[i] + c]; };
    auto separate = [&](int i, int c) { return sol[static_cast<std::size_t>(c) * m1 + i]; };
    bool use_coupled = false;

    auto factor_sep = [&]() {
        for (int j = 0; j <= n; ++j)
            w.mu[j] = w.rad[j] > 0.0 ? rho : 0.0;
        ++st.factorisations;
        return band_build(w.sep, [&](auto&& put) { tol_entries(p, lens, w, w.mu.data(), put); });
    };
    // Start from the nearest kept result of the same shape: its
    // displacements brought into the present discs, its duals and weight.
    tol_memo* memo = w.warm && nfree > 0 ? nearest_memo(w, p) : nullptr;
    if (memo != nullptr) {
        rho = memo->rho;
        for (int j = 0; j <= n; ++j) {
            if (!(w.rad[j] > 0.0))
                continue;
            double* z = &w.z[j * dim];
            double* u = &w.u[j * dim];
            for (int c = 0; c < dim; ++c) {
                z[c] = memo->z[j * dim + c];
                u[c] = memo->u[j * dim + c];
            }
            const double nz = norm2(z, dim);
            if (nz > w.rad[j])
                for (int c = 0; c < dim; ++c)
                    z[c] *= w.rad[j] / nz;
            w.proj[j] = norm2(u, dim) > 0.0 ? 1 : 0;
        }
    }
    const int stable_needed = memo != nullptr ? 2 : ADMM_STABLE;

    scheme_status status = factor_sep();
    if (status != SCHEME_OK)
        return status;

    if (nfree == 0) {
        for (int c = 0; c < dim; ++c)
            tol_rhs(p, blocks, w, c, w.mu.data(), w.target.data(),
                    [&](int i) -> double& { return w.rhs[static_cast<std::size_t>(c) * m1 + i]; });
        band_apply(w.sep, w.rhs.data(), dim);
        sol = w.rhs.data();
    } else {
        const double eps = 1e-7 * R;
        int next_polish = stable_needed;
        int stable = 0;
        bool solved = false;
        for (int it = 0; it < ADMM_MAX_ITERATIONS && !solved; ++it) {
            ++st.admm_iterations;
            for (std::size_t i = 0; i < pd; ++i)
                w.target[i] = w.z[i] - w.u[i];
            for (int c = 0; c < dim; ++c)
                tol_rhs(p, blocks, w, c, w.mu.data(), w.target.data(),
                        [&](int i) -> double& { return w.rhs[static_cast<std::size_t>(c) * m1 + i]; });
            band_apply(w.sep, w.rhs.data(), dim);
            double prim = 0.0, dual = 0.0, xmax = 0.0, umax = 0.0;
            bool changed = false;
            for (int j = 0; j <= n; ++j) {
                if (w.dcol[j] < 0)
                    continue;
                double v[TOL_MAX_DIM];
                double* x = &w.x[j * dim];
                double* z = &w.z[j * dim];
                double* u = &w.u[j * dim];
                for (int c = 0; c < dim; ++c) {
                    x[c] = w.rhs[static_cast<std::size_t>(c) * m1 + w.dcol[j]];
                    if (!std::isfinite(x[c]))
                        return SCHEME_NO_CONVERGENCE;
                    w.zold[j * dim + c] = z[c];
                    v[c] = ADMM_RELAXATION * x[c] + (1 - ADMM_RELAXATION) * z[c] + u[c];
                }
                const double nv = norm2(v, dim);
                const int outside = nv > w.rad[j] ? 1 : 0;
                changed = changed || outside != w.proj[j];
                w.proj[j] = outside;
                const double f = outside ? w.rad[j] / nv : 1.0;
                for (int c = 0; c < dim; ++c) {
                    z[c] = v[c] * f;
                    u[c] = v[c] - z[c];
                    prim = std::max(prim, std::fabs(x[c] - z[c]));
                    dual = std::max(dual, std::fabs(z[c] - w.zold[j * dim + c]));
                    xmax = std::max(xmax, std::max(std::fabs(x[c]), std::fabs(z[c])));
                    umax = std::max(umax, std::fabs(u[c]));
                }
            }
            if (!std::isfinite(prim) || !std::isfinite(dual))
                return SCHEME_NO_CONVERGENCE;
            stable = changed && it > 0 ? 0 : stable + 1;
            const bool converged = prim <= eps && dual <= eps;
            if (converged || (stable >= stable_needed && it >= next_polish && prim <= ADMM_POLISH_GAP * R)) {
                status = tol_polish(p, blocks, lens, w, rho, scale, st);
                if (status == SCHEME_OK) {
                    solved = true;
                    break;
                }
                if (status != SCHEME_NO_CONVERGENCE)
                    return status;
                if (converged && prim == 0.0 && dual == 0.0)
                    break;
                next_polish = it + 10 + it / 2;
            }
            // Balance the residuals by the weight (OSQP's rule).
            if (it % 10 == 9) {
                const double prel = prim / std::max(xmax, 1e-300);
                const double drel = dual / std::max(umax, 1e-300);
                if (prel > 0.0 && drel > 0.0) {
                    const double ratio = std::sqrt(prel / drel);
                    if (ratio > 5.0 || ratio < 0.2) {
                        const double f = std::clamp(ratio, 1e-3, 1e3);
                        rho *= f;
                        for (std::size_t i = 0; i < pd; ++i)
                            w.u[i] /= f;
                        status = factor_sep();
                        if (status != SCHEME_OK)
                            return status;
                    }
                }
            }
        }
        if (!solved)
            return SCHEME_NO_CONVERGENCE;
        sol = w.csol.data();
        use_coupled = true;
    }

    // Check, then write back.
    auto value = [&](int i, int c) { return use_coupled ? coupled(i, c) : separate(i, c); };
    int active = 0;
    for (int j = 0; j <= n; ++j) {
        if (w.dcol[j] < 0) {
            w.lam[j] = 0.0;
            continue;
        }
        double d[TOL_MAX_DIM];
        for (int c = 0; c < dim; ++c)
            d[c] = value(w.dcol[j], c);
        if (!(norm2(d, dim) <= w.rad[j] + TOL_BOUND_SLACK))
            return SCHEME_NO_CONVERGENCE;
        if (!w.active[j])
            w.lam[j] = 0.0;
        else
            ++active;
    }
    for (int k = 0; k < n; ++k)
        for (int r = 1; r <= w.deg[k]; ++r)
            for (int c = 0; c < dim; ++c)
                if (!std::isfinite(value(w.acol[k] + r - 1, c)))
                    return SCHEME_SINGULAR;
    for (int k = 0; k < n; ++k)
        for (int r = k == 0 ? p.start_orders + 1 : 1; r <= w.deg[k]; ++r)
            for (int c = 0; c < dim; ++c)
                blocks[k][r * dim + c] = value(w.acol[k] + r - 1, c);
    for (int j = 0; j <= n; ++j)
        if (w.dcol[j] >= 0)
            for (int c = 0; c < dim; ++c)
                blocks[j][c] = w.P[j * dim + c] + value(w.dcol[j], c);
    st.active = active;
    st.lambda = w.lam.data();
    if (w.warm && nfree > 0) {
        tol_memo* keep = memo;
        if (keep == nullptr) {
            keep = &w.memo[w.next_memo];
            w.next_memo = (w.next_memo + 1) % TOL_MEMOS;
        }
        keep->family = -1;
        if (fit_work(keep->P, pd, 0.0) && fit_work(keep->z, pd, 0.0) && fit_work(keep->u, pd, 0.0)) {
            for (int j = 0; j <= n; ++j)
                for (int c = 0; c < dim; ++c) {
                    const std::size_t i = static_cast<std::size_t>(j * dim + c);
                    keep->P[i] = w.P[i];
                    const double d = w.dcol[j] >= 0 ? value(w.dcol[j], c) : 0.0;
                    keep->z[i] = d;
                    keep->u[i] = w.dcol[j] >= 0 && w.lam[j] > 0.0 ? w.lam[j] / rho * d / w.rad[j] : 0.0;
                }
            keep->family = p.family;
            keep->deg = p.deg;
            keep->start_orders = p.start_orders;
            keep->end_orders = p.end_orders;
            keep->n = n;
            keep->dim = dim;
            keep->rho = rho;
        }
    }
    return SCHEME_OK;
}
