#include "schemes/band_system.h"
#include "linalg/band_widths.h"
#include "model/free_memory.h"
#include "schemes/schemes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Bytes per equation of the order-indexed storage of the solve, and of
// the refinement (without its copy of the band).
constexpr std::size_t order_bytes(std::size_t dim)
{
    return 3 * sizeof(int) + 2 * sizeof(double) + dim * 2 * sizeof(double);
}

constexpr std::size_t refine_bytes(std::size_t dim)
{
    return sizeof(int) + sizeof(double) + dim * 5 * sizeof(double);
}

}  // namespace

band_work& thread_band_work()
{
    thread_local band_work w;
    return w;
}

std::size_t band_bytes(const band_work& w)
{
    return sizeof(int) * (w.row_pos.capacity() + w.col_pos.capacity() + w.piv.capacity() + w.pinned.capacity()) +
           sizeof(double) * (w.row_scale.capacity() + w.col_scale.capacity() + w.rhs.capacity() + w.y.capacity() +
                             w.band.capacity() + w.weights.capacity() + w.kept.capacity() + w.given.capacity() +
                             w.correction.capacity() + w.magnitude.capacity() + w.row_norm.capacity() +
                             w.previous.capacity() + w.first.capacity()) +
           sizeof(band_refine_side) * w.sides.capacity() + twist_bytes(w.twist);
}

void band_release(band_work& w)
{
    band_work empty;
    empty.measured = w.measured;
    empty.next_measured = w.next_measured;
    empty.cap = w.cap;
    empty.twist.drag = w.twist.drag;
    w = std::move(empty);
}

void band_keep_within(band_work& w, std::size_t free)
{
    const std::size_t held = band_bytes(w);
    if (held > BAND_KEEP_BYTES && held > free)
        band_release(w);
}

void band_trim_to(band_work& w, std::size_t count)
{
    // A segment takes at most ten equations (six coefficients and four
    // conditions), a run three more.
    const std::size_t most = count > (SIZE_MAX - 3) / 10 ? SIZE_MAX : 10 * count + 3;
    if (most <= (SIZE_MAX - 4096) / 4 && w.row_pos.capacity() > 4 * most + 4096)
        band_release(w);
}

band_trim::~band_trim()
{
    if (band_bytes(w) > BAND_KEEP_BYTES)
        band_keep_within(w, free_memory_bytes());
}

namespace {

// Sizes kept storage to count elements without giving back any of it, the
// values left as they are; false when it cannot be had.
template <class V>
bool grow_to(V& v, std::size_t count)
{
    return count <= v.max_size() && try_resize(v, count);
}

template <class V>
bool grow_fill(V& v, std::size_t count, typename V::value_type fill)
{
    if (!grow_to(v, count))
        return false;
    std::fill(v.begin(), v.end(), fill);
    return true;
}

// Whether a solve that takes need bytes in all may have them: what w holds
// already is its own, the rest must be free. Small solves do not ask the
// system; nor is anything refused when it does not say.
bool memory_free_for(const band_work& w, std::size_t need)
{
    if (need <= BAND_KEEP_BYTES)
        return true;
    const std::size_t held = band_bytes(w);
    if (need <= held)
        return true;
    const std::size_t free = free_memory_bytes();
    return free == 0 || need - held <= free;
}

}  // namespace

bool band_prepare(band_work& w, std::size_t order, int dim)
{
    w.twist.valid = false;  // the storage is about to hold another system
    const std::size_t nrhs = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    if (order > static_cast<std::size_t>(INT_MAX) || order > w.cap / order_bytes(nrhs) ||
        !memory_free_for(w, order * order_bytes(nrhs))) {
        band_release(w);
        return false;
    }
    w.order = static_cast<int>(order);
    w.dim = static_cast<int>(nrhs);
    const std::size_t vectors = order * nrhs;
    const bool had = grow_fill(w.row_pos, order, -1) && grow_fill(w.col_pos, order, -1) &&
                     grow_fill(w.row_scale, order, 1.0) && grow_fill(w.col_scale, order, 1.0) &&
                     grow_fill(w.rhs, vectors, 0.0) && grow_fill(w.sides, nrhs, {}) && grow_to(w.y, vectors) &&
                     grow_to(w.piv, order);
    if (!had)
        band_release(w);
    return had;
}

namespace {

// Rows of the kept band per column.
std::size_t kept_rows(const band_work& w)
{
    return static_cast<std::size_t>(w.ml) + static_cast<std::size_t>(w.mu) + 1;
}

}  // namespace

