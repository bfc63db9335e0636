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
// top and the bottom, the window's system solved, the unknowns above and
// below it substituted outward.
void twist_substitute(band_work& w, double* x)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    const int t = tw.t;
    const int b = tw.b;
    const int m = b - t;
    double* mirror = tw.mirror.data();
    const int below = n - b;  // mirrored elimination steps
    if (t > 0)
        lower_band_steps(w.band.data(), w.lda, n, w.ml, w.mu, w.piv.data(), t, x);
    if (below > 0) {
        const int reach = std::min(n - tw.s, below + w.mu);
        for (int i = 0; i < reach; ++i)
            mirror[i] = x[n - 1 - i];
        lower_band_steps(tw.bottom.data(), mirror_lda(w), n - tw.s, w.mu, w.ml, tw.bottom_piv.data(), below, mirror);
        for (int i = 0; i < reach; ++i)
            x[n - 1 - i] = mirror[i];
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

// Rows r0 .. r1-1 of the kept band into the active sides' sums, column by
// column.
template <bool Fused>
[[gnu::always_inline]] inline void residual_columns(band_work& w, int r0, int r1)
{
    const int n = w.order;
    const int rows = w.ml + w.mu + 1;
    const int j1 = std::min(n, r1 + w.mu);
    for (int j = std::max(0, r0 - w.ml); j < j1; ++j) {
        const int top = j - w.mu;
        const int t0 = std::max(0, r0 - top);
        const int t1 = std::min(rows, r1 - top);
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
[[gnu::target("fma")]] void residual_columns_fused(band_work& w, int r0, int r1)
{
    residual_columns<true>(w, r0, r1);
}

bool fused_available()
{
    return __builtin_cpu_supports("fma");
}
#else
void residual_columns_fused(band_work& w, int r0, int r1)
{
    residual_columns<false>(w, r0, r1);
}

bool fused_available()
{
    return false;
}
#endif

void residual_columns_split(band_work& w, int r0, int r1)
{
    residual_columns<false>(w, r0, r1);
}

// Rows of the kept band per block of the backward errors' maxima.
constexpr int ERROR_BLOCK = 256;

// Residuals g - S y of the active sides in rows r0 .. r1-1 of the kept
// band, each row summed in twice the working precision, into w.correction;
// the rows' backward errors (as band_residuals measures them, with the
// solution's size the drag's first solve found, or this one's for the
// whole band) into the kept per-row errors, and the largest over every row
// into the sides. The unknowns of the rows with one entry whose every row
// is among these are first set from their row. The band is read once for
// every side.
void accurate_residuals(band_work& w, int r0, int r1)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    const int rows = w.ml + w.mu + 1;
    const bool whole = r0 == 0 && r1 == n;
    const int pin0 = r0 > 0 ? r0 + w.mu : 0;
    const int pin1 = r1 < n ? r1 - w.ml : n;
    for (int side = 0; side < w.dim; ++side) {
        band_refine_side& sd = w.sides[sz(side)];
        if (!sd.active)
            continue;
        const std::size_t base = sz(side) * sz(n);
        const double* g = w.given.data() + base;
        double* y = w.y.data() + base;
        double* r = w.correction.data() + base;
        double* m = w.magnitude.data() + base;
        double* tail = tw.tail.data() + base;
        for (int i = r0; i < r1; ++i) {
            r[i] = g[i];
            tail[i] = 0.0;
            m[i] = std::fabs(g[i]);
            const int j = w.pinned[sz(i)];
            if (j >= pin0 && j < pin1)
                y[j] = g[i] / w.kept[sz(w.mu + i - j) + sz(j) * sz(rows)];
        }
        if (whole) {
            double size = 0.0;
            for (int j = 0; j < n; ++j)
                size = std::max(size, std::fabs(y[j]));
            tw.noise[sz(side)] = std::numeric_limits<double>::epsilon() * size;
        }
        sd.noise = tw.noise[sz(side)];
    }
    const bool fused = products_used == TWIST_PRODUCTS_AUTO && fused_available();
    if (fused)
        residual_columns_fused(w, r0, r1);
    else
        residual_columns_split(w, r0, r1);
    const int blocks = (n + ERROR_BLOCK - 1) / ERROR_BLOCK;
    auto worse = [](double e, double& error) {
        if (!(e <= error) && error == error)
            error = e;  // a NaN stays
    };
    for (int side = 0; side < w.dim; ++side) {
        band_refine_side& sd = w.sides[sz(side)];
        if (!sd.active)
            continue;
        const std::size_t base = sz(side) * sz(n);
        double* r = w.correction.data() + base;
        const double* tail = tw.tail.data() + base;
        const double* m = w.magnitude.data() + base;
        double* row_error = tw.row_error.data() + base;
        for (int i = r0; i < r1; ++i) {
            r[i] += tail[i];
            row_error[i] = r[i] == 0.0 ? 0.0 : std::fabs(r[i]) / (m[i] + sd.noise * w.row_norm[sz(i)]);
        }
        double* block_error = tw.block_error.data() + sz(side) * sz(blocks);
        for (int k = r0 / ERROR_BLOCK; k <= (r1 - 1) / ERROR_BLOCK; ++k) {
            double error = 0.0;
            for (int i = k * ERROR_BLOCK; i < std::min(n, (k + 1) * ERROR_BLOCK); ++i)
                worse(row_error[i], error);
            block_error[k] = error;
        }
        double error = 0.0;
        for (int k = 0; k < blocks; ++k)
            worse(block_error[k], error);
        sd.error = error;
    }
}

// One of the kept parts as a band of its own: the top part in band order,
// the bottom one mirrored (its position k is band position n-1-k).
struct kept_part {
    const double* ab;
    int lda;
    int ml;
    int mu;
    int n;
    const int* piv;
    int steps;
    bool mirrored;
    int order;  // of the whole band
    int at(int k) const { return mirrored ? order - 1 - k : k; }
};

// The row interchanges and eliminations of the part's steps from step k0
// on applied to x (band order), whose positions before k0 in the part are
// zero: the steps before k0 leave it as it is.
void part_lower(const kept_part& p, int k0, double* x)
{
    const int diag = p.ml + p.mu;
    for (int k = k0; k < p.steps; ++k) {
        const int lm = std::min(p.ml, p.n - 1 - k);
        const int l = p.piv[k];
        const double t = x[p.at(l)];
        if (l != k) {
            x[p.at(l)] = x[p.at(k)];
            x[p.at(k)] = t;
        }
        if (t == 0.0)
            continue;
        const double* col = p.ab + static_cast<std::ptrdiff_t>(k) * p.lda + diag + 1;
        for (int i = lm - 1; i >= 0; --i)
            x[p.at(k + 1 + i)] = t * col[i] + x[p.at(k + 1 + i)];
    }
}

// Back substitution through the part's rows of U, outward from its last
// step, the unknowns past its steps known. Below position c0 of the part the
// eliminated right side is zero, so the solution there only decays: it
// stops once ml + mu unknowns in a row are below 2^-60 of the solution's
// (y, band order; their size counted at least 2^-30 of ymax), which leaves
// the others below rounding. Returns the lowest position computed; x is
// left zero below it.
int part_upper_outward(const kept_part& p, double* x, int c0, const double* y, double ymax)
{
    const int diag = p.ml + p.mu;
    const double floor = 0x1p-30 * ymax;
    int quiet = 0;
    for (int k = p.steps - 1; k >= 0; --k) {
        double v = x[p.at(k)];
        const int j1 = std::min(p.n - 1, k + diag);
        for (int j = k + 1; j <= j1; ++j)
            v -= p.ab[static_cast<std::ptrdiff_t>(diag + k - j) + static_cast<std::ptrdiff_t>(j) * p.lda] * x[p.at(j)];
        v /= p.ab[static_cast<std::ptrdiff_t>(diag) + static_cast<std::ptrdiff_t>(k) * p.lda];
        x[p.at(k)] = v;
        if (k >= c0)
            continue;
        quiet = std::fabs(v) <= 0x1p-60 * (std::fabs(y[p.at(k)]) + floor) ? quiet + 1 : 0;
        if (quiet >= diag)
            return k;
    }
    return 0;
}

// The refinement through the kept factors of the solution in w.y over the
// whole band, every side from the start: corrected once whatever its
// backward error (on the badly conditioned systems a solution within
// rounding of its residual can still be 2e-9 pixel off, and the steps
// change it only where they reach), then while the residual asks for it.
// False where it does not reach the full solve's tolerance. The kept
// per-row errors are then those of the solution left.
bool refine_whole(band_work& w)
{
    const int n = w.order;
    for (band_refine_side& side : w.sides)
        side = band_refine_side{};
    for (band_refine_side& side : w.sides)
        side.active = true;
    for (int step = 0;; ++step) {
        accurate_residuals(w, 0, n);
        bool any = false;
        for (band_refine_side& sd : w.sides) {
            if (!sd.active)
                continue;
            const double error = sd.error;
            if (error != error)
                return false;
            const bool stalled = step > 1 && !(error < 0.5 * sd.last);
            if ((step > 0 && error <= TWIST_REFINE_TOLERANCE) || stalled || step == BAND_REFINE_STEPS) {
                if (error > BAND_REFINE_TOLERANCE)
                    return false;
                sd.active = false;
                continue;
            }
            sd.last = error;
            any = true;
        }
        if (!any)
            return true;
        for (int side = 0; side < w.dim; ++side) {
            if (!w.sides[sz(side)].active)
                continue;
            double* d = w.correction.data() + sz(side) * sz(n);
            twist_substitute(w, d);
            double* y = w.y.data() + sz(side) * sz(n);
            for (int i = 0; i < n; ++i)
                y[i] += d[i];
        }
    }
}

}  // namespace

std::size_t twist_bytes(const band_twist& tw)
{
    return sizeof(double) * (tw.bottom.capacity() + tw.mirror.capacity() + tw.window.capacity() +
                             tw.tail.capacity() + tw.row_error.capacity() + tw.block_error.capacity() +
                             tw.noise.capacity() + tw.record.lens.capacity() + tw.record.rows.capacity()) +
           sizeof(int) * (tw.bottom_piv.capacity() + tw.window_piv.capacity());
}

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
        !try_resize(tw.tail, sz(n) * nrhs) || !try_resize(tw.mirror, sz(n)) ||
        !try_resize(tw.window, sz(m) * sz(m)) || !try_resize(tw.window_piv, sz(m)))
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
    // The full solve's solution refined through the kept factors over the
    // whole band, so that every row the steps leave as they are is within
    // the steps' tolerance, and its rows' backward errors kept.
    if (!try_resize(tw.row_error, sz(n) * nrhs) || !try_resize(tw.noise, nrhs) ||
        !try_resize(tw.block_error, sz((n + ERROR_BLOCK - 1) / ERROR_BLOCK) * nrhs) || !twist_window(w))
        return false;
    tw.valid = refine_whole(w);
    std::fill(w.correction.begin(), w.correction.begin() + static_cast<std::ptrdiff_t>(sz(n) * nrhs), 0.0);
    if (tw.valid)
        ++tw.prepared;
    return tw.valid;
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

