#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include "linalg/linalg.h"
#include "model/trajlist.h"
#include "schemes/band_system.h"
#include "schemes/c3_system.h"
#include "schemes/schemes.h"

namespace {

bool is_end_segment(int nbseg, int k)
{
    return k == 0 || k == nbseg - 1;
}

// Objective entry of a(k, i) against a(k, j), weight included.
double objective(const nseg_opt_params& p, int nbseg, int k, const pow_table& Lp, int i, int j)
{
    const double w = is_end_segment(nbseg, k) ? p.end_w : 1.0;
    switch (p.crit) {
    case OPT_CURV: return w * block_curv(Lp, i, j);
    case OPT_LEN: return w * block_len(Lp, i, j);
    case OPT_MIX: return (1 - p.W) * block_len(Lp, i, j) + p.W * p.Lsq * block_curv(Lp, i, j);
    default: return p.T * ((1 - p.W) * block_len(Lp, i, j) + p.W * p.Lsq * block_curv(Lp, i, j));
    }
}

// Right side of the stationarity row of a(0, i): minus the objective terms of
// the known start terms S_1 .. S_3.
double start_objective(const nseg_opt_params& p, int nbseg, const pow_table& Lp, int i, const double* S)
{
    const double w = is_end_segment(nbseg, 0) ? p.end_w : 1.0;
    const double len = block_len(Lp, i, 1) * S[1] + block_len(Lp, i, 2) * S[2] + block_len(Lp, i, 3) * S[3];
    const double curv = block_curv(Lp, i, 2) * S[2] + block_curv(Lp, i, 3) * S[3];
    switch (p.crit) {
    case OPT_CURV: return -w * curv;
    case OPT_LEN: return -w * len;
    default: return -((1 - p.W) * len + p.W * p.Lsq * curv);
    }
}

}  // namespace

nseg_opt_params nseg_opt_setup(int pattern, int crit, const double* lens, int nbseg, double weight, double Cliss)
{
    nseg_opt_params p{};
    switch (pattern) {
    case OPT_PAT_6:
        p.deg = {6, 6, 6};
        p.least = 2;
        break;
    case OPT_PAT_5:
        p.deg = {5, 5, 5};
        p.least = 4;
        break;
    default:
        p.deg = {6, 5, 6};
        p.least = 3;
        break;
    }
    p.crit = crit;
    p.end_w = 1.0;
    p.W = 0.0;
    p.Lsq = 0.0;
    p.T = 1.0;
    if (crit == OPT_CURV || crit == OPT_LEN) {
        // The end weight is used as given: the dialog produces it.
        if (pattern == OPT_PAT_656)
            p.end_w = weight;
        return p;
    }
    double W = weight;
    if (!(W >= 0.0))
        W = 0.0;
    if (W > 1.0)
        W = 1.0;
    p.W = W;
    if (nbseg >= p.least) {
        double sum = 0.0;
        for (int k = 0; k < nbseg; ++k)
            sum = sum + lens[k] * lens[k];
        p.Lsq = sum / static_cast<double>(nbseg);
    }
    if (crit == OPT_SMOOTH) {
        double s = Cliss;
        if (!(s >= 0.0001))
            s = 0.0001;
        if (s > 0.99)
            s = 0.99;
        p.T = std::tan(s * 1.5707963267948966);
    }
    return p;
}

std::size_t nseg_opt_ncoef(const nseg_opt_params& p, int nbseg)
{
    if (nbseg < p.least)
        return 0;
    const std::size_t n = static_cast<std::size_t>(nbseg);
    const std::size_t inner = (n - 2) * static_cast<std::size_t>(p.deg.inner);
    const std::size_t ends = static_cast<std::size_t>(p.deg.first + p.deg.last);
    // The smoothing schemes also take the first segment's rows 1 to 3 as
    // variables; the others only its rows 4 and up.
    return p.crit == OPT_SMOOTH ? ends + inner : ends + inner - 3;
}

std::size_t nseg_opt_order(const nseg_opt_params& p, int nbseg)
{
    if (nbseg < p.least)
        return 0;
    const std::size_t mult = 4 * static_cast<std::size_t>(nbseg) + (p.crit == OPT_SMOOTH ? 3 : 0);
    return nseg_opt_ncoef(p, nbseg) + mult;
}

