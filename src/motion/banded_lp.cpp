// The interior-point method for linear programs coupling neighbouring
// stations: rows scaled to a largest coefficient of 1, columns by their
// typical size, and the Newton system of each step, quasi-definite after a
// small regularisation, factored as L D L^T in a band. Each row is kept as
// a dense run of coefficients over the columns of its first station and the
// next (2 vars_per_station values), so that every pass over the rows streams
// through memory and the Newton matrix is summed per station block first.
#include "motion/banded_lp.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows over a window of w columns starting at the first column of a station.
struct window_rows {
    int w = 0;
    std::vector<int> base;    // first column of the window
    std::vector<double> val;  // w per row
    std::vector<double> rhs;
    int size() const { return static_cast<int>(rhs.size()); }
    const double* row(int i) const { return &val[static_cast<std::size_t>(i) * w]; }
};

// Smallest pivot, relative to its diagonal, of the band factor.
constexpr double PIVOT_FLOOR = 1e-14;

// Lower band of a symmetric matrix of order n, half-bandwidth b, behind b
// rows of the identity (so that every row has b places left of its
// diagonal and the loops need no bounds): row i (from b) holds the columns
// i - b .. i in order, entry (i, k) at i (b + 1) + k - i + b. Indices given
// to add and solve are those of the matrix, without the b leading rows.
struct band {
    int n = 0;
    int b = 0;
    std::vector<double> a;
    std::vector<double> inv_d;
    std::vector<double> r;

    void reset(int order, int width)
    {
        n = order;
        b = width;
        a.assign(static_cast<std::size_t>(n + b) * (b + 1), 0.0);
        inv_d.assign(static_cast<std::size_t>(n + b), 1.0);
        r.assign(static_cast<std::size_t>(n + b), 0.0);
    }
    void zero()
    {
        std::fill(a.begin(), a.end(), 0.0);
        for (int i = 0; i < b; ++i)
            row(i)[b] = 1.0;
    }
    double* row(int i) { return &a[static_cast<std::size_t>(i) * (b + 1)]; }
    void add(int i, int j, double x)
    {
        if (i < j)
            std::swap(i, j);
        row(i + b)[j - i + b] += x;
    }
    // L D L^T in place, D kept as its inverse. Row by row: with u_k =
    // L(i, k) d_k, L(i, j) d_j = A(i, j) - sum over k < j of u_k L(j, k), and
    // d_i = A(i, i) - sum of u_k L(i, k). B is b when it is a constant (0: at
    // run time).
    template <int B>
    void factor_with()
    {
        const int w = B > 0 ? B : b;
        double u_fixed[B > 0 ? B : 1] = {};
        std::vector<double> u_dyn(B > 0 ? 0 : w);
        double* u = B > 0 ? u_fixed : u_dyn.data();
        for (int i = w; i < n + w; ++i) {
            double* ri = row(i);
            const int lo = i - w;
            for (int jj = 0; jj < w; ++jj) {
                const double* rj = row(lo + jj);
                double s = ri[jj];
                for (int kk = 0; kk < jj; ++kk)
                    s -= u[kk] * rj[kk - jj + w];
                u[jj] = s;
                ri[jj] = s * inv_d[lo + jj];
            }
            const double diag = ri[w];
            double s = diag;
            for (int kk = 0; kk < w; ++kk)
                s -= u[kk] * ri[kk];
            // A pivot the cancellation has wiped out (or turned to the wrong
            // sign) is raised to a small part of its diagonal: the matrix is
            // quasi-definite, each pivot of its diagonal's sign.
            if (!(s * diag > PIVOT_FLOOR * diag * diag))
                s = PIVOT_FLOOR * diag;
            if (std::fabs(s) < 1e-300)
                s = s < 0.0 ? -1e-300 : 1e-300;
            inv_d[i] = 1.0 / s;
        }
    }
    template <int B>
    void solve_with()
    {
        const int w = B > 0 ? B : b;
        for (int i = w; i < n + w; ++i) {
            const double* ri = row(i);
            double s = r[i];
            for (int kk = 0; kk < w; ++kk)
                s -= ri[kk] * r[i - w + kk];
            r[i] = s;
        }
        for (int i = w; i < n + w; ++i)
            r[i] *= inv_d[i];
        // L^T by columns of L: once r_i is final, it leaves row i's part.
        for (int i = n + w - 1; i >= w; --i) {
            const double* ri = row(i);
            const double x = r[i];
            for (int kk = 0; kk < w; ++kk)
                r[i - w + kk] -= ri[kk] * x;
        }
    }
    // f.template operator()<B>() with B = b for the usual widths, 0 otherwise.
    template <class F>
    void by_width(F&& f)
    {
        switch (b) {
        case 4: f.template operator()<4>(); break;
        case 5: f.template operator()<5>(); break;
        case 6: f.template operator()<6>(); break;
        case 7: f.template operator()<7>(); break;
        case 8: f.template operator()<8>(); break;
        default: f.template operator()<0>(); break;
        }
    }
    void factor()
    {
        by_width([this]<int B>() { factor_with<B>(); });
    }
    void solve(std::vector<double>& rhs)
    {
        std::fill(r.begin(), r.begin() + b, 0.0);
        std::copy(rhs.begin(), rhs.begin() + n, r.begin() + b);
        by_width([this]<int B>() { solve_with<B>(); });
        std::copy(r.begin() + b, r.begin() + b + n, rhs.begin());
    }
};