bool band_alloc(band_work& w)
{
    const std::size_t order = static_cast<std::size_t>(w.order);
    const std::size_t lda = 2 * static_cast<std::size_t>(w.ml) + static_cast<std::size_t>(w.mu) + 1;
    const std::size_t nrhs = static_cast<std::size_t>(w.dim);
    const std::size_t used = order * order_bytes(nrhs);
    if (lda > static_cast<std::size_t>(INT_MAX) || (order != 0 && lda > (w.cap - used) / sizeof(double) / order)) {
        band_release(w);
        return false;
    }
    // The refinement's storage where it fits beside the solve's.
    const std::size_t solve = used + lda * order * sizeof(double);
    const std::size_t left = w.cap - solve;
    const bool refine = order == 0 || kept_rows(w) * sizeof(double) + refine_bytes(nrhs) <= left / order;
    const std::size_t need = refine ? solve + order * (kept_rows(w) * sizeof(double) + refine_bytes(nrhs)) : solve;
    if (!refine) {
        for (work_vector* v : {&w.kept, &w.row_norm, &w.given, &w.correction, &w.magnitude, &w.previous, &w.first})
            work_vector().swap(*v);
        std::vector<int, work_allocator<int>>().swap(w.pinned);
        w.kept_shape = band_shape{};
    }
    w.lda = static_cast<int>(lda);
    const std::size_t vectors = order * nrhs;
    w.refined = refine;
    const std::size_t kept_size = kept_rows(w) * order;
    const bool kept_clean = refine && w.kept_shape.kind >= 0 && w.kept_shape == w.shape && w.kept.size() == kept_size;
    const bool had = memory_free_for(w, need) &&
                     (refine ? grow_to(w.band, lda * order) : grow_fill(w.band, lda * order, 0.0)) &&
                     (!refine ||
                      ((kept_clean || grow_fill(w.kept, kept_size, 0.0)) && grow_fill(w.row_norm, order, 0.0) &&
                       grow_fill(w.pinned, order, -1) && grow_to(w.given, vectors) && grow_to(w.correction, vectors) &&
                       grow_to(w.magnitude, vectors) && grow_to(w.previous, vectors) && grow_to(w.first, vectors)));
    if (!had) {
        band_release(w);
        return false;
    }
    if (refine)
        w.kept_shape = w.shape;
    return true;
}

namespace {

std::ptrdiff_t side_base(const band_work& w, int b)
{
    return static_cast<std::ptrdiff_t>(b) * w.order;
}

}  // namespace

scheme_status band_factor_solve(band_work& w, band_feed feed)
{
    const int n = w.order;
    for (int b = 0; b < w.dim; ++b) {
        const double* dense = w.rhs.data() + side_base(w, b);
        double* y = w.y.data() + side_base(w, b);
        for (int i = 0; i < n; ++i)
            y[w.row_pos[i]] = w.row_scale[i] * dense[i];
    }
    if (w.refined)
        std::copy(w.y.begin(), w.y.end(), w.given.begin());
    // The forward substitution runs inside the factorisation. With the
    // refinement, it reads the copy the assembly wrote and keeps U alone
    // (most solves need no correction, which then factorises again).
    w.compact = w.refined && !w.corrected;
    if (w.refined && !w.compact) {
        if (feed.complete != nullptr)
            feed.complete(feed.context, n - 1);
        if (fact_band_lower(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), w.y.data(), w.dim, n, w.kept.data()) !=
            0)
            return SCHEME_SINGULAR;
        upper_band(w.band.data(), w.lda, n, w.ml, w.mu, w.y.data(), w.dim, n);
        return SCHEME_OK;
    }
    if (w.compact) {
        if (fact_band_upper(w.kept.data(), w.band.data(), n, w.ml, w.mu, w.piv.data(), w.y.data(), w.dim, n, feed) !=
            0)
            return SCHEME_SINGULAR;
        upper_band(w.band.data(), w.ml + w.mu + 1, n, w.ml, w.mu, w.y.data(), w.dim, n);
        return SCHEME_OK;
    }
    if (fact_band_lower(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), w.y.data(), w.dim, n) != 0)
        return SCHEME_SINGULAR;
    upper_band(w.band.data(), w.lda, n, w.ml, w.mu, w.y.data(), w.dim, n);
    return SCHEME_OK;
}

