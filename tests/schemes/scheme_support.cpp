/*
 * Makes random runs and measures solved ones. One scaled monomial derivative underlies both the
 * evaluation of a segment and the constraint matrix; the evaluation in turn serves the residual
 * check and the quadrature of the objective. The minimum check joins these parts: it finds
 * coefficient changes that keep the constraints, then evaluates the objective on changed copies of
 * the run. A solve overwrites the blocks in place, so the data to compare with must be copied
 * beforehand.
 */
#include "scheme_support.h"

#include <algorithm>
#include <cmath>

namespace {

// (d^q/dt^q t^r) / q!, from the falling factorial.
double mono_deriv(int r, int q, double t)
{
    // Without this exit, t = 0 would raise zero to a negative power and multiply the infinity by a
    // zero factor, giving NaN.
    if (r < q)
        return 0.0;
    double f = 1.0;
    // The product is the binomial coefficient: r = 5, q = 2 gives 5/1 * 4/2 = 10.
    for (int i = 0; i < q; ++i)
        f *= static_cast<double>(r - i) / static_cast<double>(i + 1);
    return f * std::pow(t, r - q);
}

// Gauss-Legendre nodes and weights on [-1, 1], by Newton's method.
struct gauss_rule {
    std::vector<double> x, w;
};

gauss_rule make_gauss(int n)
{
    gauss_rule g;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        // The starting guess is close enough for Newton to reach the i-th root: for n = 8, i = 0
        // it is about 0.962 and the root is about 0.960. Nodes come out in descending order.
        double z = std::cos(pi * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            // Three-term recurrence; it leaves the Legendre polynomial of degree n in p1 and that
            // of degree n - 1 in p0, which the derivative below needs.
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16)
                break;
        }
        g.x.push_back(z);
        g.w.push_back(2.0 / ((1.0 - z * z) * dp * dp));
    }
    return g;
}

// Eight points integrate degree 15 exactly. Rows reach degree 8 at most, so a squared first
// derivative has degree 14 and the objective carries no quadrature error beyond rounding.
const gauss_rule& gauss8()
{
    static const gauss_rule g = make_gauss(8);
    return g;
}

// A free coefficient, row r of block k. The coordinate is not stored, since the minimum check
// handles one at a time.
struct var_ref {
    int k, r;
};

}  // namespace

run_data::run_data(int n_, int dim_)
    : n(n_), dim(dim_), store(n_ + 1, std::vector<double>(ROWS * dim_, 0.0)), lens(n_, 1.0), precs(n_ + 1, 0.0)
{
    // The pointers lead into the inner vectors of store, so those must not be resized while blocks
    // is in use.
    for (auto& b : store)
        blocks.push_back(b.data());
}

run_data::run_data(const run_data& other)
    : n(other.n), dim(other.dim), store(other.store), lens(other.lens), precs(other.precs)
{
    // Copied pointers would still lead into the other run, and solving the copy would then
    // overwrite the original; they are rebuilt from this run's own store.
    for (auto& b : store)
        blocks.push_back(b.data());
}

bool same_blocks(const run_data& x, const run_data& y)
{
    return x.store == y.store;
}

double max_rel_diff(const run_data& x, const run_data& y, const std::vector<int>& degrees)
{
    double worst = 0.0;
    for (int k = 0; k < x.n; ++k) {
        for (int c = 0; c < x.dim; ++c) {
            // Row 0 is left out of the scale: positions can lie far from the origin and would hide
            // differences in shape. The factor L^r turns a row into its contribution at the
            // segment's end, so a coefficient 0.002 in row 3 with L = 10 counts as 2.
            double scale = 0.0;
            for (int r = 1; r <= degrees[k]; ++r) {
                const double Lr = std::pow(x.lens[k], r);
                scale = std::max({scale, std::fabs(x.a(k, r, c)) * Lr, std::fabs(y.a(k, r, c)) * Lr});
            }
            if (scale == 0.0)
                scale = 1.0;
            for (int r = 0; r <= degrees[k]; ++r) {
                const double Lr = std::pow(x.lens[k], r);
                worst = std::max(worst, std::fabs(x.a(k, r, c) - y.a(k, r, c)) * Lr / scale);
            }
            // The last point starts no segment, so it is judged on the scale of the segment that
            // ends there.
            if (k == x.n - 1)
                worst = std::max(worst, std::fabs(x.a(k + 1, 0, c) - y.a(k + 1, 0, c)) / scale);
        }
    }
    return worst;
}