// A bound this far beyond the scaled columns (of order 1) never binds; kept,
// its slack would dwarf the others'.
constexpr double SLACK_ROW = 1e8;

// Appends the window row v (w values from column base) with right side rhs,
// scaled to a largest coefficient of 1; a row of no coefficient, or an
// inequality whose bound never binds, is left out.
void add_scaled_row(window_rows& rows, int base, const double* v, double rhs, bool equality = false)
{
    double big = 0.0;
    for (int l = 0; l < rows.w; ++l)
        big = std::max(big, std::fabs(v[l]));
    if (!(big > 0.0) || (!equality && rhs / big > SLACK_ROW))
        return;
    rows.base.push_back(base);
    for (int l = 0; l < rows.w; ++l)
        rows.val.push_back(v[l] / big);
    rows.rhs.push_back(rhs / big);
}

// The prepared program: rows over windows of w columns, the places of the
// columns and equalities in the Newton system, the scaled cost and start.
struct lp_work {
    int vps = 2, w = 4, ncols = 0, nstations = 0, npad = 0, n = 0, width = 0;
    double hbig = 1.0;
    window_rows E, G;
    // Column bounds, sign * z[col] <= rhs, kept apart from the rows: each
    // adds only to its column's diagonal of the Newton matrix.
    std::vector<int> bcol;
    std::vector<double> bsign, brhs;
    std::vector<char> fixed;
    std::vector<int> pos_col, pos_eq;
    std::vector<double> cost, x;
    // The iterate's multipliers and slacks (rows, then bounds), kept so
    // that a solve stopped at the loose tolerance can go on.
    std::vector<double> y, s, lam;
    // Stop at LOOSE_TOL instead of converging; set when a solve did so.
    bool loose = false, stopped_loose = false;
};

// A start of balanced complementarity: each slack at least START_SLACK,
// and its multiplier START_MU over it (at most 1), so that the far bounds
// (slack of order SLACK_ROW) start with small multipliers instead of
// dominating the barrier.
constexpr double START_SLACK = 0.1;
constexpr double START_MU = 0.1;

// Row screening (see solve_banded_lp): slack, in the scaled rows, under
// which a row is added after a solve, and the solves before all rows are.
constexpr double SCREEN_SLACK = 0.3;
constexpr int SCREEN_PASSES = 6;
// Tolerance of the solves on some of the rows: enough to tell the rows
// their solution breaks; one that breaks none goes on to convergence.
constexpr double LOOSE_TOL = 1e-4;