namespace {

// The column sweep of band_residuals: the terms of each column of the kept
// band taken off the residuals of its rows (Full: the column lies inside
// the matrix), and the backward error of a row once its last column is in.
template <class W, bool Full>
inline void residual_column(W wd, band_work& w, int j)
{
    const int n = w.order;
    const int rows = wd.ml() + wd.mu() + 1;
    const int top = j - wd.mu();
    const int t0 = Full ? 0 : std::max(0, -top);
    const int t1 = Full ? rows : std::min(rows, n - top);
    const double* col = w.kept.data() + static_cast<std::ptrdiff_t>(j) * rows;
    auto take = [&](int b) {
        const double yj = w.y[side_base(w, b) + j];
        if (yj == 0.0)
            return;
        double* r = w.correction.data() + side_base(w, b) + top;
        double* m = w.magnitude.data() + side_base(w, b) + top;
        for (int t = t0; t < t1; ++t) {
            const double term = col[t] * yj;
            r[t] -= term;
            m[t] += std::fabs(term);
        }
    };
    if (w.dim == 2 && w.sides[0].active && w.sides[1].active) {
        // The plane's two coordinates in one pass over the column.
        const double y0 = w.y[j];
        const double y1 = w.y[side_base(w, 1) + j];
        if (y0 != 0.0 && y1 != 0.0) {
            double* r0 = w.correction.data() + top;
            double* m0 = w.magnitude.data() + top;
            double* r1 = w.correction.data() + side_base(w, 1) + top;
            double* m1 = w.magnitude.data() + side_base(w, 1) + top;
            for (int t = t0; t < t1; ++t) {
                const double term0 = col[t] * y0;
                const double term1 = col[t] * y1;
                r0[t] -= term0;
                m0[t] += std::fabs(term0);
                r1[t] -= term1;
                m1[t] += std::fabs(term1);
            }
            return;
        }
    }
    for (int b = 0; b < w.dim; ++b)
        if (w.sides[static_cast<std::size_t>(b)].active)
            take(b);
}

inline void finish_row(band_work& w, int i)
{
    for (int b = 0; b < w.dim; ++b) {
        band_refine_side& side = w.sides[static_cast<std::size_t>(b)];
        const std::ptrdiff_t k = side_base(w, b) + i;
        if (!side.active || w.correction[k] == 0.0)
            continue;
        const double e = std::fabs(w.correction[k]) / (w.magnitude[k] + side.noise * w.row_norm[i]);
        if (!(e <= side.error) && side.error == side.error)
            side.error = e;  // a NaN stays
    }
}

template <class W>
void residual_columns(W wd, band_work& w)
{
    const int n = w.order;
    const int mu = wd.mu();
    const int rows = wd.ml() + mu + 1;
    // Columns whose rows j-mu .. j+ml all lie in the matrix.
    const int full_begin = std::min(n, mu);
    const int full_end = std::max(full_begin, n - rows + mu + 1);
    for (int j = 0; j < full_begin; ++j)
        residual_column<W, false>(wd, w, j);
    for (int j = full_begin; j < full_end; ++j) {
        residual_column<W, true>(wd, w, j);
        finish_row(w, j - mu);
    }
    for (int j = full_end; j < n; ++j) {
        residual_column<W, false>(wd, w, j);
        if (j >= mu)
            finish_row(w, j - mu);
    }
    for (int i = std::max(0, n - mu); i < n; ++i)
        finish_row(w, i);
}

}  // namespace

void band_residuals(band_work& w)
{
    const int n = w.order;
    const int rows = static_cast<int>(kept_rows(w));
    const double eps = std::numeric_limits<double>::epsilon();
    for (int b = 0; b < w.dim; ++b) {
        band_refine_side& side = w.sides[static_cast<std::size_t>(b)];
        if (!side.active)
            continue;
        const double* g = w.given.data() + side_base(w, b);
        double* r = w.correction.data() + side_base(w, b);
        double* m = w.magnitude.data() + side_base(w, b);
        double* y = w.y.data() + side_base(w, b);
        for (int i = 0; i < n; ++i) {
            r[i] = g[i];
            m[i] = std::fabs(g[i]);
            // A row with one entry fixes its unknown: set it from the row,
            // instead of leaving it the rounding noise of the elimination.
            const int j = w.pinned[static_cast<std::size_t>(i)];
            if (j >= 0)
                y[j] = g[i] / w.kept[static_cast<std::size_t>(w.mu + i - j) +
                                     static_cast<std::size_t>(j) * static_cast<std::size_t>(rows)];
        }
        double size = 0.0;
        for (int j = 0; j < n; ++j)
            size = std::max(size, std::fabs(y[j]));
        side.noise = eps * size;
        side.error = 0.0;
    }
    with_widths(w.ml, w.mu, [&w](auto wd) { residual_columns(wd, w); });
}