int nseg_opt_col(const nseg_opt_params& p, int nbseg, int k, int r)
{
    if (k < 0 || k >= nbseg)
        return -1;
    const int d = c3_degree(p.deg, nbseg, k);
    const int inner = p.deg.inner;
    if (p.crit == OPT_SMOOTH) {
        if (r < 1 || r > d)
            return -1;
        return (k == 0 ? 0 : p.deg.first + (k - 1) * inner) + (r - 1);
    }
    if (p.crit == OPT_CURV) {
        // Inner first derivatives first, then each segment's coefficients
        // from order 2 (from order 4 for the first segment).
        if (k == 0)
            return (r >= 4 && r <= d) ? (nbseg - 1) + (r - 4) : -1;
        if (r == 1)
            return k - 1;
        if (r < 2 || r > d)
            return -1;
        return (nbseg - 1) + (p.deg.first - 3) + (k - 1) * (inner - 1) + (r - 2);
    }
    if (k == 0)
        return (r >= 4 && r <= d) ? r - 4 : -1;
    if (r < 1 || r > d)
        return -1;
    return (p.deg.first - 3) + (k - 1) * inner + (r - 1);
}

int nseg_opt_stat_row(const nseg_opt_params& p, int nbseg, int col)
{
    if (p.crit != OPT_CURV)
        return col;
    // Constraint rows first; the inner first derivatives' rows come last.
    const int ncoef = static_cast<int>(nseg_opt_ncoef(p, nbseg));
    const int inner_d1 = nbseg - 1;
    if (col < inner_d1)
        return 4 * nbseg + (ncoef - inner_d1) + col;
    return 4 * nbseg + (col - inner_d1);
}

int nseg_opt_cons_row(const nseg_opt_params& p, int nbseg, int k, int q)
{
    if (p.crit == OPT_CURV)
        return 4 * k + q;
    const int ncoef = static_cast<int>(nseg_opt_ncoef(p, nbseg));
    return ncoef + (p.crit == OPT_SMOOTH ? 3 : 0) + 4 * k + q;
}

int nseg_opt_mult_col(const nseg_opt_params& p, int nbseg, int k, int q)
{
    const int ncoef = static_cast<int>(nseg_opt_ncoef(p, nbseg));
    return ncoef + (p.crit == OPT_SMOOTH ? 3 : 0) + 4 * k + q;
}

int nseg_opt_start_row(const nseg_opt_params& p, int nbseg, int q)
{
    return static_cast<int>(nseg_opt_ncoef(p, nbseg)) + (q - 1);
}

int nseg_opt_start_col(const nseg_opt_params& p, int nbseg, int q)
{
    return static_cast<int>(nseg_opt_ncoef(p, nbseg)) + (q - 1);
}

