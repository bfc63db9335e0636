#include "schemes/band_system.h"
#include "schemes/schemes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

// Bytes per equation of the order-indexed storage.
constexpr std::size_t order_bytes(std::size_t dim)
{
    return 3 * sizeof(int) + 2 * sizeof(double) + dim * (6 * sizeof(double) + sizeof(long double));
}

}  // namespace

band_work& thread_band_work()
{
    thread_local band_work w;
    return w;
}

std::size_t band_bytes(const band_work& w)
{
    return sizeof(int) * (w.row_pos.capacity() + w.col_pos.capacity() + w.piv.capacity()) +
           sizeof(double) * (w.row_scale.capacity() + w.col_scale.capacity() + w.rhs.capacity() + w.y.capacity() +
                             w.band.capacity() + w.weights.capacity() + w.given.capacity() +
                             w.magnitude.capacity() + w.previous.capacity() +
                             w.first.capacity()) +
           sizeof(long double) * w.residual.capacity() + sizeof(band_refine_side) * w.sides.capacity();
}

band_trim::~band_trim()
{
    if (band_bytes(w) > BAND_KEEP_BYTES)
        w = band_work();
}

bool band_prepare(band_work& w, std::size_t order, int dim)
{
    const std::size_t nrhs = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    if (order > static_cast<std::size_t>(INT_MAX) || order > C3_WORK_LIMIT / order_bytes(nrhs))
        return false;
    w.order = static_cast<int>(order);
    w.dim = static_cast<int>(nrhs);
    return fit_work(w.row_pos, order, -1) && fit_work(w.col_pos, order, -1) && fit_work(w.row_scale, order, 1.0) &&
           fit_work(w.col_scale, order, 1.0) && fit_work(w.rhs, order * nrhs, 0.0) &&
           fit_work(w.y, order * nrhs, 0.0) && fit_work(w.piv, order, 0) && fit_work(w.given, order * nrhs, 0.0) &&
           fit_work(w.residual, order * nrhs, 0.0L) && fit_work(w.magnitude, order * nrhs, 0.0) &&
           fit_work(w.previous, order * nrhs, 0.0) && fit_work(w.first, order * nrhs, 0.0) &&
           fit_work(w.sides, nrhs, band_refine_side{});
}

bool band_alloc(band_work& w)
{
    const std::size_t order = static_cast<std::size_t>(w.order);
    const std::size_t lda = 2 * static_cast<std::size_t>(w.ml) + static_cast<std::size_t>(w.mu) + 1;
    const std::size_t used = order * order_bytes(static_cast<std::size_t>(w.dim));
    if (lda > static_cast<std::size_t>(INT_MAX) ||
        (order != 0 && lda > (C3_WORK_LIMIT - used) / sizeof(double) / order))
        return false;
    w.lda = static_cast<int>(lda);
    return fit_work(w.band, lda * order, 0.0);
}

int band_solve(band_work& w)
{
    const int n = w.order;
    if (fact_band(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data()) != 0)
        return SCHEME_SINGULAR;
    const std::size_t m = static_cast<std::size_t>(n);
    for (int b = 0; b < w.dim; ++b) {
        const double* dense = w.rhs.data() + static_cast<std::size_t>(b) * m;
        double* y = w.y.data() + static_cast<std::size_t>(b) * m;
        for (int i = 0; i < n; ++i)
            y[w.row_pos[i]] = w.row_scale[i] * dense[i];
    }
    subst_band(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), w.y.data(), w.dim, n);
    for (int b = 0; b < w.dim; ++b) {
        double* dense = w.rhs.data() + static_cast<std::size_t>(b) * m;
        const double* y = w.y.data() + static_cast<std::size_t>(b) * m;
        for (int j = 0; j < n; ++j)
            dense[j] = w.col_scale[j] * y[w.col_pos[j]];
    }
    return SCHEME_OK;
}

void band_keep_given(band_work& w)
{
    std::copy(w.rhs.begin(), w.rhs.end(), w.given.begin());
}

void band_start_residual(band_work& w)
{
    const std::size_t count = w.given.size();
    for (std::size_t i = 0; i < count; ++i) {
        w.residual[i] = w.given[i];
        w.magnitude[i] = std::fabs(w.given[i]);
    }
}

