#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "schemes/schemes.h"

// Assembly of the C3 systems shared by the schemes of schemes.h. Exposed so
// that the systems can be built and inspected without solving them.
//
// Notation: a run of n segments, block k = coefficient block of node k (9 rows
// of dim doubles, row r coordinate c at r*dim + c), L_k = lens[k], a(k, r) =
// row r of block k.

// Degrees of a run: first segment, inner segments, last segment.
struct c3_degrees {
    int first;
    int inner;
    int last;
};

int c3_degree(const c3_degrees& deg, int nbseg, int k);

// Powers L^0 .. L^11 of a segment length, by repeated multiplication: enough
// for the objective entries of degree-6 segments.
using pow_table = std::array<double, 12>;

inline pow_table powers(double L)
{
    pow_table p{};
    p[0] = 1.0;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * L;
    return p;
}

// Length block: integral of (t^i)' (t^j)' over [0, L].
inline double block_len(const pow_table& Lp, int i, int j)
{
    if (i < 1 || j < 1)
        return 0.0;
    return static_cast<double>(i * j) * Lp[i + j - 1] / static_cast<double>(i + j - 1);
}

// Binomial coefficient C(r, q), exact in integers for the degrees used here.
constexpr int binom(int r, int q)
{
    int c = 1;
    for (int i = 1; i <= q; ++i)
        c = c * (r - q + i) / i;
    return c;
}

// Curvature block: integral of (t^i)''/2 (t^j)''/2 over [0, L].
inline double block_curv(const pow_table& Lp, int i, int j)
{
    if (i < 2 || j < 2)
        return 0.0;
    return static_cast<double>(binom(i, 2) * binom(j, 2)) * Lp[i + j - 3] / static_cast<double>(i + j - 3);
}