namespace {

// The parts as bands of their own.
kept_part top_part(const band_work& w)
{
    return {w.band.data(), w.lda, w.ml, w.mu, w.order, w.piv.data(), w.twist.t, false, w.order};
}

kept_part bottom_part(const band_work& w)
{
    const band_twist& tw = w.twist;
    return {tw.bottom.data(), mirror_lda(w), w.mu, w.ml, w.order - tw.s, tw.bottom_piv.data(), w.order - tw.b, true,
            w.order};
}

// x (band order) the residual in rows r0 .. r1-1 and zero elsewhere: its
// solution through the kept parts, computed outward from the window only as
// far as it is above rounding; [lo, hi) the positions where it can be
// non-zero.
void twist_correct(band_work& w, double* x, const double* y, double ymax, int r0, int r1, int& lo, int& hi)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    lo = tw.t;
    hi = tw.b;
    const kept_part top = top_part(w);
    const kept_part bottom = bottom_part(w);
    const int top0 = std::max(0, r0 - w.ml);
    const int bottom0 = std::max(0, n - r1 - w.mu);
    if (tw.t > 0)
        part_lower(top, top0, x);
    if (tw.b < n)
        part_lower(bottom, bottom0, x);
    subst_lu(tw.window.data(), tw.b - tw.t, tw.b - tw.t, tw.window_piv.data(), x + tw.t, 0);
    if (tw.t > 0)
        lo = part_upper_outward(top, x, top0, y, ymax);
    if (tw.b < n)
        hi = n - part_upper_outward(bottom, x, bottom0, y, ymax);
}

}  // namespace