// Mehrotra's predictor-corrector on the prepared program, the window width
// a constant WC (0: p.w at run time). Each pass over the rows does all the
// work of a stage of the step, so that the rows stream through once.
template <int WC>
banded_lp_status iterate(lp_work& p, bool resume)
{
    const int w = WC > 0 ? WC : p.w;
    const int vps = p.vps;
    const int ncols = p.ncols, npad = p.npad, nstations = p.nstations;
    const window_rows& E = p.E;
    const window_rows& G = p.G;
    const int ne = E.size();
    const int ng = G.size();
    const int nb = static_cast<int>(p.bcol.size());
    // Rows, then bounds, in the arrays of slacks and multipliers.
    const int nt = ng + nb;
    const std::vector<int>& bcol = p.bcol;
    const std::vector<double>& bsign = p.bsign;
    const std::vector<double>& brhs = p.brhs;
    const std::vector<char>& fixed = p.fixed;
    std::vector<double>& x = p.x;
    auto dot = [w](const double* g, const double* v) {
        double t = 0.0;
        for (int l = 0; l < w; ++l)
            t += g[l] * v[l];
        return t;
    };

    std::vector<double>& y = p.y;
    std::vector<double>& s = p.s;
    std::vector<double>& lam = p.lam;
    if (!resume) {
        y.assign(ne, 0.0);
        s.resize(nt);
        lam.resize(nt);
        for (int i = 0; i < ng; ++i)
            s[i] = std::max(G.rhs[i] - dot(G.row(i), &x[G.base[i]]), START_SLACK);
        for (int k = 0; k < nb; ++k)
            s[ng + k] = std::max(brhs[k] - bsign[k] * x[bcol[k]], START_SLACK);
        for (int i = 0; i < nt; ++i)
            lam[i] = std::min(1.0, START_MU / s[i]);
    }
    p.stopped_loose = false;
    std::vector<double> inv_lam(nt), inv_s(nt);
    std::vector<double> rd(npad), rp(ne), rg(nt), W(nt), q(nt), rhs(p.n), sum_p(npad), sum_c(npad), sum_m(npad),
        dx(npad, 0.0), dy(ne), dl(nt), ds(nt), diag(npad);
    // Per station, the lower triangle of the w x w block of G'WG over its window.
    const int nblk = w * (w + 1) / 2;
    std::vector<double> blk(static_cast<std::size_t>(nstations + 1) * nblk);
    // Sums over the current window (in registers when w is a constant): the
    // rows come by window, and each window's sums are added to the columns
    // when the next window starts.
    constexpr int NW = WC > 0 ? WC : 1;
    double a1_fixed[NW] = {}, a2_fixed[NW] = {}, accb_fixed[NW * (NW + 1) / 2] = {};
    std::vector<double> a_dyn(WC > 0 ? 0 : 2 * w), accb_dyn(WC > 0 ? 0 : nblk);
    double* acc1 = WC > 0 ? a1_fixed : a_dyn.data();
    double* acc2 = WC > 0 ? a2_fixed : a_dyn.data() + w;
    double* accb = WC > 0 ? accb_fixed : accb_dyn.data();
    // Adds the window sum to v from column base (none before the first) and clears it.
    auto flush = [w](std::vector<double>& v, int base, double* sum) {
        if (base >= 0)
            for (int l = 0; l < w; ++l)
                v[base + l] += sum[l];
        std::fill(sum, sum + w, 0.0);
    };
    band K;
    K.reset(p.n, p.width);
    // The tolerances scale with the largest right side of all the rows, so
    // that a solve on some of them converges as far as one on all of them.
    const double hbig = p.hbig;

    // The Newton step for the complementarity target r_c, given the column
    // part of its right side, -rd - sum over rows of g W t with t = rg -
    // r_c / lam: dx, dy, then per row dl = W (g dx + t) and ds = -(r_c + s
    // dl) / lam, and the largest steps keeping s, lam >= 0. r_c / lam is s
    // + (q - shift) / lam (with_corr) or s. Whether every step is finite.
    auto newton = [&](const std::vector<double>& col_rhs, bool with_corr, double shift, double& ap, double& ad) {
        for (int j = 0; j < ncols; ++j)
            rhs[p.pos_col[j]] = fixed[j] ? 0.0 : col_rhs[j];
        for (int e = 0; e < ne; ++e)
            rhs[p.pos_eq[e]] = rp[e];
        K.solve(rhs);
        // 0 x v is 0 for every finite v, NaN otherwise: the sum says
        // whether every step is finite.
        double nonfinite = 0.0;
        for (int j = 0; j < ncols; ++j) {
            dx[j] = fixed[j] ? 0.0 : rhs[p.pos_col[j]];
            nonfinite += 0.0 * dx[j];
        }
        for (int e = 0; e < ne; ++e) {
            dy[e] = rhs[p.pos_eq[e]];
            nonfinite += 0.0 * dy[e];
        }
        // The largest steps are 1 / max(1, -ds / s, -dl / lam): the
        // largest relative decrease, found without a division per row.
        double dec_p = 1.0, dec_d = 1.0;
        // Row or bound i, whose product with the step dx is gx.
        const auto step_of = [&](int i, double gx) {
            const double over = with_corr ? (q[i] - shift) * inv_lam[i] : 0.0;
            const double ti = rg[i] - s[i] - over;
            const double dli = W[i] * (gx + ti);
            const double dsi = -(s[i] + over) - s[i] * dli * inv_lam[i];
            dl[i] = dli;
            ds[i] = dsi;
            nonfinite += 0.0 * dsi + 0.0 * dli;
            dec_p = std::max(dec_p, -dsi * inv_s[i]);
            dec_d = std::max(dec_d, -dli * inv_lam[i]);
        };
        for (int i = 0; i < ng; ++i)
            step_of(i, dot(G.row(i), &dx[G.base[i]]));
        for (int i = ng; i < nt; ++i)
            step_of(i, bsign[i - ng] * dx[bcol[i - ng]]);
        ap = 1.0 / dec_p;
        ad = 1.0 / dec_d;
        return nonfinite == 0.0;
    };

    bool last_try = false;
    for (int iter = 0; iter < 120; ++iter) {
        // Residuals, the weights of the Newton matrix, and the predictor's
        // right side (r_c = s lam, t = rg - s) in the same pass.
        rd = p.cost;
        double err_p = 0.0, err_d = 0.0, mu = 0.0;
        for (int e = 0; e < ne; ++e) {
            const double* g = E.row(e);
            double* r = &rd[E.base[e]];
            for (int l = 0; l < w; ++l)
                r[l] -= g[l] * y[e];
            rp[e] = dot(g, &x[E.base[e]]) - E.rhs[e];
            err_p = std::max(err_p, std::fabs(rp[e]));
        }
        std::fill(blk.begin(), blk.end(), 0.0);
        std::fill(sum_p.begin(), sum_p.end(), 0.0);
        std::fill(acc1, acc1 + w, 0.0);
        std::fill(acc2, acc2 + w, 0.0);
        std::fill(accb, accb + nblk, 0.0);
        // The sums of the window from column base into rd, sum_p and its
        // station's block of the Newton matrix.
        auto flush_window = [&](int base) {
            flush(rd, base, acc1);
            flush(sum_p, base, acc2);
            if (base >= 0) {
                double* b = &blk[static_cast<std::size_t>(base / vps) * nblk];
                for (int c = 0; c < nblk; ++c)
                    b[c] += accb[c];
            }
            std::fill(accb, accb + nblk, 0.0);
        };
        // Row or bound i with its residual: the primal error, the gap and
        // the Newton weight lam / s, which it returns.
        auto take_residual = [&](int i, double r) {
            rg[i] = r;
            err_p = std::max(err_p, std::fabs(r));
            mu += s[i] * lam[i];
            inv_lam[i] = 1.0 / lam[i];
            inv_s[i] = 1.0 / s[i];
            const double Wi = lam[i] * inv_s[i];
            W[i] = Wi;
            return Wi;
        };
        int cur = -1;
        for (int i = 0; i < ng; ++i) {
            const double* g = G.row(i);
            const int base = G.base[i];
            if (base != cur) {
                flush_window(cur);
                cur = base;
            }
            const double Wi = take_residual(i, dot(g, &x[base]) + s[i] - G.rhs[i]);
            const double wt = Wi * (rg[i] - s[i]);
            for (int l = 0; l < w; ++l) {
                acc1[l] += g[l] * lam[i];
                acc2[l] += g[l] * wt;
            }
            double* b = accb;
            for (int a = 0; a < w; ++a) {
                const double wg = Wi * g[a];
                for (int c = 0; c <= a; ++c)
                    *b++ += wg * g[c];
            }
        }
        flush_window(cur);
        std::fill(diag.begin(), diag.end(), 0.0);
        for (int i = ng; i < nt; ++i) {
            const int j = bcol[i - ng];
            const double g = bsign[i - ng];
            const double Wi = take_residual(i, g * x[j] + s[i] - brhs[i - ng]);
            rd[j] += g * lam[i];
            sum_p[j] += g * (Wi * (rg[i] - s[i]));
            diag[j] += Wi;
        }
        for (int j = 0; j < ncols; ++j)
            if (!fixed[j])
                err_d = std::max(err_d, std::fabs(rd[j]));
        mu = nt > 0 ? mu / nt : 0.0;
        // Converged, or as near as the rounding lets the steps go.
        const bool done = err_p <= 1e-9 * hbig && err_d <= 1e-9 && mu <= 1e-9;
        const bool near = err_p <= 1e-7 * hbig && err_d <= 1e-7 && mu <= 1e-8;
        if (done || (near && last_try))
            return BANDED_LP_OPTIMAL;
        if (p.loose && err_p <= LOOSE_TOL * hbig && err_d <= LOOSE_TOL && mu <= LOOSE_TOL) {
            p.stopped_loose = true;
            return BANDED_LP_OPTIMAL;
        }
        if (last_try)
            break;

        // The Newton matrix [G'WG + dI, -E'; -E, -dI].
        K.zero();
        for (int k = 0; k < nstations; ++k) {
            const double* b = &blk[static_cast<std::size_t>(k) * nblk];
            const int base = k * vps;
            for (int a = 0; a < w; ++a)
                for (int c = 0; c <= a; ++c, ++b)
                    if (*b != 0.0)
                        K.add(p.pos_col[base + a], p.pos_col[base + c], *b);
        }
        for (int j = 0; j < ncols; ++j)
            K.add(p.pos_col[j], p.pos_col[j], fixed[j] ? 1.0 : diag[j] + 1e-10);
        for (int e = 0; e < ne; ++e) {
            K.add(p.pos_eq[e], p.pos_eq[e], -1e-10);
            const double* g = E.row(e);
            for (int l = 0; l < w; ++l)
                if (g[l] != 0.0)
                    K.add(p.pos_eq[e], p.pos_col[E.base[e] + l], -g[l]);
        }
        K.factor();

        // Predictor.
        for (int j = 0; j < npad; ++j)
            sum_p[j] = -rd[j] - sum_p[j];
        double ap = 1.0, ad = 1.0;
        newton(sum_p, false, 0.0, ap, ad);
        // The corrector's target r_c = s lam + q - sigma mu, q = ds dl of the
        // predictor: its right side, -rd - sum of g W (rg - s - q / lam) -
        // sigma mu sum of g W / lam, summed in the pass that finds sigma.
        double mu_aff = 0.0;
        std::fill(sum_c.begin(), sum_c.end(), 0.0);
        std::fill(sum_m.begin(), sum_m.end(), 0.0);
        std::fill(acc1, acc1 + w, 0.0);
        std::fill(acc2, acc2 + w, 0.0);
        cur = -1;
        for (int i = 0; i < ng; ++i) {
            if (G.base[i] != cur) {
                flush(sum_c, cur, acc1);
                flush(sum_m, cur, acc2);
                cur = G.base[i];
            }
            mu_aff += (s[i] + ap * ds[i]) * (lam[i] + ad * dl[i]);
            q[i] = ds[i] * dl[i];
            const double wc = W[i] * (rg[i] - s[i] - q[i] * inv_lam[i]);
            const double wm = W[i] * inv_lam[i];
            const double* g = G.row(i);
            for (int l = 0; l < w; ++l) {
                acc1[l] += g[l] * wc;
                acc2[l] += g[l] * wm;
            }
        }
        flush(sum_c, cur, acc1);
        flush(sum_m, cur, acc2);
        for (int i = ng; i < nt; ++i) {
            mu_aff += (s[i] + ap * ds[i]) * (lam[i] + ad * dl[i]);
            q[i] = ds[i] * dl[i];
            const double g = bsign[i - ng];
            const int j = bcol[i - ng];
            sum_c[j] += g * (W[i] * (rg[i] - s[i] - q[i] * inv_lam[i]));
            sum_m[j] += g * (W[i] * inv_lam[i]);
        }
        mu_aff = nt > 0 ? mu_aff / nt : 0.0;
        const double sigma = mu > 0.0 ? std::pow(mu_aff / mu, 3.0) : 0.0;
        for (int j = 0; j < npad; ++j)
            sum_c[j] = -rd[j] - sum_c[j] - sigma * mu * sum_m[j];
        // Corrector.
        const bool steps_finite = newton(sum_c, true, sigma * mu, ap, ad);
        const double step_p = std::min(1.0, 0.995 * ap);
        const double step_d = std::min(1.0, 0.995 * ad);
        const bool finite = steps_finite && std::isfinite(step_p) && std::isfinite(step_d);
        // A step the rounding has spoilt is not taken: the iterate stays.
        if (!finite || !(step_p > 0.0) || !(step_d > 0.0)) {
            last_try = true;
            continue;
        }
        for (int j = 0; j < ncols; ++j)
            x[j] += step_p * dx[j];
        for (int i = 0; i < nt; ++i) {
            s[i] += step_p * ds[i];
            lam[i] += step_d * dl[i];
        }
        for (int e = 0; e < ne; ++e)
            y[e] += step_d * dy[e];
    }
    return BANDED_LP_NOT_CONVERGED;
}

