#include "schemes/band_system.h"
#include "schemes/schemes.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

// Bytes per equation of the order-indexed storage.
constexpr std::size_t order_bytes(std::size_t dim)
{
    return 3 * sizeof(int) + 2 * sizeof(double) + 2 * dim * sizeof(double);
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
                             w.band.capacity() + w.weights.capacity());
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
           fit_work(w.y, order * nrhs, 0.0) && fit_work(w.piv, order, 0);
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

scheme_status band_solve(band_work& w)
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

double band_length_scale(double L)
{
    if (!(L > 0.0) || !std::isfinite(L))
        return 1.0;
    const pow_table p = powers(L);
    if (!std::isfinite(p.back()) || !(p.back() > 0.0) || !std::isfinite(1.0 / p.back()))
        return 1.0;
    return L;
}