run_data random_run(std::mt19937& gen, int n, int dim, double spacing)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    run_data run(n, dim);
    // Markers go in first; the points and the end terms written later replace those in their own
    // rows. A stray write to another row then shows as a changed marker.
    double marker = 1000.0;
    for (int k = 0; k <= n; ++k)
        for (int r = 1; r < ROWS; ++r)
            for (int c = 0; c < dim; ++c)
                run.a(k, r, c) = (marker += 1.0);
    auto unit = [&](std::vector<double>& v) {
        double s = 0.0;
        // Redraws vectors shorter than 0.1, whose direction would be poorly determined by the
        // division.
        do {
            s = 0.0;
            for (double& x : v) {
                x = u(gen);
                s += x * x;
            }
        } while (s < 0.01);
        for (double& x : v)
            x /= std::sqrt(s);
    };
    std::vector<double> dir(dim);
    for (int c = 0; c < dim; ++c)
        run.a(0, 0, c) = 200.0 * u(gen);
    for (int k = 0; k < n; ++k) {
        unit(dir);
        const double len = spacing * (1.0 + 0.5 * u(gen));
        for (int c = 0; c < dim; ++c)
            run.a(k + 1, 0, c) = run.a(k, 0, c) + len * dir[c];
        // The length is measured again from the stored points, so that lens agrees with their
        // rounded coordinates and not with the drawn len.
        double chord = 0.0;
        for (int c = 0; c < dim; ++c) {
            const double d = run.a(k + 1, 0, c) - run.a(k, 0, c);
            chord += d * d;
        }
        run.lens[k] = std::sqrt(chord);
    }
    // Visits blocks 0 and n alone; the step is n, so n must be at least 1.
    for (int end = 0; end <= n; end += n) {
        unit(dir);
        for (int c = 0; c < dim; ++c) {
            run.a(end, 1, c) = dir[c];
            // Dividing by spacing^(r-1) keeps the rows comparable: with spacing 60, row 2 is at
            // most 1/60 and contributes up to 60 over a length of 60.
            run.a(end, 2, c) = u(gen) / spacing;
            run.a(end, 3, c) = u(gen) / (spacing * spacing);
        }
    }
    std::uniform_real_distribution<double> pr(0.0, 0.2 * spacing);
    for (double& p : run.precs)
        p = pr(gen);
    return run;
}

std::vector<int> degrees_of(int n, int first, int inner, int last)
{
    // The ends are set after the fill, so with n = 2 the inner degree disappears, and with n = 1
    // the last degree wins.
    std::vector<int> d(n, inner);
    d[0] = first;
    d[n - 1] = last;
    return d;
}

double seg_deriv(const run_data& run, int k, int d, int q, double t, int c)
{
    double s = 0.0;
    for (int r = q; r <= d; ++r)
        s += mono_deriv(r, q, t) * run.a(k, r, c);
    return s;
}

std::vector<std::vector<double>> start_terms(const run_data& run)
{
    std::vector<std::vector<double>> s(run.dim, std::vector<double>(4, 0.0));
    for (int c = 0; c < run.dim; ++c)
        for (int q = 1; q < 4; ++q)
            s[c][q] = run.a(0, q, c);
    return s;
}

std::vector<std::vector<double>> end_terms(const run_data& run)
{
    std::vector<std::vector<double>> s(run.dim, std::vector<double>(4, 0.0));
    for (int c = 0; c < run.dim; ++c)
        for (int q = 1; q < 4; ++q)
            s[c][q] = run.a(run.n, q, c);
    return s;
}

double constraint_residual(const run_data& run, const std::vector<int>& degrees,
                           const std::vector<std::vector<double>>& start, const std::vector<std::vector<double>>& ends)
{
    double worst = 0.0;
    for (int c = 0; c < run.dim; ++c) {
        for (int k = 0; k < run.n; ++k) {
            const double L = run.lens[k];
            for (int q = 0; q < 4; ++q) {
                // The scale adds absolute values, so terms that cancel each other do not make
                // ordinary rounding look like a large relative error.
                double scale = 0.0;
                for (int r = q; r <= degrees[k]; ++r)
                    scale += std::fabs(mono_deriv(r, q, L) * run.a(k, r, c));
                if (k == 0 && q > 0) {
                    // The start terms themselves.
                    const double e = std::fabs(run.a(0, q, c) - start[c][q]);
                    worst = std::max(worst, e / std::max(scale, 1e-300));
                }
                double target = 0.0;
                // Row q of the next block is that segment's scaled derivative at t = 0, so
                // comparing with it tests continuity. The last segment has no successor and takes
                // the required end terms instead.
                if (q == 0)
                    target = run.a(k + 1, 0, c);
                else if (k < run.n - 1)
                    target = run.a(k + 1, q, c);
                else
                    target = ends[c][q];
                scale += std::fabs(target);
                const double e = std::fabs(seg_deriv(run, k, degrees[k], q, L, c) - target);
                worst = std::max(worst, scale > 0.0 ? e / scale : e);
            }
        }
    }
    return worst;
}

