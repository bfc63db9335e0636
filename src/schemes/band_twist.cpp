#include "schemes/band_twist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "linalg/linalg.h"
#include "schemes/band_system.h"

namespace {

std::size_t sz(int v)
{
    return static_cast<std::size_t>(v);
}

// Entry (i, j) of the kept band as assembled.
double& kept_at(band_work& w, int i, int j)
{
    return w.kept[sz(w.mu + i - j) + sz(j) * sz(w.ml + w.mu + 1)];
}

// The mirrored part: position i of the band is row n-1-i of the mirror, and
// its sub- and super-diagonals swap.
int mirror_lda(const band_work& w)
{
    return 2 * w.mu + w.ml + 1;
}

long long mirror_index(const band_work& w, int i, int j)
{
    const int n = w.order;
    return band_index(mirror_lda(w), w.mu, w.ml, n - 1 - i, n - 1 - j);
}

// Right side x (band order) through the kept parts: eliminated from the
// top and the bottom unless already, the window's system solved, the
// unknowns above and below it substituted outward.
void twist_substitute(band_work& w, double* x, bool eliminated)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    const int t = tw.t;
    const int b = tw.b;
    const int m = b - t;
    double* mirror = tw.mirror.data();
    const int below = n - b;  // mirrored elimination steps
    if (!eliminated) {
        if (t > 0)
            lower_band_steps(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), t, x);
        if (below > 0) {
            const int reach = std::min(n - tw.s, below + w.mu);
            for (int i = 0; i < reach; ++i)
                mirror[i] = x[n - 1 - i];
            lower_band_steps(tw.bottom.data(), mirror_lda(w), n - tw.s, w.mu, w.ml, tw.bottom_piv.data(), below,
                             mirror);
            for (int i = 0; i < reach; ++i)
                x[n - 1 - i] = mirror[i];
        }
    }
    subst_lu(tw.window.data(), m, m, tw.window_piv.data(), x + t, 0);
    if (t > 0)
        upper_band_steps(w.band.data(), w.lda, n, w.ml, w.mu, t, x);
    if (below > 0) {
        for (int i = 0; i < n - tw.s; ++i)
            mirror[i] = x[n - 1 - i];
        upper_band_steps(tw.bottom.data(), mirror_lda(w), n - tw.s, w.mu, w.ml, below, mirror);
        for (int i = 0; i < below; ++i)
            x[n - 1 - i] = mirror[i];
    }
}

// The window's system: the rows the top part leaves (t .. t+ml-1), the
// rows as assembled, the rows the bottom part leaves (b-mu .. b-1), on the
// columns t .. b-1; factorised. False on a zero pivot or a large growth.
bool twist_window(band_work& w)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    const int t = tw.t;
    const int b = tw.b;
    const int m = b - t;
    const int diag = w.ml + w.mu;
    const int top_end = t > 0 ? t + w.ml : t;
    const int bottom_start = b < n ? b - w.mu : b;
    double* a = tw.window.data();
    std::fill(a, a + sz(m) * sz(m), 0.0);
    double largest = 0.0;
    auto put = [&](int i, int j, double v) {
        a[sz(i - t) + sz(j - t) * sz(m)] = v;
        largest = std::max(largest, std::fabs(v));
    };
    for (int i = t; i < top_end; ++i)
        for (int j = std::max(t, i - w.ml); j < std::min(b, t + diag); ++j)
            put(i, j, w.band[static_cast<std::size_t>(band_index(w.lda, w.ml, w.mu, i, j))]);
    for (int i = top_end; i < bottom_start; ++i)
        for (int j = std::max(t, i - w.ml); j <= std::min(b - 1, i + w.mu); ++j)
            put(i, j, kept_at(w, i, j));
    for (int i = bottom_start; i < b; ++i)
        for (int j = std::max(t, b - diag); j <= std::min(b - 1, i + w.mu); ++j)
            put(i, j, tw.bottom[static_cast<std::size_t>(mirror_index(w, i, j))]);
    if (fact_lu(a, m, m, tw.window_piv.data()) != 0)
        return false;
    double grown = 0.0;
    for (std::size_t k = 0; k < sz(m) * sz(m); ++k)
        grown = std::max(grown, std::fabs(a[k]));
    return grown <= TWIST_MAX_GROWTH * largest;
}