// Allocator of the work storage: asks for memory without the throwing
// operator new, so that a request the memory cannot meet comes back as a
// null pointer (as from calloc) and is turned into std::bad_alloc here,
// also under allocators that would abort on the throwing form.
template <class T>
struct work_allocator {
    using value_type = T;
    work_allocator() = default;
    template <class U>
    work_allocator(const work_allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* p = ::operator new(count * sizeof(T), std::nothrow);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    template <class U>
    bool operator==(const work_allocator<U>&) const noexcept
    {
        return true;
    }
};

using work_vector = std::vector<double, work_allocator<double>>;

// Resizes v to count elements; false when the storage cannot be had.
template <class V>
bool try_resize(V& v, std::size_t count)
{
    try {
        v.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Sizes work storage that is kept from one computation to the next to count
// elements, their values left as they are (for storage written before it is
// read); false when it cannot be had. The storage is released first when it
// holds far more than count, so that one long computation does not keep its
// storage for good.
template <class V>
bool size_work(V& v, std::size_t count)
{
    if (count > v.max_size())
        return false;
    if (v.capacity() > 4 * count + 4096)
        V().swap(v);
    return try_resize(v, count);
}

// size_work with every element equal to fill.
template <class V>
bool fit_work(V& v, std::size_t count, typename V::value_type fill)
{
    if (!size_work(v, count))
        return false;
    std::fill(v.begin(), v.end(), fill);
    return true;
}

// Largest work storage of one scheme call. A larger request is refused as
// not available: an overcommitting system could grant it and then end the
// process while the zeros are written.
constexpr std::size_t MAX_WORK_BYTES = std::size_t(1) << 31;

// Zero-filled work storage of count doubles; false when it cannot be had
// (beyond MAX_WORK_BYTES, or refused by the allocator).
bool c3_alloc(work_vector& work, std::size_t count);

// How the N-segment systems are solved. C3_SOLVE_BAND, the program's way:
// unknowns ordered segment by segment (each segment's multipliers beside the
// variables they tie), scaled by powers of the segment lengths, banded LU;
// time and storage linear in the number of segments. C3_SOLVE_DENSE: the
// dense LU of the assembled matrix as it stands, the reference the banded
// solve is checked against.
enum c3_solver { C3_SOLVE_BAND = 0, C3_SOLVE_DENSE = 1 };

// Most work storage one banded solve takes, in bytes: a longer run is
// refused as storage not available (result 2) instead of asking the system
// for memory it may grant but not back (about 1.3 million segments of the
// mixed schemes; the refinement's storage fits beside the solve's up to
// about 700000). A solve also asks no more than the system reports free.
constexpr std::size_t C3_WORK_LIMIT = std::size_t{3} << 30;

// ---------------------------------------------------------------------------
// C3 interpolation system (square, order 4n): variables a(0,4)..a(0,d_0),
// then a(k,1)..a(k,d_k) segment after segment; equation 4k+r is the end
// condition of order r of segment k.

// Column of variable a(k, r), or -1 when a(k, r) is not a variable.
int c3_interp_col(const c3_degrees& deg, int nbseg, int k, int r);

// Writes the non-zero matrix entries into a (4n x 4n, zero-filled by the
// caller): by equations a[eq*4n + var] when by_equations is non-zero, else
// by variables a[eq + var*4n].
void c3_interp_matrix(const c3_degrees& deg, const double* lens, int nbseg, double* a, int by_equations);

// Writes the non-zero right-hand-side entries of coordinate c into rhs (4n
// doubles, zero-filled by the caller).
void c3_interp_rhs(double* const* blocks, const double* lens, int nbseg, int dim, int c, double* rhs);

// Copies the solution x of coordinate c into the variable rows.
void c3_interp_store(const c3_degrees& deg, double* const* blocks, int nbseg, int dim, int c, const double* x);

// Two- and three-segment schemes: local matrix stored by equations, one
// right-hand side per coordinate (vector c for coordinate c), trans 1.
// SCHEME_OK, SCHEME_SINGULAR, or SCHEME_NO_MEMORY when the right-hand-side
// block is not available.
scheme_status c3_interp_small(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim);

// N-segment work block: matrix by variables followed by dim right-hand
// sides, vector b belonging to coordinate dim-1-b. work must hold
// 4n*(4n + dim) zeros.
void c3_interp_assemble(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim,
                        double* work);

// N-segment standard schemes: SCHEME_OK, SCHEME_TOO_FEW (nbseg < 3),
// SCHEME_NO_MEMORY or SCHEME_SINGULAR.
scheme_status c3_interp_nseg(const c3_degrees& deg, double* const* blocks, const double* lens, int nbseg, int dim,
                             c3_solver solver = C3_SOLVE_BAND);

// ---------------------------------------------------------------------------
// Optimising N-segment schemes: Lagrange systems of an equality-constrained
// quadratic programme.

constexpr int OPT_PAT_6 = 0;    // all segments of degree 6
constexpr int OPT_PAT_5 = 1;    // all segments of degree 5
constexpr int OPT_PAT_656 = 2;  // 6, then 5 inside, then 6

constexpr int OPT_CURV = 0;    // curvature criterion
constexpr int OPT_LEN = 1;     // length criterion
constexpr int OPT_MIX = 2;     // length and curvature
constexpr int OPT_SMOOTH = 3;  // length and curvature, points may move

struct nseg_opt_params {
    c3_degrees deg;
    int least;     // smallest nbseg accepted
    int crit;      // OPT_CURV .. OPT_SMOOTH
    double end_w;  // weight of the first and last segments (curvature, length)
    double W;      // share of curvature (mixed, smoothing)
    double Lsq;    // mean squared segment length (mixed, smoothing)
    double T;      // scale of the objective (smoothing)
};

// Parameters of one scheme. weight is C1N1 for the 65..6 curvature and
// length schemes (ignored by the other patterns) and Cmuc for the mixed and
// smoothing ones; Cliss is read by the smoothing ones only. lens is read
// (for Lsq) only when nbseg reaches the least n.
nseg_opt_params nseg_opt_setup(int pattern, int crit, const double* lens, int nbseg, double weight, double Cliss);

// Number of coefficient variables, and order of the system (0 when nbseg is
// below the least n); computed in std::size_t so that it cannot overflow.
std::size_t nseg_opt_ncoef(const nseg_opt_params& p, int nbseg);
std::size_t nseg_opt_order(const nseg_opt_params& p, int nbseg);

// Layout, for systems whose order fits an int. Columns: variables, then the
// multipliers; rows: equations.
int nseg_opt_col(const nseg_opt_params& p, int nbseg, int k, int r);  // a(k, r) or -1
int nseg_opt_stat_row(const nseg_opt_params& p, int nbseg, int col);  // stationarity row of a variable
int nseg_opt_cons_row(const nseg_opt_params& p, int nbseg, int k, int q);
int nseg_opt_mult_col(const nseg_opt_params& p, int nbseg, int k, int q);
int nseg_opt_start_row(const nseg_opt_params& p, int nbseg, int q);  // smoothing, q = 1..3
int nseg_opt_start_col(const nseg_opt_params& p, int nbseg, int q);  // smoothing, q = 1..3

// Writes the matrix (m*m, by variables, zero-filled) and the dim right-hand
// sides (m each, vector b for coordinate dim-1-b, zero-filled). v holds the
// n+1 point weights of the smoothing schemes (unused otherwise).
void nseg_opt_assemble(const nseg_opt_params& p, double* const* blocks, const double* lens, int nbseg, int dim,
                       const double* v, double* mat, double* rhs);

// The whole scheme: SCHEME_OK, SCHEME_TOO_FEW (nbseg below the least n),
// SCHEME_NO_MEMORY or SCHEME_SINGULAR. precs is read by the smoothing schemes only.
scheme_status nseg_opt(int pattern, int crit, double* const* blocks, const double* lens, int nbseg, int dim,
                       double weight, const double* precs, double Cliss, c3_solver solver = C3_SOLVE_BAND);