namespace {

// Every non-zero matrix entry, put(eq, var, value). v holds the point weights
// of the smoothing schemes.
// Those of the segments k_begin .. k_end-1 alone (k_end -1: to the last).
template <class Put>
void nseg_opt_entries(const nseg_opt_params& p, const double* lens, int nbseg, const double* v, Put&& put,
                      int k_begin = 0, int k_end = -1)
{
    // A constraint entry and its transpose in the multiplier column.
    auto constraint = [&](int row, int mult, int var, double value) {
        put(row, var, value);
        put(nseg_opt_stat_row(p, nbseg, var), mult, value);
    };
    const bool smooth = p.crit == OPT_SMOOTH;

    if (smooth && k_begin == 0) {
        for (int q = 1; q <= 3; ++q)
            constraint(nseg_opt_start_row(p, nbseg, q), nseg_opt_start_col(p, nbseg, q), nseg_opt_col(p, nbseg, 0, q),
                       -1.0);
    }
    for (int k = k_begin; k < (k_end < 0 ? nbseg : k_end); ++k) {
        const int d = c3_degree(p.deg, nbseg, k);
        const pow_table Lp = powers(lens[k]);
        const int low = (k == 0 && !smooth) ? 4 : 1;
        // The columns of the segment's variables and of the next segment's
        // rows 1 to 3, with their stationarity rows, found once.
        int col[MAXDEG + 1];
        int stat[MAXDEG + 1];
        int next_col[4] = {-1, -1, -1, -1};
        int next_stat[4] = {-1, -1, -1, -1};
        for (int r = low; r <= d; ++r) {
            col[r] = nseg_opt_col(p, nbseg, k, r);
            stat[r] = nseg_opt_stat_row(p, nbseg, col[r]);
        }
        if (k < nbseg - 1)
            for (int q = 1; q < 4; ++q) {
                next_col[q] = nseg_opt_col(p, nbseg, k + 1, q);
                next_stat[q] = nseg_opt_stat_row(p, nbseg, next_col[q]);
            }

        // Objective block of the segment's variables, symmetric: each
        // entry computed once.
        double block[MAXDEG + 1][MAXDEG + 1];
        for (int i = low; i <= d; ++i)
            for (int j = i; j <= d; ++j)
                block[i][j] = block[j][i] = objective(p, nbseg, k, Lp, i, j);
        // Column by column: each row still gets its entries in the order of
        // its columns, and consecutive entries go to different rows.
        for (int j = low; j <= d; ++j) {
            for (int i = low; i <= d; ++i) {
                if (p.crit == OPT_CURV && (i < 2 || j < 2))
                    continue;
                put(stat[i], col[j], block[i][j]);
            }
        }
        // End conditions of the segment.
        for (int q = 0; q < 4; ++q) {
            const int row = nseg_opt_cons_row(p, nbseg, k, q);
            const int mult = nseg_opt_mult_col(p, nbseg, k, q);
            for (int r = (q > low ? q : low); r <= d; ++r) {
                const double value = binom(r, q) * Lp[r - q];
                put(row, col[r], value);
                put(stat[r], mult, value);
            }
            if (q >= 1 && k < nbseg - 1) {
                put(row, next_col[q], -1.0);
                put(next_stat[q], mult, -1.0);
            }
        }
        // Point moves: D_j = v_j (M_(j-1) - M_j) enters position rows k-1 .. k+1.
        if (smooth) {
            const int row = nseg_opt_cons_row(p, nbseg, k, 0);
            if (k > 0)
                put(row, nseg_opt_mult_col(p, nbseg, k - 1, 0), v[k]);
            put(row, nseg_opt_mult_col(p, nbseg, k, 0), -(v[k] + v[k + 1]));
            if (k < nbseg - 1)
                put(row, nseg_opt_mult_col(p, nbseg, k + 1, 0), v[k + 1]);
        }
    }
}

// The dim right sides (m each, vector b for coordinate dim-1-b, zero-filled).
void nseg_opt_rhs(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim, double* rhs)
{
    const std::size_t m = nseg_opt_order(p, nbseg);
    const bool smooth = p.crit == OPT_SMOOTH;
    const pow_table L0p = powers(lens[0]);
    for (int b = 0; b < dim; ++b) {
        const int c = dim - 1 - b;
        double* x = rhs + static_cast<std::size_t>(b) * m;
        auto a = [blocks, dim, c](int k, int r) { return blocks[k][r * dim + c]; };
        const double S[4] = {a(0, 0), a(0, 1), a(0, 2), a(0, 3)};

        if (smooth) {
            for (int q = 1; q <= 3; ++q)
                x[nseg_opt_start_row(p, nbseg, q)] = -S[q];
        } else {
            for (int i = 4; i <= p.deg.first; ++i)
                x[nseg_opt_stat_row(p, nbseg, nseg_opt_col(p, nbseg, 0, i))] = start_objective(p, nbseg, L0p, i, S);
        }
        for (int k = 0; k < nbseg; ++k) {
            for (int q = 0; q < 4; ++q) {
                const bool last = k == nbseg - 1;
                if (q >= 1 && !last && (k > 0 || smooth))
                    continue;
                double target = q == 0 ? a(k + 1, 0) : (last ? a(nbseg, q) : 0.0);
                // Known coefficients of the segment: row 0, and rows 1 to 3
                // of the first segment unless they are variables.
                double known = 0.0;
                if (k == 0 && !smooth) {
                    for (int j = q; j <= 3; ++j)
                        known = known + binom(j, q) * L0p[j - q] * S[j];
                } else if (q == 0) {
                    known = a(k, 0);
                }
                const int row = nseg_opt_cons_row(p, nbseg, k, q);
                x[row] = (q >= 1 && !last) ? -known : target - known;
            }
        }
    }
}

// Band order: the smoothing start multipliers, then segment after segment
// its variables a(k, r) by rising r and its four end-condition multipliers;
// each stationarity row takes its variable's place and each constraint row
// its multiplier's. a(k, r) and its row are scaled by L_k^-r, the condition
// of order q of segment k and its multiplier by L_k^q (the start ones by
// L_0^q), so that the objective blocks scale as a whole and the constraint
// entries become binomials or ratios of neighbouring lengths.
void nseg_opt_band_layout(const nseg_opt_params& p, const double* lens, int nbseg, band_work& w)
{
    const pow_table L0p = powers(band_length_scale(lens[0]));
    int pos = 0;
    if (p.crit == OPT_SMOOTH) {
        for (int q = 1; q <= 3; ++q, ++pos)
            band_place(w, nseg_opt_start_row(p, nbseg, q), nseg_opt_start_col(p, nbseg, q), pos, L0p[q], L0p[q]);
    }
    for (int k = 0; k < nbseg; ++k) {
        const pow_table Lp = powers(band_length_scale(lens[k]));
        for (int r = 1; r <= c3_degree(p.deg, nbseg, k); ++r) {
            const int col = nseg_opt_col(p, nbseg, k, r);
            if (col >= 0) {
                band_place(w, nseg_opt_stat_row(p, nbseg, col), col, pos, 1.0 / Lp[r], 1.0 / Lp[r]);
                ++pos;
            }
        }
        for (int q = 0; q < 4; ++q, ++pos)
            band_place(w, nseg_opt_cons_row(p, nbseg, k, q), nseg_opt_mult_col(p, nbseg, k, q), pos, Lp[q], Lp[q]);
    }
}

}  // namespace