// Largest magnitude of count entries.
double largest_of(const double* v, std::size_t count)
{
    double big = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        big = std::max(big, std::fabs(v[k]));
    return big;
}

// How the exact products are formed (the processor's fused multiply-add
// or splitting); both give the same results.
thread_local twist_products products_used = TWIST_PRODUCTS_AUTO;

// The error of the rounded product p = a * b, exactly: by Dekker's split
// where its partial products are exact (away from underflow and overflow),
// else by the correctly rounded library fma.
[[gnu::always_inline]] inline double split_product_error(double a, double b, double p)
{
    if (!(std::fabs(p) >= 0x1p-960 && std::fabs(a) <= 0x1p990 && std::fabs(b) <= 0x1p990))
        return std::fma(a, b, -p);
    constexpr double split = 134217729.0;  // 2^27 + 1
    const double ca = split * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = split * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// One column of the kept band (count entries, rows from row 0 of the
// arrays) times the unknown yj subtracted from the rows' sums in twice the
// working precision: each product and sum exact as a rounded value and its
// error, the errors summed in tail; the terms' magnitudes into m.
template <bool Fused>
[[gnu::always_inline]] inline void residual_column(const double* __restrict col, int count, double yj,
                                                   double* __restrict sum, double* __restrict tail,
                                                   double* __restrict m)
{
    for (int t = 0; t < count; ++t) {
        const double a = -col[t];
        const double p = a * yj;
        double pe = 0.0;
        if constexpr (Fused)
            pe = std::fma(a, yj, -p);
        else
            pe = split_product_error(a, yj, p);
        const double s = sum[t] + p;
        const double v = s - sum[t];
        const double se = (sum[t] - (s - v)) + (p - v);
        sum[t] = s;
        tail[t] += pe + se;
        m[t] += std::fabs(p);
    }
}

// Every column of the kept band into the active sides' sums.
template <bool Fused>
[[gnu::always_inline]] inline void residual_columns(band_work& w)
{
    const int n = w.order;
    const int rows = w.ml + w.mu + 1;
    for (int j = 0; j < n; ++j) {
        const int top = j - w.mu;
        const int t0 = std::max(0, -top);
        const int t1 = std::min(rows, n - top);
        const double* col = w.kept.data() + sz(j) * sz(rows);
        for (int side = 0; side < w.dim; ++side) {
            if (!w.sides[sz(side)].active)
                continue;
            const std::size_t base = sz(side) * sz(n);
            const double yj = w.y[base + sz(j)];
            if (yj == 0.0)
                continue;
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(base) + top + t0;
            residual_column<Fused>(col + t0, t1 - t0, yj, w.correction.data() + at, w.twist.tail.data() + at,
                                   w.magnitude.data() + at);
        }
    }
}

#if defined(__x86_64__)
[[gnu::target("fma")]] void residual_columns_fused(band_work& w)
{
    residual_columns<true>(w);
}

bool fused_available()
{
    return __builtin_cpu_supports("fma");
}
#else
void residual_columns_fused(band_work& w)
{
    residual_columns<false>(w);
}

bool fused_available()
{
    return false;
}
#endif

void residual_columns_split(band_work& w)
{
    residual_columns<false>(w);
}

// Residuals g - S y of the active sides against the kept band, each row
// summed in twice the working precision, into w.correction, and their
// backward errors (as band_residuals measures them) into the sides. The
// unknown of a row with one entry is first set from that row. The band is
// read once for every side.
void accurate_residuals(band_work& w)
{
    const int n = w.order;
    const int rows = w.ml + w.mu + 1;
    const double eps = std::numeric_limits<double>::epsilon();
    for (int side = 0; side < w.dim; ++side) {
        band_refine_side& sd = w.sides[sz(side)];
        if (!sd.active)
            continue;
        const std::size_t base = sz(side) * sz(n);
        const double* g = w.given.data() + base;
        double* y = w.y.data() + base;
        double* r = w.correction.data() + base;
        double* m = w.magnitude.data() + base;
        double* tail = w.twist.tail.data() + base;
        for (int i = 0; i < n; ++i) {
            r[i] = g[i];
            tail[i] = 0.0;
            m[i] = std::fabs(g[i]);
            const int j = w.pinned[sz(i)];
            if (j >= 0)
                y[j] = g[i] / w.kept[sz(w.mu + i - j) + sz(j) * sz(rows)];
        }
        double size = 0.0;
        for (int j = 0; j < n; ++j)
            size = std::max(size, std::fabs(y[j]));
        sd.noise = eps * size;
    }
    const bool fused = products_used == TWIST_PRODUCTS_AUTO && fused_available();
    if (fused)
        residual_columns_fused(w);
    else
        residual_columns_split(w);
    for (int side = 0; side < w.dim; ++side) {
        band_refine_side& sd = w.sides[sz(side)];
        if (!sd.active)
            continue;
        const std::size_t base = sz(side) * sz(n);
        double* r = w.correction.data() + base;
        const double* tail = w.twist.tail.data() + base;
        const double* m = w.magnitude.data() + base;
        double error = 0.0;
        for (int i = 0; i < n; ++i) {
            r[i] += tail[i];
            if (r[i] != 0.0) {
                const double e = std::fabs(r[i]) / (m[i] + sd.noise * w.row_norm[sz(i)]);
                if (!(e <= error) && error == error)
                    error = e;  // a NaN stays
            }
        }
        sd.error = error;
    }
}

}  // namespace

