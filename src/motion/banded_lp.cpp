// The interior-point method for linear programs coupling neighbouring
// stations: rows scaled to a largest coefficient of 1, columns by their
// typical size, and the Newton system of each step, quasi-definite after a
// small regularisation, factored as L D L^T in a band.
#include "motion/banded_lp.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows by rows over the free columns.
struct sparse_rows {
    std::vector<int> start{0};
    std::vector<int> col;
    std::vector<double> val;
    std::vector<double> rhs;
    int size() const { return static_cast<int>(rhs.size()); }
};

// Lower band of a symmetric matrix of order n, half-bandwidth b: entry
// (i, i - d) at i (b + 1) + d.
struct band {
    int n = 0;
    int b = 0;
    std::vector<double> a;
    std::vector<double> d;

    void reset(int order, int width)
    {
        n = order;
        b = width;
        a.assign(static_cast<std::size_t>(n) * (b + 1), 0.0);
        d.assign(static_cast<std::size_t>(n), 0.0);
    }
    double& at(int i, int j) { return a[static_cast<std::size_t>(i) * (b + 1) + (i - j)]; }
    void add(int i, int j, double v)
    {
        if (i < j)
            std::swap(i, j);
        at(i, j) += v;
    }
    // L D L^T in place: L below the diagonal (unit diagonal implied), D apart.
    void factor()
    {
        for (int i = 0; i < n; ++i) {
            const int lo = std::max(0, i - b);
            for (int j = lo; j < i; ++j) {
                double s = at(i, j);
                for (int k = std::max(lo, j - b); k < j; ++k)
                    s -= at(i, k) * d[k] * at(j, k);
                at(i, j) = s / d[j];
            }
            double s = at(i, i);
            for (int k = lo; k < i; ++k)
                s -= at(i, k) * at(i, k) * d[k];
            if (std::fabs(s) < 1e-300)
                s = s < 0.0 ? -1e-300 : 1e-300;
            d[i] = s;
        }
    }
    void solve(std::vector<double>& r)
    {
        for (int i = 0; i < n; ++i) {
            double s = r[i];
            for (int k = std::max(0, i - b); k < i; ++k)
                s -= at(i, k) * r[k];
            r[i] = s;
        }
        for (int i = 0; i < n; ++i)
            r[i] /= d[i];
        for (int i = n - 1; i >= 0; --i) {
            double s = r[i];
            for (int k = i + 1; k <= std::min(n - 1, i + b); ++k)
                s -= at(k, i) * r[k];
            r[i] = s;
        }
    }
};

// A bound this far beyond the scaled columns (of order 1) never binds; kept,
// its slack would dwarf the others'.
constexpr double SLACK_ROW = 1e8;

void add_scaled_row(sparse_rows& rows, const std::vector<int>& c, const std::vector<double>& v, double rhs,
                    bool equality = false)
{
    double big = 0.0;
    for (double x : v)
        big = std::max(big, std::fabs(x));
    if (!(big > 0.0) || (!equality && rhs / big > SLACK_ROW))
        return;
    for (std::size_t e = 0; e < c.size(); ++e) {
        rows.col.push_back(c[e]);
        rows.val.push_back(v[e] / big);
    }
    rows.start.push_back(static_cast<int>(rows.col.size()));
    rows.rhs.push_back(rhs / big);
}

double max_step(const std::vector<double>& v, const std::vector<double>& dv)
{
    double a = 1.0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (dv[i] < 0.0)
            a = std::min(a, -v[i] / dv[i]);
    return a;
}

}  // namespace