double objective(const run_data& run, const std::vector<int>& degrees, const objective_terms& terms, int c)
{
    const gauss_rule& g = gauss8();
    double J = 0.0;
    for (int k = 0; k < run.n; ++k) {
        const double L = run.lens[k];
        double len = 0.0, curv = 0.0;
        for (std::size_t i = 0; i < g.x.size(); ++i) {
            // Maps a node from [-1, 1] to [0, L]; the factor 0.5 * L in the sums belongs to the
            // same change of variable.
            const double t = 0.5 * L * (g.x[i] + 1.0);
            const double d1 = seg_deriv(run, k, degrees[k], 1, t, c);
            const double d2 = seg_deriv(run, k, degrees[k], 2, t, c);
            len += 0.5 * L * g.w[i] * d1 * d1;
            curv += 0.5 * L * g.w[i] * d2 * d2;
        }
        J += terms.seg_w[k] * (terms.len_w * len + terms.curv_w * curv);
    }
    for (std::size_t j = 0; j < terms.point_w.size(); ++j) {
        // Weight 0 marks a fixed point and must not reach the division. With weight 4, a point
        // moved by 2 adds 1.
        if (terms.point_w[j] > 0.0) {
            const double d = run.a(static_cast<int>(j), 0, c) - terms.orig[j];
            J += d * d / terms.point_w[j];
        }
    }
    return J;
}