double band_backward_error(const band_work& w, int b)
{
    const std::size_t m = static_cast<std::size_t>(w.order);
    const std::size_t base = static_cast<std::size_t>(b) * m;
    double worst = 0.0;
    for (std::size_t i = base; i < base + m; ++i) {
        const double r = std::fabs(static_cast<double>(w.residual[i]));
        if (r == 0.0)
            continue;
        const double e = r / w.magnitude[i];
        if (!(e <= worst))
            worst = e;  // a NaN stays
    }
    return worst;
}

namespace {

// Copies right side b from one dense vector block to another.
void copy_side(const band_work& w, const work_vector& from, work_vector& to, int b)
{
    const std::ptrdiff_t m = w.order;
    std::copy(from.begin() + b * m, from.begin() + (b + 1) * m, to.begin() + b * m);
}

}  // namespace

void band_refine_begin(band_work& w, bool retried_only)
{
    for (band_refine_side& side : w.sides) {
        side.active = !retried_only || side.retry;
        side.correct = false;
    }
}

bool band_refine_decide(band_work& w, int step)
{
    bool any = false;
    for (int b = 0; b < w.dim; ++b) {
        band_refine_side& side = w.sides[static_cast<std::size_t>(b)];
        side.correct = false;
        if (!side.active)
            continue;
        const double error = band_backward_error(w, b);
        side.error = error;
        if (step > 0 && !(error < 0.5 * side.last)) {
            // The last step did not halve the error: keep the better one.
            if (!(error <= side.last)) {
                copy_side(w, w.previous, w.rhs, b);
                side.error = side.last;
            }
            side.active = false;
        } else if (!(error > BAND_REFINE_TOLERANCE) || step == BAND_REFINE_STEPS) {
            side.active = false;
        } else {
            copy_side(w, w.rhs, w.previous, b);
            side.last = error;
            side.correct = true;
            any = true;
        }
    }
    return any;
}

void band_correct(band_work& w)
{
    const int n = w.order;
    const std::size_t m = static_cast<std::size_t>(n);
    for (int b = 0; b < w.dim; ++b) {
        const std::size_t base = static_cast<std::size_t>(b) * m;
        for (int i = 0; i < n; ++i)
            w.y[base + static_cast<std::size_t>(w.row_pos[i])] =
                w.row_scale[i] * static_cast<double>(w.residual[base + static_cast<std::size_t>(i)]);
    }
    subst_band(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), w.y.data(), w.dim, n);
    for (int b = 0; b < w.dim; ++b) {
        if (!w.sides[static_cast<std::size_t>(b)].correct)
            continue;
        ++w.refine_steps;
        const std::size_t base = static_cast<std::size_t>(b) * m;
        for (int j = 0; j < n; ++j)
            w.rhs[base + static_cast<std::size_t>(j)] +=
                w.col_scale[j] * w.y[base + static_cast<std::size_t>(w.col_pos[j])];
    }
}

bool band_mark_retry(band_work& w)
{
    bool any = false;
    for (band_refine_side& side : w.sides) {
        side.first = side.error;
        side.retry = side.error > BAND_RETRY_ERROR || side.error != side.error;
        any = any || side.retry;
    }
    if (any)
        std::copy(w.rhs.begin(), w.rhs.end(), w.first.begin());
    return any;
}

void band_unscaled_restart(band_work& w)
{
    std::fill(w.row_scale.begin(), w.row_scale.end(), 1.0);
    std::fill(w.col_scale.begin(), w.col_scale.end(), 1.0);
    std::copy(w.given.begin(), w.given.end(), w.rhs.begin());
    std::fill(w.band.begin(), w.band.end(), 0.0);
}

void band_keep_better(band_work& w, bool solved)
{
    for (int b = 0; b < w.dim; ++b) {
        const band_refine_side& side = w.sides[static_cast<std::size_t>(b)];
        if (!solved || !side.retry || !(side.error < side.first))
            copy_side(w, w.first, w.rhs, b);
    }
}

double band_length_scale(double L)
{
    if (!(L > 0.0) || !std::isfinite(L))
        return 1.0;
    const pow_table p = powers(L);
    if (!std::isfinite(p.back()) || !(p.back() > 0.0) || !std::isfinite(1.0 / p.back()))
        return 1.0;
    return L;
}