banded_lp_status solve_banded_lp(const banded_lp& lp, const std::vector<double>& col_scale, std::vector<double>& z)
{
    const int ncols = lp.ncols;
    const int vps = lp.vars_per_station;
    // Free columns, scaled; fixed ones keep their value.
    std::vector<int> free_of(ncols, -1);
    std::vector<int> col_of;
    std::vector<double> sc(ncols, 1.0);
    for (int j = 0; j < ncols; ++j) {
        sc[j] = col_scale[j] > 0.0 ? col_scale[j] : 1.0;
        if (lp.col_lo[j] == lp.col_hi[j]) {
            z[j] = lp.col_lo[j];
            continue;
        }
        free_of[j] = static_cast<int>(col_of.size());
        col_of.push_back(j);
    }
    const int nf = static_cast<int>(col_of.size());

    sparse_rows E, G;
    std::vector<int> c;
    std::vector<double> v;
    const int nrows = static_cast<int>(lp.row_lo.size());
    for (int r = 0; r < nrows; ++r) {
        c.clear();
        v.clear();
        double fixed = 0.0;
        for (int e = lp.start[r]; e < lp.start[r + 1]; ++e) {
            const int j = lp.col[e];
            if (free_of[j] < 0) {
                fixed += lp.val[e] * z[j];
            } else {
                c.push_back(free_of[j]);
                v.push_back(lp.val[e] * sc[j]);
            }
        }
        if (c.empty())
            continue;
        if (lp.row_lo[r] == lp.row_hi[r]) {
            add_scaled_row(E, c, v, lp.row_lo[r] - fixed, true);
            continue;
        }
        if (lp.row_hi[r] < HUGE_VAL)
            add_scaled_row(G, c, v, lp.row_hi[r] - fixed);
        if (lp.row_lo[r] > -HUGE_VAL) {
            std::vector<double> neg(v.size());
            for (std::size_t e = 0; e < v.size(); ++e)
                neg[e] = -v[e];
            add_scaled_row(G, c, neg, -(lp.row_lo[r] - fixed));
        }
    }
    for (int f = 0; f < nf; ++f) {
        const int j = col_of[f];
        if (lp.col_hi[j] < HUGE_VAL)
            add_scaled_row(G, {f}, {1.0}, lp.col_hi[j] / sc[j]);
        if (lp.col_lo[j] > -HUGE_VAL)
            add_scaled_row(G, {f}, {-1.0}, -lp.col_lo[j] / sc[j]);
    }
    const int ne = E.size();
    const int ng = G.size();

    // Unknowns of the Newton system in station order: the free columns of a
    // station, then the equalities whose last station it is.
    const int nstations = (ncols + vps - 1) / vps;
    std::vector<int> eq_last(ne, 0);
    std::vector<int> per_station(static_cast<std::size_t>(nstations) + 1, 0);
    for (int f = 0; f < nf; ++f)
        ++per_station[col_of[f] / vps + 1];
    for (int e = 0; e < ne; ++e) {
        int last = 0;
        for (int q = E.start[e]; q < E.start[e + 1]; ++q)
            last = std::max(last, col_of[E.col[q]] / vps);
        eq_last[e] = last;
        ++per_station[last + 1];
    }
    for (int k = 0; k < nstations; ++k)
        per_station[k + 1] += per_station[k];
    std::vector<int> fill(per_station.begin(), per_station.end() - 1);
    std::vector<int> pos_col(nf), pos_eq(ne);
    for (int f = 0; f < nf; ++f)
        pos_col[f] = fill[col_of[f] / vps]++;
    for (int e = 0; e < ne; ++e)
        pos_eq[e] = fill[eq_last[e]]++;
    const int n = nf + ne;
    int width = 0;
    for (int i = 0; i < ng; ++i) {
        int lo = n, hi = 0;
        for (int q = G.start[i]; q < G.start[i + 1]; ++q) {
            lo = std::min(lo, pos_col[G.col[q]]);
            hi = std::max(hi, pos_col[G.col[q]]);
        }
        width = std::max(width, hi - lo);
    }
    for (int e = 0; e < ne; ++e)
        for (int q = E.start[e]; q < E.start[e + 1]; ++q)
            width = std::max(width, std::abs(pos_eq[e] - pos_col[E.col[q]]));

    // Minimise c.z, c the objective negated and scaled to a largest term of 1.
    std::vector<double> cost(nf);
    double cbig = 0.0;
    for (int f = 0; f < nf; ++f) {
        cost[f] = -lp.obj[col_of[f]] * sc[col_of[f]];
        cbig = std::max(cbig, std::fabs(cost[f]));
    }
    if (cbig > 0.0)
        for (double& x : cost)
            x /= cbig;

    std::vector<double> x(nf), y(ne, 0.0), s(ng), lam(ng, 1.0);
    for (int f = 0; f < nf; ++f)
        x[f] = z[col_of[f]] / sc[col_of[f]];
    auto row_dot = [](const sparse_rows& R, int i, const std::vector<double>& w) {
        double t = 0.0;
        for (int q = R.start[i]; q < R.start[i + 1]; ++q)
            t += R.val[q] * w[R.col[q]];
        return t;
    };
    for (int i = 0; i < ng; ++i)
        s[i] = std::max(G.rhs[i] - row_dot(G, i, x), 1.0);

    std::vector<double> rd(nf), rp(ne), rg(ng), W(ng), rc(ng), rhs(n), dx(nf), dy(ne), dl(ng), ds(ng), dl_aff(ng),
        ds_aff(ng);
    band K;
    double hbig = 1.0;
    for (double h : G.rhs)
        hbig = std::max(hbig, std::fabs(h));
    bool last_try = false;
    for (int iter = 0; iter < 120; ++iter) {
        // Residuals.
        for (int f = 0; f < nf; ++f)
            rd[f] = cost[f];
        for (int e = 0; e < ne; ++e)
            for (int q = E.start[e]; q < E.start[e + 1]; ++q)
                rd[E.col[q]] -= E.val[q] * y[e];
        for (int i = 0; i < ng; ++i)
            for (int q = G.start[i]; q < G.start[i + 1]; ++q)
                rd[G.col[q]] += G.val[q] * lam[i];
        double err_p = 0.0, err_d = 0.0, mu = 0.0;
        for (int e = 0; e < ne; ++e) {
            rp[e] = row_dot(E, e, x) - E.rhs[e];
            err_p = std::max(err_p, std::fabs(rp[e]));
        }
        for (int i = 0; i < ng; ++i) {
            rg[i] = row_dot(G, i, x) + s[i] - G.rhs[i];
            err_p = std::max(err_p, std::fabs(rg[i]));
            mu += s[i] * lam[i];
        }
        for (double r : rd)
            err_d = std::max(err_d, std::fabs(r));
        mu = ng > 0 ? mu / ng : 0.0;
        // Converged, or as near as the rounding lets the steps go.
        const bool done = err_p <= 1e-9 * hbig && err_d <= 1e-9 && mu <= 1e-9;
        const bool near = err_p <= 1e-7 * hbig && err_d <= 1e-7 && mu <= 1e-8;
        if (done || (near && last_try)) {
            for (int f = 0; f < nf; ++f)
                z[col_of[f]] = x[f] * sc[col_of[f]];
            return BANDED_LP_OPTIMAL;
        }
        if (last_try)
            break;

        // The Newton matrix [G'WG + dI, -E'; -E, -dI].
        K.reset(n, width);
        for (int i = 0; i < ng; ++i) {
            W[i] = lam[i] / s[i];
            for (int q = G.start[i]; q < G.start[i + 1]; ++q)
                for (int p = G.start[i]; p <= q; ++p)
                    K.add(pos_col[G.col[q]], pos_col[G.col[p]], W[i] * G.val[q] * G.val[p]);
        }
        for (int f = 0; f < nf; ++f)
            K.add(pos_col[f], pos_col[f], 1e-10);
        for (int e = 0; e < ne; ++e) {
            K.add(pos_eq[e], pos_eq[e], -1e-10);
            for (int q = E.start[e]; q < E.start[e + 1]; ++q)
                K.add(pos_eq[e], pos_col[E.col[q]], -E.val[q]);
        }
        K.factor();

        // One solve for a complementarity residual rc: the steps dx, dy, dl, ds.
        auto newton = [&](const std::vector<double>& r_c) {
            std::fill(rhs.begin(), rhs.end(), 0.0);
            for (int f = 0; f < nf; ++f)
                rhs[pos_col[f]] = -rd[f];
            for (int i = 0; i < ng; ++i) {
                const double t = W[i] * (rg[i] - r_c[i] / lam[i]);
                for (int q = G.start[i]; q < G.start[i + 1]; ++q)
                    rhs[pos_col[G.col[q]]] -= G.val[q] * t;
            }
            for (int e = 0; e < ne; ++e)
                rhs[pos_eq[e]] = rp[e];
            K.solve(rhs);
            for (int f = 0; f < nf; ++f)
                dx[f] = rhs[pos_col[f]];
            for (int e = 0; e < ne; ++e)
                dy[e] = rhs[pos_eq[e]];
            for (int i = 0; i < ng; ++i) {
                dl[i] = W[i] * (row_dot(G, i, dx) + rg[i] - r_c[i] / lam[i]);
                ds[i] = -(r_c[i] + s[i] * dl[i]) / lam[i];
            }
        };
        // Predictor.
        for (int i = 0; i < ng; ++i)
            rc[i] = s[i] * lam[i];
        newton(rc);
        const double ap = max_step(s, ds), ad = max_step(lam, dl);
        double mu_aff = 0.0;
        for (int i = 0; i < ng; ++i)
            mu_aff += (s[i] + ap * ds[i]) * (lam[i] + ad * dl[i]);
        mu_aff = ng > 0 ? mu_aff / ng : 0.0;
        const double sigma = mu > 0.0 ? std::pow(mu_aff / mu, 3.0) : 0.0;
        ds_aff = ds;
        dl_aff = dl;
        // Corrector.
        for (int i = 0; i < ng; ++i)
            rc[i] = s[i] * lam[i] + ds_aff[i] * dl_aff[i] - sigma * mu;
        newton(rc);
        const double step_p = std::min(1.0, 0.995 * max_step(s, ds));
        const double step_d = std::min(1.0, 0.995 * max_step(lam, dl));
        bool finite = std::isfinite(step_p) && std::isfinite(step_d);
        for (int f = 0; f < nf && finite; ++f)
            finite = std::isfinite(dx[f]);
        for (int e = 0; e < ne && finite; ++e)
            finite = std::isfinite(dy[e]);
        for (int i = 0; i < ng && finite; ++i)
            finite = std::isfinite(ds[i]) && std::isfinite(dl[i]);
        // A step the rounding has spoilt is not taken: the iterate stays.
        if (!finite || !(step_p > 0.0) || !(step_d > 0.0)) {
            last_try = true;
            continue;
        }
        for (int f = 0; f < nf; ++f)
            x[f] += step_p * dx[f];
        for (int i = 0; i < ng; ++i) {
            s[i] += step_p * ds[i];
            lam[i] += step_d * dl[i];
        }
        for (int e = 0; e < ne; ++e)
            y[e] += step_d * dy[e];
    }
    for (int f = 0; f < nf; ++f)
        z[col_of[f]] = x[f] * sc[col_of[f]];
    return BANDED_LP_NOT_CONVERGED;
}