void twist_set_products(twist_products how)
{
    products_used = how;
}

void band_set_drag(bool on)
{
    band_work& w = thread_band_work();
    w.twist.drag = on;
    w.twist.valid = false;
}

bool twist_changes(const band_twist& tw, const twist_input& in, int& k0, int& k1)
{
    const twist_record& r = tw.record;
    if (!r.set || r.kind != in.kind || r.crit != in.crit || r.deg != in.deg || r.params != in.params ||
        r.nbseg != in.nbseg || r.dim != in.dim)
        return false;
    const int n = in.nbseg;
    const int dim = in.dim;
    k0 = n;
    k1 = -1;
    auto mark = [&](int k) {
        k = std::clamp(k, 0, n - 1);
        k0 = std::min(k0, k);
        k1 = std::max(k1, k);
    };
    for (int k = 0; k < n; ++k)
        if (r.lens[sz(k)] != in.lens[k])
            mark(k);
    for (int k = 0; k <= n; ++k)
        for (int c = 0; c < dim; ++c)
            if (r.rows[sz(k) * sz(dim) + sz(c)] != in.blocks[k][c]) {
                mark(k - 1);
                mark(k);
            }
    const double* ends = r.rows.data() + sz(n + 1) * sz(dim);
    for (int q = 1; q <= 3; ++q)
        for (int c = 0; c < dim; ++c) {
            if (ends[sz(q - 1) * sz(dim) + sz(c)] != in.blocks[0][q * dim + c])
                mark(0);
            if (ends[sz(3 + q - 1) * sz(dim) + sz(c)] != in.blocks[n][q * dim + c])
                mark(n - 1);
        }
    return true;
}