// The interior-point method for the window width w.
banded_lp_status solve_work(lp_work& p, int w, bool resume)
{
    switch (w) {
    case 2: return iterate<2>(p, resume);
    case 4: return iterate<4>(p, resume);
    case 6: return iterate<6>(p, resume);
    default: return iterate<0>(p, resume);
    }
}

}  // namespace

banded_lp_status solve_banded_lp(const banded_lp& lp, const std::vector<double>& col_scale, std::vector<double>& z)
{
    const int ncols = lp.ncols;
    const int vps = lp.vars_per_station;
    const int w = 2 * vps;
    const int nstations = (ncols + vps - 1) / vps;
    // Column space padded by one station, so that every window fits. Fixed
    // columns keep their value: their terms go to the right sides and their
    // steps are held at 0.
    const int npad = (nstations + 1) * vps;
    std::vector<char> fixed(npad, 1);
    std::vector<double> sc(npad, 1.0);
    for (int j = 0; j < ncols; ++j) {
        sc[j] = col_scale[j] > 0.0 ? col_scale[j] : 1.0;
        if (lp.col_lo[j] == lp.col_hi[j])
            z[j] = lp.col_lo[j];
        else
            fixed[j] = 0;
    }

    window_rows E, G;
    E.w = G.w = w;
    // At most two inequalities per row and per column.
    const std::size_t most = 2 * (lp.row_lo.size() + static_cast<std::size_t>(ncols));
    G.base.reserve(most);
    G.rhs.reserve(most);
    G.val.reserve(most * w);
    std::vector<double> v(w), neg(w);
    const int nrows = static_cast<int>(lp.row_lo.size());
    for (int r = 0; r < nrows; ++r) {
        int first = nstations;
        for (int e = lp.start[r]; e < lp.start[r + 1]; ++e)
            first = std::min(first, lp.col[e] / vps);
        if (first >= nstations)
            continue;
        const int base = std::max(0, std::min(first, nstations - 2)) * vps;
        std::fill(v.begin(), v.end(), 0.0);
        double fixed_part = 0.0;
        bool any = false;
        for (int e = lp.start[r]; e < lp.start[r + 1]; ++e) {
            const int j = lp.col[e];
            if (fixed[j]) {
                fixed_part += lp.val[e] * z[j];
            } else {
                v[j - base] += lp.val[e] * sc[j];
                any = true;
            }
        }
        if (!any)
            continue;
        if (lp.row_lo[r] == lp.row_hi[r]) {
            add_scaled_row(E, base, v.data(), lp.row_lo[r] - fixed_part, true);
            continue;
        }
        if (lp.row_hi[r] < HUGE_VAL)
            add_scaled_row(G, base, v.data(), lp.row_hi[r] - fixed_part);
        if (lp.row_lo[r] > -HUGE_VAL) {
            for (int l = 0; l < w; ++l)
                neg[l] = -v[l];
            add_scaled_row(G, base, neg.data(), -(lp.row_lo[r] - fixed_part));
        }
    }
    std::vector<int> bcol;
    std::vector<double> bsign, brhs;
    for (int j = 0; j < ncols; ++j) {
        if (fixed[j])
            continue;
        // As a row scaled to a coefficient of 1, and left out where it never binds.
        auto bound = [&](double sign, double rhs) {
            if (rhs > SLACK_ROW)
                return;
            bcol.push_back(j);
            bsign.push_back(sign);
            brhs.push_back(rhs);
        };
        if (lp.col_hi[j] < HUGE_VAL)
            bound(1.0, lp.col_hi[j] / sc[j]);
        if (lp.col_lo[j] > -HUGE_VAL)
            bound(-1.0, -lp.col_lo[j] / sc[j]);
    }
    const int ne = E.size();

    // Unknowns of the Newton system in station order: per station, the
    // equalities within it when none comes from the previous station, its
    // columns, then the other equalities within it and those from it to the
    // next, so that each equality sits between the columns it couples (a
    // half-bandwidth of 4 for rows over two stations of two columns). The
    // matrix is quasi-definite, so any such order factors. A fixed column
    // keeps a place, with a unit diagonal and no coupling.
    std::vector<int> eq_at(ne, 0);
    std::vector<char> eq_within(ne, 0), incoming(static_cast<std::size_t>(nstations), 0);
    std::vector<int> per_station(static_cast<std::size_t>(nstations) + 1, 0);
    for (int j = 0; j < ncols; ++j)
        ++per_station[j / vps + 1];
    for (int e = 0; e < ne; ++e) {
        int first = nstations, last = 0;
        const double* g = E.row(e);
        for (int l = 0; l < w; ++l)
            if (g[l] != 0.0) {
                first = std::min(first, (E.base[e] + l) / vps);
                last = std::max(last, (E.base[e] + l) / vps);
            }
        eq_at[e] = first;
        eq_within[e] = first == last;
        if (first != last)
            incoming[last] = 1;
        ++per_station[first + 1];
    }
    for (int e = 0; e < ne; ++e)
        eq_within[e] = eq_within[e] && !incoming[eq_at[e]];
    for (int k = 0; k < nstations; ++k)
        per_station[k + 1] += per_station[k];
    std::vector<int> fill(per_station.begin(), per_station.end() - 1);
    std::vector<int> pos_col(npad, -1), pos_eq(ne);
    for (int e = 0; e < ne; ++e)
        if (eq_within[e])
            pos_eq[e] = fill[eq_at[e]]++;
    for (int j = 0; j < ncols; ++j)
        pos_col[j] = fill[j / vps]++;
    for (int e = 0; e < ne; ++e)
        if (!eq_within[e])
            pos_eq[e] = fill[eq_at[e]]++;
    const int n = ncols + ne;
    int width = 0;
    auto widen = [&](const window_rows& R, int i, int ref) {
        const double* g = R.row(i);
        for (int p = 0; p < w; ++p) {
            if (g[p] == 0.0)
                continue;
            const int pp = pos_col[R.base[i] + p];
            if (ref >= 0)
                width = std::max(width, std::abs(ref - pp));
            for (int q = 0; q < p; ++q)
                if (g[q] != 0.0)
                    width = std::max(width, std::abs(pp - pos_col[R.base[i] + q]));
        }
    };
    for (int i = 0; i < G.size(); ++i)
        widen(G, i, -1);
    for (int e = 0; e < ne; ++e)
        widen(E, e, pos_eq[e]);

    // Minimise c.z, c the objective negated and scaled to a largest term of 1.
    lp_work p;
    p.vps = vps;
    p.w = w;
    p.ncols = ncols;
    p.nstations = nstations;
    p.npad = npad;
    p.n = n;
    p.width = width;
    p.cost.assign(npad, 0.0);
    double cbig = 0.0;
    for (int j = 0; j < ncols; ++j) {
        if (fixed[j])
            continue;
        p.cost[j] = -lp.obj[j] * sc[j];
        cbig = std::max(cbig, std::fabs(p.cost[j]));
    }
    if (cbig > 0.0)
        for (double& x : p.cost)
            x /= cbig;
    p.x.assign(npad, 0.0);
    for (int j = 0; j < ncols; ++j)
        if (!fixed[j])
            p.x[j] = z[j] / sc[j];
    p.fixed = std::move(fixed);
    p.pos_col = std::move(pos_col);
    p.pos_eq = std::move(pos_eq);
    p.E = std::move(E);
    p.bcol = std::move(bcol);
    p.bsign = std::move(bsign);
    p.brhs = std::move(brhs);
    // The inequalities by window, in a stable order, so that each window's
    // rows come together in a solve.
    std::vector<int> order(G.base.size());
    {
        std::vector<int> count(static_cast<std::size_t>(nstations) + 2, 0);
        for (int b : G.base)
            ++count[b / vps + 1];
        for (int k = 0; k <= nstations; ++k)
            count[k + 1] += count[k];
        for (int i = 0; i < G.size(); ++i)
            order[count[G.base[i] / vps]++] = i;
    }
    // Rows far from binding at the start do not change the optimum: the
    // first solve takes the rows within lp.screen of binding at the start
    // (the column bounds always), then every row is checked at its
    // solution, and the ones it breaks or nearly meets are added for the
    // next solve, until the solution meets every row; after SCREEN_PASSES
    // solves, or when a solve fails, all rows.
    const window_rows& all = G;
    const int ng = all.size();
    std::vector<char> in(ng, 0);
    double hbig = 1.0;
    for (double h : all.rhs)
        hbig = std::max(hbig, std::fabs(h));
    for (double h : p.brhs)
        hbig = std::max(hbig, std::fabs(h));
    p.hbig = hbig;
    auto row_dot = [&](int i) {
        const double* g = all.row(i);
        const double* xv = &p.x[all.base[i]];
        double t = 0.0;
        for (int l = 0; l < w; ++l)
            t += g[l] * xv[l];
        return t;
    };
    for (int i = 0; i < ng; ++i)
        in[i] = all.rhs[i] - row_dot(i) <= lp.screen;
    // Whether the solution breaks a row left out; with mark, the rows it
    // breaks or nearly meets are taken in when one is broken.
    auto breaks_rows = [&](bool mark) {
        bool broken = false;
        for (int i = 0; i < ng && !broken; ++i)
            broken = !in[i] && all.rhs[i] - row_dot(i) < -1e-9 * hbig;
        if (broken && mark)
            for (int i = 0; i < ng; ++i)
                if (!in[i] && all.rhs[i] - row_dot(i) <= SCREEN_SLACK)
                    in[i] = 1;
        return broken;
    };
    const std::vector<double> start = p.x;
    banded_lp_status status = BANDED_LP_NOT_CONVERGED;
    for (int pass = 0;; ++pass) {
        const bool whole = pass + 1 >= SCREEN_PASSES;
        if (whole)
            std::fill(in.begin(), in.end(), 1);
        p.G.w = w;
        p.G.base.clear();
        p.G.val.clear();
        p.G.rhs.clear();
        for (int i : order) {
            if (!in[i])
                continue;
            p.G.base.push_back(all.base[i]);
            p.G.rhs.push_back(all.rhs[i]);
            p.G.val.insert(p.G.val.end(), all.row(i), all.row(i) + w);
        }
        p.loose = !whole;
        status = solve_work(p, w, false);
        if (whole)
            break;
        // A solution that breaks no row left out is converged further.
        const bool broken = status == BANDED_LP_OPTIMAL && breaks_rows(false);
        if (status == BANDED_LP_OPTIMAL && !broken && p.stopped_loose) {
            p.loose = false;
            status = solve_work(p, w, true);
        }
        // Some rows alone may leave the program unbounded: all rows then,
        // from the start.
        if (status != BANDED_LP_OPTIMAL) {
            p.x = start;
            pass = SCREEN_PASSES - 2;
            continue;
        }
        // The rows the solution breaks or nearly meets join the next solve.
        if (!breaks_rows(true))
            break;
    }
    for (int j = 0; j < ncols; ++j)
        if (!p.fixed[j])
            z[j] = p.x[j] * sc[j];
    return status;
}