// The step solves for the change from the last solution, whose residual is
// known row by row: the residual is non-zero in the assembled rows, and so
// is its solution through the kept factors only near the window (it decays
// outward, and is computed only while above rounding); every row whose
// entries and unknowns are unchanged keeps its residual, so only the rows
// the change reaches are summed again. Then as a refinement: the change is
// corrected while the residual asks for it.
bool twist_solve(band_work& w)
{
    band_twist& tw = w.twist;
    const int n = w.order;
    if (!twist_window(w))
        return false;
    for (band_refine_side& side : w.sides)
        side = band_refine_side{};
    for (band_refine_side& side : w.sides)
        side.active = true;
    // w.correction is zero outside the rows whose residual is taken (the
    // rows outside keep theirs out of the corrections), and left so.
    int r0 = tw.t;
    int r1 = tw.b;
    int z0 = r0;
    int z1 = r1;
    auto clear = [&] {
        for (int side = 0; side < w.dim; ++side) {
            double* d = w.correction.data() + sz(side) * sz(n);
            std::fill(d + z0, d + z1, 0.0);
        }
    };
    tw.summed = 0;
    for (int step = 0;; ++step) {
        accurate_residuals(w, r0, r1);
        tw.summed += r1 - r0;
        z0 = std::min(z0, r0);
        z1 = std::max(z1, r1);
        bool any = false;
        for (int side = 0; side < w.dim; ++side) {
            band_refine_side& sd = w.sides[sz(side)];
            if (!sd.active)
                continue;
            const double error = sd.error;
            const bool stalled = step > 1 && !(error < 0.5 * sd.last);
            if (error != error || ((stalled || step > BAND_REFINE_STEPS) && error > BAND_REFINE_TOLERANCE)) {
                clear();
                tw.valid = false;
                return false;
            }
            if (error <= TWIST_REFINE_TOLERANCE || stalled || step > BAND_REFINE_STEPS) {
                sd.active = false;
                continue;
            }
            sd.last = error;
            any = true;
        }
        if (!any)
            break;
        int lo = n;
        int hi = 0;
        for (int side = 0; side < w.dim; ++side) {
            if (!w.sides[sz(side)].active)
                continue;
            double* d = w.correction.data() + sz(side) * sz(n);
            double* y = w.y.data() + sz(side) * sz(n);
            if (step > 0)
                ++tw.corrections;
            int dlo = 0;
            int dhi = 0;
            twist_correct(w, d, y, tw.noise[sz(side)] / std::numeric_limits<double>::epsilon(), r0, r1, dlo, dhi);
            for (int i = dlo; i < dhi; ++i) {
                y[i] += d[i];
                d[i] = 0.0;
            }
            lo = std::min(lo, dlo);
            hi = std::max(hi, dhi);
        }
        r0 = std::max(0, lo - w.mu);
        r1 = std::min(n, hi + w.ml);
    }
    clear();
    return true;
}