void twist_keep_record(band_twist& tw, const twist_input& in)
{
    twist_record& r = tw.record;
    const int n = in.nbseg;
    const int dim = in.dim;
    r.set = false;
    const std::size_t rows = (sz(n) + 1) * sz(dim) + 6 * sz(dim);
    if (!try_resize(r.lens, sz(n)) || !try_resize(r.rows, rows))
        return;
    std::copy(in.lens, in.lens + n, r.lens.begin());
    for (int k = 0; k <= n; ++k)
        for (int c = 0; c < dim; ++c)
            r.rows[sz(k) * sz(dim) + sz(c)] = in.blocks[k][c];
    double* ends = r.rows.data() + sz(n + 1) * sz(dim);
    for (int q = 1; q <= 3; ++q)
        for (int c = 0; c < dim; ++c) {
            ends[sz(q - 1) * sz(dim) + sz(c)] = in.blocks[0][q * dim + c];
            ends[sz(3 + q - 1) * sz(dim) + sz(c)] = in.blocks[n][q * dim + c];
        }
    r.kind = in.kind;
    r.crit = in.crit;
    r.deg = in.deg;
    r.params = in.params;
    r.nbseg = n;
    r.dim = dim;
    r.set = true;
}

bool twist_fits(const band_work& w, int p0, int p1)
{
    const band_twist& tw = w.twist;
    const int diag = w.ml + w.mu;
    return tw.valid && (tw.t == 0 || p0 >= tw.t + diag) && (tw.b == w.order || p1 <= tw.b - diag);
}

bool twist_prepare(band_work& w, int p0, int p1)
{
    band_twist& tw = w.twist;
    tw.valid = false;
    const int n = w.order;
    const int diag = w.ml + w.mu;
    if (!w.refined || w.unscaled || p0 >= p1)
        return false;
    const int t = p0 - diag > 0 ? p0 - diag : 0;
    const int b = p1 + diag < n ? p1 + diag : n;
    const int m = b - t;
    if (m > TWIST_MAX_WINDOW || (t == 0 && b == n))
        return false;
    const int s = std::max(0, b - diag);
    const int rows = diag + 1;
    const std::size_t nrhs = sz(w.dim);
    if (!try_resize(tw.bottom, sz(mirror_lda(w)) * sz(n - s)) || !try_resize(tw.bottom_piv, sz(n - s)) ||
        !try_resize(tw.eliminated, sz(n) * nrhs) || !try_resize(tw.tail, sz(n) * nrhs) || !try_resize(tw.mirror, sz(n)) ||
        !try_resize(tw.window, sz(m) * sz(m)) || !try_resize(tw.window_piv, sz(m)) || !try_resize(tw.window_rhs, sz(m)))
        return false;
    tw.t = t;
    tw.b = b;
    tw.s = s;
    // Top part: the band as assembled, the first t steps of its factorisation.
    if (t > 0) {
        const int cols = std::min(n, t + diag);
        for (int j = 0; j < cols; ++j) {
            double* col = w.band.data() + static_cast<std::ptrdiff_t>(j) * w.lda;
            std::fill(col, col + w.lda, 0.0);
            const double* from = w.kept.data() + sz(j) * sz(rows);
            for (int i = std::max(0, j - w.mu); i <= std::min(n - 1, j + w.ml); ++i)
                col[w.ml + w.mu + i - j] = from[w.mu + i - j];
        }
        if (fact_band_steps(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), t) != 0)
            return false;
    }
    // Bottom part: the mirrored band of positions s .. n-1, its first n-b
    // steps.
    if (b < n) {
        std::fill(tw.bottom.begin(), tw.bottom.end(), 0.0);
        for (int j = s; j < n; ++j)
            for (int i = std::max(s, j - w.mu); i <= std::min(n - 1, j + w.ml); ++i)
                tw.bottom[static_cast<std::size_t>(mirror_index(w, i, j))] = kept_at(w, i, j);
        const double entries = largest_of(tw.bottom.data(), tw.bottom.size());
        if (fact_band_steps(tw.bottom.data(), mirror_lda(w), n - s, w.mu, w.ml, tw.bottom_piv.data(), n - b) != 0 ||
            !(largest_of(tw.bottom.data(), tw.bottom.size()) <= TWIST_MAX_GROWTH * entries))
            return false;
    }
    // The right sides through both parts.
    std::copy(w.given.begin(), w.given.begin() + static_cast<std::ptrdiff_t>(sz(n) * nrhs), tw.eliminated.begin());
    for (int side = 0; side < w.dim; ++side) {
        double* x = tw.eliminated.data() + sz(side) * sz(n);
        if (t > 0)
            lower_band_steps(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), t, x);
        if (b < n) {
            const int below = n - b;
            const int reach = std::min(n - s, below + w.mu);
            for (int i = 0; i < reach; ++i)
                tw.mirror[sz(i)] = x[n - 1 - i];
            lower_band_steps(tw.bottom.data(), mirror_lda(w), n - s, w.mu, w.ml, tw.bottom_piv.data(), below,
                             tw.mirror.data());
            for (int i = 0; i < reach; ++i)
                x[n - 1 - i] = tw.mirror[sz(i)];
        }
    }
    tw.valid = true;
    ++tw.prepared;
    return true;
}