void nseg_opt_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                       const double* v, double* mat, double* rhs)
{
    const std::size_t m = nseg_opt_order(p, nbseg);
    nseg_opt_entries(p, lens, nbseg, v, [mat, m](int eq, int var, double value) {
        mat[static_cast<std::size_t>(eq) + static_cast<std::size_t>(var) * m] = value;
    });
    nseg_opt_rhs(p, blocks, lens, nbseg, dim, rhs);
}

namespace {

// Copies the solution (m per coordinate, vector b for coordinate dim-1-b,
// dense order) into the blocks, and moves the points of the smoothing
// schemes.
void nseg_opt_store(const nseg_opt_params& p, double* const* blocks, int nbseg, int dim, const double* v,
                    const double* sol)
{
    const std::size_t m = nseg_opt_order(p, nbseg);
    for (int k = 0; k < nbseg; ++k) {
        const int d = c3_degree(p.deg, nbseg, k);
        for (int r = 1; r <= d; ++r) {
            const int col = nseg_opt_col(p, nbseg, k, r);
            if (col < 0)
                continue;
            for (int b = 0; b < dim; ++b)
                blocks[k][r * dim + dim - 1 - b] = sol[static_cast<std::size_t>(b) * m + static_cast<std::size_t>(col)];
        }
    }
    for (int b = 0; b < dim; ++b) {
        const int c = dim - 1 - b;
        const double* x = sol + static_cast<std::size_t>(b) * m;
        if (p.crit == OPT_SMOOTH) {
            // Moved points: P_j + v_j (M_(j-1) - M_j), with M_(-1) = M_n = 0.
            for (int j = 0; j <= nbseg; ++j) {
                const double prev = j > 0 ? x[nseg_opt_mult_col(p, nbseg, j - 1, 0)] : 0.0;
                const double cur = j < nbseg ? x[nseg_opt_mult_col(p, nbseg, j, 0)] : 0.0;
                blocks[j][c] = blocks[j][c] + v[j] * (prev - cur);
            }
        }
    }
}

scheme_status nseg_opt_dense(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                             const double* precs)
{
    // Sizes in std::size_t: a run whose system does not fit the solver's int
    // order, or memory, is a failed allocation.
    const std::size_t m = nseg_opt_order(p, nbseg);
    const std::size_t nrhs = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    const std::size_t nv = p.crit == OPT_SMOOTH ? static_cast<std::size_t>(nbseg) + 1 : 0;
    if (m > static_cast<std::size_t>(INT_MAX) || m > (SIZE_MAX - nv) / (m + nrhs))
        return SCHEME_NO_MEMORY;
    work_vector work;
    if (!c3_alloc(work, nv + m * (m + nrhs)))
        return SCHEME_NO_MEMORY;

    double* v = work.data();
    double* mat = v + nv;
    double* rhs = mat + m * m;
    for (std::size_t j = 0; j < nv; ++j)
        v[j] = p.T * (precs[j] * precs[j]);
    nseg_opt_assemble(p, blocks, lens, nbseg, dim, v, mat, rhs);

    const int order = static_cast<int>(m);
    const lu_status solved = try_solv_lu(rhs, mat, order, dim, 0);
    if (solved != LU_SOLVED)
        return solved == LU_NO_MEMORY ? SCHEME_NO_MEMORY : SCHEME_SINGULAR;
    nseg_opt_store(p, blocks, nbseg, dim, v, rhs);
    return SCHEME_OK;
}

// First band position of segment k (the layout's order); the order for k =
// nbseg.
int nseg_opt_seg_pos(const nseg_opt_params& p, int nbseg, int k)
{
    if (k >= nbseg)
        return static_cast<int>(nseg_opt_order(p, nbseg));
    const int start = p.crit == OPT_SMOOTH ? 3 : 0;
    if (k == 0)
        return start;
    const int first = p.crit == OPT_SMOOTH ? p.deg.first : p.deg.first - 3;
    return start + first + 4 + (k - 1) * (p.deg.inner + 4);
}

// A drag step through the kept factors, segments k0 .. k1 changed: false
// when it is to be solved in full. The rows of segments a .. c hold every
// entry that changed; those of segment a also take entries of segment a-1's
// conditions.
bool nseg_opt_twist_step(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                         band_work& w, int k0, int k1)
{
    const bool none = k0 > k1;
    const int a = std::max(0, k0 - 1);
    const int c = std::min(nbseg - 1, k1 + 1);
    const int p0 = nseg_opt_seg_pos(p, nbseg, a);
    const int p1 = nseg_opt_seg_pos(p, nbseg, c + 1);
    if (w.order != static_cast<int>(nseg_opt_order(p, nbseg)) || w.dim != dim ||
        !(none ? w.twist.valid : twist_fits(w, p0, p1)))
        return false;
    ++w.twist.steps;
    nseg_opt_band_layout(p, lens, nbseg, w);
    if (!none) {
        twist_clear_rows(w, p0, p1);
        nseg_opt_entries(p, lens, nbseg, w.weights.data(), band_row_sink{&w, p0, p1}, std::max(0, a - 1), c + 1);
    }
    std::fill(w.rhs.begin(), w.rhs.end(), 0.0);
    nseg_opt_rhs(p, blocks, lens, nbseg, dim, w.rhs.data());
    return twist_finish(w);
}

// The band system of an optimising scheme set up in w, its entries
// aside: storage, layout, widths and right sides.
scheme_status nseg_opt_band_setup(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg,
                                  int dim, const double* precs, band_work& w)
{
    const std::size_t nv = p.crit == OPT_SMOOTH ? static_cast<std::size_t>(nbseg) + 1 : 0;
    if (!band_prepare(w, nseg_opt_order(p, nbseg), dim) || !c3_alloc(w.weights, nv))
        return SCHEME_NO_MEMORY;
    for (std::size_t j = 0; j < nv; ++j)
        w.weights[j] = p.T * (precs[j] * precs[j]);
    nseg_opt_band_layout(p, lens, nbseg, w);
    const band_shape shape{BAND_OPT, p.crit, p.deg.first, p.deg.inner, p.deg.last, nbseg};
    band_measure(w, shape, [&](band_sink sink) { nseg_opt_entries(p, lens, nbseg, w.weights.data(), sink); });
    if (!band_alloc(w))
        return SCHEME_NO_MEMORY;
    nseg_opt_rhs(p, blocks, lens, nbseg, dim, w.rhs.data());
    return SCHEME_OK;
}

// Segments whose entries are written at a time while the band is
// factorised.
constexpr int FEED_SEGMENTS = 32;

// The entries written ahead of the factorisation: segments 0 .. emitted-1
// are in.
struct nseg_opt_feed {
    const nseg_opt_params* p;
    const double* lens;
    int nbseg;
    band_work* w;
    int emitted = 0;
};

// band_feed's completion: the columns of segment s take entries from
// segments s-1 to s+1, so those before the last segment written are
// complete.
int nseg_opt_complete(void* context, int column)
{
    nseg_opt_feed& f = *static_cast<nseg_opt_feed*>(context);
    auto ready = [&f] { return f.emitted == f.nbseg ? f.w->order : nseg_opt_seg_pos(*f.p, f.nbseg, f.emitted - 1); };
    while (f.emitted < f.nbseg && (f.emitted == 0 || ready() <= column)) {
        const int end = std::min(f.nbseg, f.emitted + FEED_SEGMENTS);
        nseg_opt_entries(*f.p, f.lens, f.nbseg, f.w->weights.data(), band_writer(*f.w), f.emitted, end);
        f.emitted = end;
    }
    return ready();
}

// Banded solve; during a drag, through the kept factors where they serve,
// and the factors kept for the next step after a full solve. The mixed and
// smoothing criteria scale every segment's curvature block by the mean
// squared length, which a move changes: they are solved in full.
scheme_status nseg_opt_band(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                            const double* precs)
{
    band_work& w = thread_band_work();
    const band_trim trim{w};
    const bool local = p.crit == OPT_CURV || p.crit == OPT_LEN;
    const twist_input in{
        BAND_OPT, p.crit, {p.deg.first, p.deg.inner, p.deg.last}, {p.end_w, p.W, p.Lsq, p.T}, nbseg, dim, lens, blocks};
    int k0 = 0;
    int k1 = -1;
    const bool known = local && w.twist.drag && twist_changes(w.twist, in, k0, k1);
    if (known && nseg_opt_twist_step(p, blocks, lens, nbseg, dim, w, k0, k1)) {
        nseg_opt_store(p, blocks, nbseg, dim, w.weights.data(), w.rhs.data());
        twist_keep_record(w.twist, in);
        return SCHEME_OK;
    }
    const scheme_status status = nseg_opt_band_setup(p, blocks, lens, nbseg, dim, precs, w);
    if (status != SCHEME_OK)
        return status;
    const double* v = w.weights.data();
    // With the refinement's copy, the entries are written while the band is
    // factorised, a few segments ahead of it.
    nseg_opt_feed ahead{&p, lens, nbseg, &w};
    band_feed feed{};
    if (w.refined)
        feed = {nseg_opt_complete, &ahead};
    else
        nseg_opt_entries(p, lens, nbseg, v, band_writer(w));
    auto emit = [&](auto sink) { nseg_opt_entries(p, lens, nbseg, v, sink); };
    if (band_solve_refined(w, emit, feed) != SCHEME_OK)
        return SCHEME_SINGULAR;
    nseg_opt_store(p, blocks, nbseg, dim, w.weights.data(), w.rhs.data());
    // Recorded outside drags too, so that a drag's first step finds what
    // it changed.
    if (local)
        twist_keep_record(w.twist, in);
    if (local && w.twist.drag) {
        if (known && k0 <= k1)
            twist_prepare(w, nseg_opt_seg_pos(p, nbseg, std::max(0, k0 - 1)),
                          nseg_opt_seg_pos(p, nbseg, std::min(nbseg - 1, k1 + 1) + 1));
    }
    return SCHEME_OK;
}

}  // namespace

scheme_status nseg_opt_band_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg,
                                     int dim, const double* precs, band_work& w)
{
    const scheme_status status = nseg_opt_band_setup(p, blocks, lens, nbseg, dim, precs, w);
    if (status == SCHEME_OK)
        nseg_opt_entries(p, lens, nbseg, w.weights.data(), band_writer(w));
    return status;
}

scheme_status nseg_opt(int pattern, int crit, double* const* blocks, const double* lens, int nbseg, int dim,
                       double weight, const double* precs, double Cliss, c3_solver solver)
{
    const nseg_opt_params p = nseg_opt_setup(pattern, crit, lens, nbseg, weight, Cliss);
    if (nbseg < p.least)
        return SCHEME_TOO_FEW;
    if (solver == C3_SOLVE_BAND)
        return nseg_opt_band(p, blocks, lens, nbseg, dim, precs);
    return nseg_opt_dense(p, blocks, lens, nbseg, dim, precs);
}