double minimum_defect(const run_data& run, const std::vector<int>& degrees, const objective_terms& terms, int c,
                      std::mt19937& gen, int trials, bool* decreased)
{
    const int n = run.n;
    std::vector<var_ref> vars;
    for (int k = 0; k < n; ++k)
        for (int r = (k == 0 ? 4 : 1); r <= degrees[k]; ++r)
            vars.push_back({k, r});
    for (std::size_t j = 0; j < terms.point_w.size(); ++j)
        if (terms.point_w[j] > 0.0)
            vars.push_back({static_cast<int>(j), 0});
    const std::size_t nf = vars.size();
    // Each segment has four conditions at its end, orders 0..3. Five segments of degree 6 with
    // fixed points have 3 + 4 * 6 = 27 free coefficients against 20 conditions, leaving at least 7
    // directions.
    const int nc = 4 * n;

    // Linearised constraints on a perturbation of the free variables.
    std::vector<double> Aflat(static_cast<std::size_t>(nc) * nf, 0.0);
    auto A = [&Aflat, nf](int i, std::size_t j) -> double& { return Aflat[static_cast<std::size_t>(i) * nf + j]; };
    for (std::size_t v = 0; v < nf; ++v) {
        const var_ref x = vars[v];
        for (int q = 0; q < 4; ++q) {
            if (x.k < n && x.r >= q)
                A(4 * x.k + q, v) += mono_deriv(x.r, q, run.lens[x.k]);
            // The next segment's start term of order q (the point for q 0).
            if (x.k >= 1 && x.r == q && (q == 0 || x.k < n))
                A(4 * (x.k - 1) + q, v) -= 1.0;
        }
    }
    // Null space by Gauss-Jordan elimination on the column-equilibrated matrix.
    std::vector<double> scale(nf, 1.0);
    // Column entries grow like L^r, about 4e9 for L = 40 and r = 6. Scaling the largest entry to 1
    // gives the fixed pivot threshold below a meaning.
    for (std::size_t v = 0; v < nf; ++v) {
        double s = 0.0;
        for (int i = 0; i < nc; ++i)
            s = std::max(s, std::fabs(A(i, v)));
        if (s > 0.0) {
            scale[v] = s;
            for (int i = 0; i < nc; ++i)
                A(i, v) /= s;
        }
    }
    std::vector<int> pivot_col;
    int row = 0;
    for (std::size_t v = 0; v < nf && row < nc; ++v) {
        int best = row;
        for (int i = row + 1; i < nc; ++i)
            if (std::fabs(A(i, v)) > std::fabs(A(best, v)))
                best = i;
        // No usable pivot: the column stays free and later yields a basis vector, while the row
        // waits for the next column.
        if (std::fabs(A(best, v)) < 1e-10)
            continue;
        for (std::size_t j = 0; j < nf; ++j)
            std::swap(A(row, j), A(best, j));
        const double p = A(row, v);
        for (std::size_t j = 0; j < nf; ++j)
            A(row, j) /= p;
        // Rows above the pivot are cleared too, so the free columns can be read off directly
        // without back substitution.
        for (int i = 0; i < nc; ++i) {
            if (i == row || A(i, v) == 0.0)
                continue;
            const double f = A(i, v);
            for (std::size_t j = 0; j < nf; ++j)
                A(i, j) -= f * A(row, j);
        }
        pivot_col.push_back(static_cast<int>(v));
        ++row;
    }
    std::vector<bool> is_pivot(nf, false);
    for (int pc : pivot_col)
        is_pivot[pc] = true;
    std::vector<std::vector<double>> basis;
    for (std::size_t f = 0; f < nf; ++f) {
        if (is_pivot[f])
            continue;
        // One free variable is set to 1 and the other free ones to 0; row i then fixes the
        // variable pivot_col[i]. Dividing by scale returns to real coefficients.
        std::vector<double> y(nf, 0.0);
        y[f] = 1.0;
        for (std::size_t i = 0; i < pivot_col.size(); ++i)
            y[pivot_col[i]] = -A(i, f);
        for (std::size_t j = 0; j < nf; ++j)
            y[j] /= scale[j];
        basis.push_back(y);
    }

    std::normal_distribution<double> nd(0.0, 1.0);
    const double J0 = objective(run, degrees, terms, c);
    double worst = 0.0;
    *decreased = false;
    for (int t = 0; t < trials && !basis.empty(); ++t) {
        std::vector<double> z(nf, 0.0);
        for (const auto& b : basis) {
            const double w = nd(gen);
            for (std::size_t j = 0; j < nf; ++j)
                z[j] += w * b[j];
        }
        // Curvature of the objective along z alone: the perturbation as a run.
        run_data dz(run);
        for (auto& blk : dz.store)
            std::fill(blk.begin(), blk.end(), 0.0);
        objective_terms zterms = terms;
        // With zero original points the objective has no linear part, so its value for dz is the
        // pure quadratic term along z.
        std::fill(zterms.orig.begin(), zterms.orig.end(), 0.0);
        for (std::size_t j = 0; j < nf; ++j)
            dz.a(vars[j].k, vars[j].r, c) = z[j];
        const double Q = objective(dz, degrees, zterms, c);
        if (!(Q > 0.0))
            continue;
        // Makes the quadratic term equal to J0, so the probes are neither lost in rounding nor
        // dominated by it: J0 = 9 and Q = 4 give 1.5, and 1.5^2 * 4 = 9.
        const double step = std::sqrt(J0 / Q);
        run_data plus(run), minus(run);
        for (std::size_t j = 0; j < nf; ++j) {
            plus.a(vars[j].k, vars[j].r, c) += step * z[j];
            minus.a(vars[j].k, vars[j].r, c) -= step * z[j];
        }
        const double Jp = objective(plus, degrees, terms, c);
        const double Jm = objective(minus, degrees, terms, c);
        // The objective is quadratic, so two probes separate slope from curvature. J0 = 4, Jp =
        // 10, Jm = 6 give gz = 2 and zbz = 4, a defect of 2 / sqrt(16) = 0.5, tau = -0.25 and a
        // best value of 3.75.
        const double gz = 0.5 * (Jp - Jm);
        const double zbz = 0.5 * (Jp + Jm - 2.0 * J0);
        worst = std::max(worst, std::fabs(gz) / std::sqrt(J0 * std::max(zbz, 1e-300)));
        // The best step along z: a non-zero slope shows as a decrease there.
        const double tau = zbz > 0.0 ? -gz / (2.0 * zbz) : 0.0;
        run_data best(run);
        for (std::size_t j = 0; j < nf; ++j)
            best.a(vars[j].k, vars[j].r, c) += tau * step * z[j];
        const double Jb = objective(best, degrees, terms, c);
        // Allows for rounding. The best step lowers J0 by the fraction defect^2 / 4, so a defect
        // above about 2e-6 crosses this floor.
        const double floor = J0 * (1.0 - 1e-12);
        if (Jp < floor || Jm < floor || Jb < floor)
            *decreased = true;
    }
    return worst;
}