void twist_clear_rows(band_work& w, int p0, int p1)
{
    const int n = w.order;
    for (int i = p0; i < p1; ++i) {
        for (int j = std::max(0, i - w.ml); j <= std::min(n - 1, i + w.mu); ++j)
            kept_at(w, i, j) = 0.0;
        w.row_norm[sz(i)] = 0.0;
        w.pinned[sz(i)] = -1;
    }
}

bool twist_finish(band_work& w)
{
    twist_take_rhs(w);
    if (!twist_solve(w)) {
        ++w.twist.fallbacks;
        return false;
    }
    band_gather(w);
    return true;
}

void twist_take_rhs(band_work& w)
{
    const int n = w.order;
    for (int side = 0; side < w.dim; ++side) {
        const double* dense = w.rhs.data() + sz(side) * sz(n);
        double* g = w.given.data() + sz(side) * sz(n);
        for (int i = 0; i < n; ++i)
            g[w.row_pos[sz(i)]] = w.row_scale[sz(i)] * dense[i];
    }
}

bool twist_solve(band_work& w)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    if (!twist_window(w))
        return false;
    // The kept eliminated right sides outside the window's assembled rows,
    // the new ones inside.
    const int top_end = tw.t > 0 ? tw.t + w.ml : tw.t;
    const int bottom_start = tw.b < n ? tw.b - w.mu : tw.b;
    for (int side = 0; side < w.dim; ++side) {
        double* y = w.y.data() + sz(side) * sz(n);
        const double* e = tw.eliminated.data() + sz(side) * sz(n);
        const double* g = w.given.data() + sz(side) * sz(n);
        std::copy(e, e + top_end, y);
        std::copy(g + top_end, g + bottom_start, y + top_end);
        std::copy(e + bottom_start, e + n, y + bottom_start);
        twist_substitute(w, y, true);
    }
    // Refinement through the kept factors while the residual asks for it.
    for (band_refine_side& side : w.sides)
        side = band_refine_side{};
    for (band_refine_side& side : w.sides)
        side.active = true;
    for (int step = 0;; ++step) {
        accurate_residuals(w);
        bool any = false;
        for (int side = 0; side < w.dim; ++side) {
            band_refine_side& sd = w.sides[sz(side)];
            if (!sd.active)
                continue;
            const double error = sd.error;
            if (error != error)
                return false;
            const bool stalled = step > 0 && !(error < 0.5 * sd.last);
            if (error <= TWIST_REFINE_TOLERANCE || stalled || step == BAND_REFINE_STEPS) {
                if (error > BAND_REFINE_TOLERANCE)
                    return false;
                sd.active = false;
                continue;
            }
            sd.last = error;
            any = true;
        }
        if (!any)
            break;
        for (int side = 0; side < w.dim; ++side) {
            if (!w.sides[sz(side)].active)
                continue;
            double* d = w.correction.data() + sz(side) * sz(n);
            ++tw.corrections;
            twist_substitute(w, d, false);
            double* y = w.y.data() + sz(side) * sz(n);
            for (int i = 0; i < n; ++i)
                y[i] += d[i];
        }
    }
    return true;
}