namespace {

// Copies right side b from one vector block to another.
void copy_side(const band_work& w, const work_vector& from, work_vector& to, int b)
{
    std::copy(from.begin() + side_base(w, b), from.begin() + side_base(w, b + 1), to.begin() + side_base(w, b));
}

// After the residuals of the given step: decides for every active right
// side whether it is corrected, kept, or set back to its solution before the
// last correction (when that did better); true when one is to be corrected.
bool refine_decide(band_work& w, int step)
{
    bool any = false;
    for (int b = 0; b < w.dim; ++b) {
        band_refine_side& side = w.sides[static_cast<std::size_t>(b)];
        side.correct = false;
        if (!side.active)
            continue;
        const double error = side.error;
        if (step > 0 && !(error < 0.5 * side.last)) {
            // The last step did not halve the error: keep the better one.
            if (!(error <= side.last)) {
                copy_side(w, w.previous, w.y, b);
                side.error = side.last;
            }
            side.active = false;
        } else if (!(error > BAND_REFINE_TOLERANCE) || step == BAND_REFINE_STEPS) {
            side.active = false;
        } else {
            copy_side(w, w.y, w.previous, b);
            side.last = error;
            side.correct = true;
            any = true;
        }
    }
    return any;
}

}  // namespace

void band_refine(band_work& w, bool retried_only)
{
    if (!w.refined) {
        for (band_refine_side& side : w.sides)
            side = band_refine_side{};
        return;
    }
    for (band_refine_side& side : w.sides)
        side.active = !retried_only || side.retry;
    const int n = w.order;
    const int steps_before = w.refine_steps;
    for (int step = 0;; ++step) {
        band_residuals(w);
        if (!refine_decide(w, step))
            break;
        if (w.compact) {
            // The full factors, the same as those U came from.
            fact_band_lower(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), nullptr, 0, n, w.kept.data());
            w.compact = false;
        }
        subst_band(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), w.correction.data(), w.dim, n);
        for (int b = 0; b < w.dim; ++b) {
            if (!w.sides[static_cast<std::size_t>(b)].correct)
                continue;
            ++w.refine_steps;
            double* y = w.y.data() + side_base(w, b);
            const double* d = w.correction.data() + side_base(w, b);
            for (int i = 0; i < n; ++i)
                y[i] += d[i];
        }
    }
    w.corrected = w.refine_steps > steps_before;
}

void band_gather(band_work& w)
{
    const int n = w.order;
    for (int b = 0; b < w.dim; ++b) {
        double* dense = w.rhs.data() + side_base(w, b);
        const double* y = w.y.data() + side_base(w, b);
        for (int j = 0; j < n; ++j)
            dense[j] = w.col_scale[j] * y[w.col_pos[j]];
    }
}

scheme_status band_solve(band_work& w)
{
    const scheme_status status = band_factor_solve(w);
    if (status != SCHEME_OK)
        return status;
    band_refine(w, false);
    band_gather(w);
    return SCHEME_OK;
}

bool band_mark_retry(band_work& w)
{
    bool any = false;
    for (band_refine_side& side : w.sides) {
        side.first = side.error;
        side.retry = side.error > BAND_RETRY_ERROR || side.error != side.error;
        any = any || side.retry;
    }
    if (!any) {
        band_gather(w);
        return false;
    }
    // The first solutions, dense, and the right sides kept for the second
    // attempt.
    std::copy(w.rhs.begin(), w.rhs.end(), w.previous.begin());
    band_gather(w);
    std::copy(w.rhs.begin(), w.rhs.end(), w.first.begin());
    std::copy(w.previous.begin(), w.previous.end(), w.rhs.begin());
    return true;
}

void band_unscaled_restart(band_work& w)
{
    std::fill(w.row_scale.begin(), w.row_scale.end(), 1.0);
    std::fill(w.col_scale.begin(), w.col_scale.end(), 1.0);
    std::fill(w.kept.begin(), w.kept.end(), 0.0);
    std::fill(w.row_norm.begin(), w.row_norm.end(), 0.0);
    std::fill(w.pinned.begin(), w.pinned.end(), -1);
}

void band_keep_better(band_work& w, bool solved)
{
    if (solved)
        band_gather(w);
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
    int e = 0;
    const double f = std::frexp(L, &e);  // L = f 2^e, f in [0.5, 1)
    const double scale = std::ldexp(1.0, f < 0.7071067811865476 ? e - 1 : e);
    const pow_table p = powers(scale);
    if (!std::isfinite(p.back()) || !(p.back() > 0.0) || !std::isfinite(1.0 / p.back()))
        return 1.0;
    return scale;
}
