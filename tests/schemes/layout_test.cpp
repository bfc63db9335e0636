// The assembled systems, entry by entry, against their stated layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scheme_support.h"
#include "schemes/c3_system.h"

namespace {

// The exponent may be 0, and pow then gives exactly 1, so the loops below can write C(r, q) * p(L,
// r - q) for r = q without a special case.
double p(double L, int e)
{
    return std::pow(L, e);
}

// A dense matrix with (row, column) access, compared entry by entry.
struct dense {
    int n;
    // Row-major, entry (i, j) at i * n + j. Output stored by equations can therefore be assigned
    // to v as it stands, while output stored by variables has to go through from_by_variables
    // first.
    std::vector<double> v;
    // Starting from zeros means a test fills in just the nonzero entries of the expected matrix,
    // and every position it leaves alone becomes a check that the assembler put nothing there.
    explicit dense(int n_) : n(n_), v(static_cast<std::size_t>(n_) * n_, 0.0) {}
    double& operator()(int i, int j) { return v[static_cast<std::size_t>(i) * n + j]; }
    double operator()(int i, int j) const { return v[static_cast<std::size_t>(i) * n + j]; }
};

// Stored by variables: equation i, variable j at i + j*n.
dense from_by_variables(const std::vector<double>& a, int n)
{
    // Copying a column-major source into row-major storage is a transposition; afterwards (row,
    // column) means the same thing for both storage orders.
    dense d(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d(i, j) = a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n];
    return d;
}

// The loops run over the order of want, so got must be at least that large.
void expect_matrix(const dense& got, const dense& want)
{
    for (int i = 0; i < want.n; ++i)
        for (int j = 0; j < want.n; ++j) {
            const double w = want(i, j);
            // A structural zero has to be exactly 0, since a tiny nonzero would mean that
            // something was added outside the layout. Other entries get a relative tolerance,
            // because powers of L may be formed by different multiplication orders.
            if (w == 0.0)
                EXPECT_EQ(got(i, j), 0.0) << "entry (" << i << ", " << j << ")";
            else
                EXPECT_NEAR(got(i, j), w, 1e-13 * std::fabs(w)) << "entry (" << i << ", " << j << ")";
        }
}

// Binomial coefficient, the factor of a(k, r) in the q-th derivative divided by q!, taken at the
// segment end. After step i the value is C(r - q + i, i), a whole number, so the divisions are
// exact. C(6, 3) runs 4, 10, 20; q = 0 skips the loop and gives 1.
double C(int r, int q)
{
    double c = 1.0;
    for (int i = 1; i <= q; ++i)
        c = c * (r - q + i) / i;
    return c;
}

// Integral over 0..L of the product of the halved second derivatives of t^i and t^j, that is of
// C(i,2) t^(i-2) * C(j,2) t^(j-2). For i = j = 4 this is 6 * 6 / 5 * L^5 = 7.2 L^5. The early
// return covers powers without a second derivative and also avoids the zero divisor at i + j = 3.
double Bc(double L, int i, int j)
{
    if (i < 2 || j < 2)
        return 0.0;
    return C(i, 2) * C(j, 2) * p(L, i + j - 3) / (i + j - 3);
}

// Integral over 0..L of the product of the first derivatives of t^i and t^j. Bl(2, 2) is 4/3 L^3,
// and with i = 1 the factors cancel to L^j. A constant term has no first derivative, hence the
// zero for index 0.
double Bl(double L, int i, int j)
{
    if (i < 1 || j < 1)
        return 0.0;
    return i * j * p(L, i + j - 1) / (i + j - 1);
}

// A two-segment run with distinct values in every row that is read.
run_data two_segment_run(int dim)
{
    run_data run(2, dim);
    // Two different lengths, so that an entry built with the wrong segment's length gives a wrong
    // number instead of passing by coincidence.
    run.lens = {1.7, 2.3};
    for (int k = 0; k <= 2; ++k)
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < dim; ++c)
                run.a(k, r, c) = 0.25 * (k + 1) + 0.5 * r - 0.375 * c + 0.1 * r * r * (c + 1);
    return run;
}

}  // namespace

// With degrees 5 and 6 the unknowns are rows 4..5 of block 0 and rows 1..6 of block 1, 2 + 6 = 8,
// matching four conditions at each of the two segment ends. Rows 0..3 of block 0 and row 0 of
// block 1 are given data and appear on the right side.
TEST(InterpolationLayout, FiveSixMatrixAndRightSides)
{
    const double L = 1.7, M = 2.3;
    const double lens[2] = {L, M};
    // The 5-6 matrix, rows the equations, columns a(0,4), a(0,5), a(1,1) .. a(1,6).
    dense want(8);
    // Equations 0..3 join the end of segment 0 to the start of segment 1: position, then the
    // derivatives divided by 1!, 2! and 3!. The -1 entries are the rows of block 1 moved to the
    // left. The position equation has none because a(1,0) is known. Equations 4..7 meet the given
    // end point.
    const double rows[8][8] = {
        {p(L, 4), p(L, 5), 0, 0, 0, 0, 0, 0},
        {4 * p(L, 3), 5 * p(L, 4), -1, 0, 0, 0, 0, 0},
        {6 * p(L, 2), 10 * p(L, 3), 0, -1, 0, 0, 0, 0},
        {4 * L, 10 * p(L, 2), 0, 0, -1, 0, 0, 0},
        {0, 0, M, p(M, 2), p(M, 3), p(M, 4), p(M, 5), p(M, 6)},
        {0, 0, 1, 2 * M, 3 * p(M, 2), 4 * p(M, 3), 5 * p(M, 4), 6 * p(M, 5)},
        {0, 0, 0, 1, 3 * M, 6 * p(M, 2), 10 * p(M, 3), 15 * p(M, 4)},
        {0, 0, 0, 0, 1, 4 * M, 10 * p(M, 2), 20 * p(M, 3)},
    };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            want(i, j) = rows[i][j];

    std::vector<double> by_eq(64, 0.0), by_var(64, 0.0);
    // The last argument picks the storage order: 1 by equations, 0 by variables. Both are compared
    // with the same expected matrix, so the two index formulas cannot drift apart unnoticed. The
    // middle degree 0 plays no part, as two segments have no inner one.
    c3_interp_matrix({5, 0, 6}, lens, 2, by_eq.data(), 1);
    c3_interp_matrix({5, 0, 6}, lens, 2, by_var.data(), 0);
    dense got(8);
    got.v = by_eq;
    expect_matrix(got, want);
    expect_matrix(from_by_variables(by_var, 8), want);

    run_data run = two_segment_run(2);
    for (int c = 0; c < 2; ++c) {
        std::vector<double> rhs(8, 0.0);
        // The known cubic part of segment 0 moves to the right side with a minus sign, one
        // coordinate per call. In the last four equations the end block's rows 1..3 stand alone,
        // while the position keeps the difference a(2,0) - a(1,0).
        c3_interp_rhs(run.ptrs(), lens, 2, 2, c, rhs.data());
        auto a = [&](int k, int r) { return run.a(k, r, c); };
        const double want_rhs[8] = {
            a(1, 0) - (a(0, 0) + a(0, 1) * L + a(0, 2) * L * L + a(0, 3) * L * L * L),
            -(a(0, 1) + 2 * a(0, 2) * L + 3 * a(0, 3) * L * L),
            -(a(0, 2) + 3 * a(0, 3) * L),
            -a(0, 3),
            a(2, 0) - a(1, 0),
            a(2, 1),
            a(2, 2),
            a(2, 3),
        };
        // The tolerance has an absolute part as well as a relative one, because subtracting the
        // cubic from a position may leave a small result whose rounding error belongs to the
        // larger terms.
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(rhs[i], want_rhs[i], 1e-13 * (1 + std::fabs(want_rhs[i]))) << "coordinate " << c << " eq " << i;
    }
}

// Equation 4k + q is derivative q at the end of segment k, so 4 and 6 belong to segment 1 and 11
// to the last one. The unknowns count 2 + 5 + 5 = 12. This run has an inner segment, which the
// two-segment test cannot cover.
TEST(InterpolationLayout, FiveFiveFiveWorkedRows)
{
    const double lens[3] = {1.3, 0.7, 2.1};
    const double L = lens[1], L2 = lens[2];
    std::vector<double> a(144, 0.0);
    c3_interp_matrix({5, 5, 5}, lens, 3, a.data(), 1);
    auto row = [&](int eq) { return std::vector<double>(a.begin() + eq * 12, a.begin() + eq * 12 + 12); };
    // Variables: a(0,4), a(0,5); a(1,1) .. a(1,5); a(2,1) .. a(2,5).
    const std::vector<double> eq4 = {0, 0, L, p(L, 2), p(L, 3), p(L, 4), p(L, 5), 0, 0, 0, 0, 0};
    // Continuity of the halved second derivative: a(1,2) sits in column 3 with factor 1, and the
    // next segment's a(2,2) in column 8 with -1. The zero in column 7 is a(2,1), which belongs to
    // equation 5.
    const std::vector<double> eq6 = {0, 0, 0, 1, 3 * L, 6 * p(L, 2), 10 * p(L, 3), 0, -1, 0, 0, 0};
    // Highest condition at the end of the run. There is no following segment, so no -1 appears and
    // the given row 3 of the end block becomes the right side.
    const std::vector<double> eq11 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4 * L2, 10 * p(L2, 2)};
    const std::vector<std::vector<double>> want = {eq4, eq6, eq11};
    const int eqs[3] = {4, 6, 11};
    for (int e = 0; e < 3; ++e) {
        const std::vector<double> got = row(eqs[e]);
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(got[j], want[e][j], 1e-14 * std::fabs(want[e][j])) << "eq " << eqs[e] << " var " << j;
    }
    run_data run(3, 1);
    // Steps of 3 and 0.5 are exact in binary, which permits the exact comparisons below: right
    // side 4 is 7 - 4 = 3 and right side 11 is 1 + 9 + 1.5 = 11.5.
    for (int k = 0; k <= 3; ++k)
        for (int r = 0; r < 4; ++r)
            run.a(k, r, 0) = 1.0 + k * 3.0 + r * 0.5;
    std::vector<double> rhs(12, 0.0);
    c3_interp_rhs(run.ptrs(), lens, 3, 1, 0, rhs.data());
    EXPECT_EQ(rhs[4], run.a(2, 0, 0) - run.a(1, 0, 0));
    // An inner derivative condition has unknowns on both sides of the joint, so nothing known is
    // left for its right side.
    EXPECT_EQ(rhs[6], 0.0);
    EXPECT_EQ(rhs[11], run.a(3, 3, 0));
    EXPECT_EQ(rhs[8], run.a(3, 0, 0) - run.a(2, 0, 0));
}

TEST(InterpolationLayout, SixFourFiveWorkedEquationsAndRightSidePairing)
{
    const int dim = 3;
    const double lens[4] = {1.1, 0.9, 1.6, 1.4};
    run_data run(4, dim);
    // The coordinate shows in the tens, so a right side paired with the wrong coordinate is off by
    // at least 10. For b = 0, coordinate 2, right side 13 is 20 + 4 + 0.125 = 24.125.
    for (int k = 0; k <= 4; ++k)
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < dim; ++c)
                run.a(k, r, c) = 10.0 * c + k + 0.125 * r;
    const int n = 16;
    // One block holds the n by n matrix stored by variables, followed by dim right sides of n
    // values; right side b starts at n * n + b * n. Here n = 16 comes from 3 + 4 + 4 + 5 unknowns.
    std::vector<double> work(static_cast<std::size_t>(n) * (n + dim), 0.0);
    c3_interp_assemble({6, 4, 5}, run.ptrs(), lens, 4, dim, work.data());
    const dense A = from_by_variables(std::vector<double>(work.begin(), work.begin() + n * n), n);

    // Equation 5: velocity at the end of segment 1 (variables 3-6), -1 on variable 7.
    std::vector<double> eq5(n, 0.0), eq13(n, 0.0);
    const double L1 = lens[1], L3 = lens[3];
    eq5[3] = 1, eq5[4] = 2 * L1, eq5[5] = 3 * p(L1, 2), eq5[6] = 4 * p(L1, 3), eq5[7] = -1;
    // Equation 13 is 4 * 3 + 1, the first derivative at the end of the run. Its variables start at
    // 11, after the 3 + 4 + 4 of the earlier segments, and the given end value takes the place of
    // a -1 entry.
    eq13[11] = 1, eq13[12] = 2 * L3, eq13[13] = 3 * p(L3, 2), eq13[14] = 4 * p(L3, 3), eq13[15] = 5 * p(L3, 4);
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(A(5, j), eq5[j], 1e-14 * std::fabs(eq5[j])) << "var " << j;
        EXPECT_NEAR(A(13, j), eq13[j], 1e-14 * std::fabs(eq13[j])) << "var " << j;
    }
    // Right side b belongs to coordinate dim-1-b.
    for (int b = 0; b < dim; ++b) {
        const double* rhs = work.data() + n * n + b * n;
        const int c = dim - 1 - b;
        EXPECT_EQ(rhs[5], 0.0);
        EXPECT_EQ(rhs[13], run.a(4, 1, c));
        EXPECT_EQ(rhs[8], run.a(3, 0, c) - run.a(2, 0, c));
    }
    // Cross-checks of the general rule: a(0,5) in equation 2, a(k,6) in 4k+3.
    std::vector<double> b(64, 0.0);
    const double l2[2] = {1.7, 2.3};
    c3_interp_matrix({5, 0, 6}, l2, 2, b.data(), 1);
    EXPECT_NEAR(b[2 * 8 + 1], 10 * p(1.7, 3), 1e-14);
    EXPECT_NEAR(b[7 * 8 + 7], 20 * p(2.3, 3), 1e-13);
}

// Minimising under equality constraints gives one linear system: 3 + 6 free coefficients plus 8
// multipliers make order 17. Each constraint supplies a row, and each free coefficient supplies a
// stationarity row.
TEST(OptimisingLayout, SixMinCTwoSegments)
{
    const int dim = 2;
    run_data run = two_segment_run(dim);
    const double L0 = run.lens[0], L1 = run.lens[1];
    const nseg_opt_params prm = nseg_opt_setup(OPT_PAT_6, OPT_CURV, run.lens.data(), 2, 1.0, 0.0);
    const int m = 17;
    // This has to be an ASSERT: the buffers below are sized from m, and an assembler working with
    // a larger order would write past them.
    ASSERT_EQ(nseg_opt_order(prm, 2), 17u);
    std::vector<double> mat(m * m, 0.0), rhs(m * dim, 0.0);
    nseg_opt_assemble(prm, run.ptrs(), run.lens.data(), 2, dim, nullptr, mat.data(), rhs.data());

    // Columns: a(1,1); a(0,4..6); a(1,2..6); multipliers of (0,0)..(1,3).
    // Rows: constraints (0,0)..(1,3); stationarity of a(0,4..6), a(1,2..6), a(1,1).
    auto col = [](int k, int r) { return k == 1 && r == 1 ? 0 : (k == 0 ? 1 + (r - 4) : 4 + (r - 2)); };
    // Rows and columns are ordered differently here: a(0,5) is column 2 but stationarity row 9.
    // a(1,1) has no second derivative and so no objective entries; it takes the first column and
    // the last row. Any index into this matrix has to go through col for unknowns and stat for
    // equations.
    auto stat = [](int k, int r) { return k == 1 && r == 1 ? 16 : (k == 0 ? 8 + (r - 4) : 11 + (r - 2)); };
    dense want(m);
    for (int q = 0; q < 4; ++q) {
        for (int r = 4; r <= 6; ++r) {
            want(q, col(0, r)) = C(r, q) * p(L0, r - q);
            want(stat(0, r), 9 + q) = C(r, q) * p(L0, r - q);
        }
        // The -1 entries start at q = 1, because the next block's row 0 is a given point and not
        // an unknown.
        if (q >= 1) {
            want(q, col(1, q)) = -1;
            want(stat(1, q), 9 + q) = -1;
        }
        // Powers below q vanish in derivative q, and row 0 is given, so the sum starts at the
        // larger of q and 1.
        for (int r = std::max(q, 1); r <= 6; ++r) {
            want(4 + q, col(1, r)) = C(r, q) * p(L1, r - q);
            want(stat(1, r), 13 + q) = C(r, q) * p(L1, r - q);
        }
    }
    for (int i = 4; i <= 6; ++i)
        for (int j = 4; j <= 6; ++j)
            want(stat(0, i), col(0, j)) = Bc(L0, i, j);
    // The block holds Bc itself, without the factor 2 from differentiating a square. The right
    // sides must leave out the same factor, or the solution would change.
    for (int i = 2; i <= 6; ++i)
        for (int j = 2; j <= 6; ++j)
            want(stat(1, i), col(1, j)) = Bc(L1, i, j);
    const dense got = from_by_variables(mat, m);
    expect_matrix(got, want);
    // The inner first derivative's row holds multipliers only.
    EXPECT_EQ(got(16, 10), -1.0);
    // Multipliers start at column 9, so column 13 is the position constraint of segment 1, where
    // a(1,1) has the factor L1.
    EXPECT_NEAR(got(16, 13), L1, 1e-15);
    EXPECT_EQ(got(16, 14), 1.0);

    for (int b = 0; b < dim; ++b) {
        const int c = dim - 1 - b;
        const double* x = rhs.data() + b * m;
        auto a = [&](int k, int r) { return run.a(k, r, c); };
        // S1 to S3 are the given start rows. S2 and S3 carry curvature, so their share of the
        // stationarity rows moves right: for a(0,4), Bc(4,2) = 6 * 1 / 3 = 2 and Bc(4,3) = 6 * 3 /
        // 4 = 4.5. S1 enters through the constraints alone. Segment 1 has no given row with
        // curvature, hence the trailing zeros.
        const double S1 = a(0, 1), S2 = a(0, 2), S3 = a(0, 3);
        const double want_rhs[17] = {
            a(1, 0) - (a(0, 0) + S1 * L0 + S2 * L0 * L0 + S3 * p(L0, 3)),
            -(S1 + 2 * S2 * L0 + 3 * S3 * L0 * L0),
            -(S2 + 3 * S3 * L0),
            -S3,
            a(2, 0) - a(1, 0),
            a(2, 1),
            a(2, 2),
            a(2, 3),
            -(2 * p(L0, 3) * S2 + 4.5 * p(L0, 4) * S3),
            -(Bc(L0, 5, 2) * S2 + Bc(L0, 5, 3) * S3),
            -(Bc(L0, 6, 2) * S2 + Bc(L0, 6, 3) * S3),
            0,
            0,
            0,
            0,
            0,
            0,
        };
        for (int i = 0; i < m; ++i)
            EXPECT_NEAR(x[i], want_rhs[i], 1e-12 * (1 + std::fabs(want_rhs[i]))) << "coordinate " << c << " row " << i;
    }
}

// Once length has a share, a(1,1) has objective entries of its own, so it keeps its natural place
// and rows and columns share one order. The stationarity rows come first, then the constraints.
TEST(OptimisingLayout, SixMinLCTwoSegments)
{
    const int dim = 2;
    run_data run = two_segment_run(dim);
    const double L0 = run.lens[0], L1 = run.lens[1];
    const double W = 0.3;
    // Mean squared segment length, (2.89 + 5.29) / 2 = 4.09 here. Bc falls two powers of L short
    // of Bl, and this factor brings both shares to the same dimension.
    const double Lsq = (L0 * L0 + L1 * L1) / 2;
    const nseg_opt_params prm = nseg_opt_setup(OPT_PAT_6, OPT_MIX, run.lens.data(), 2, W, 0.0);
    const int m = 17;
    ASSERT_EQ(nseg_opt_order(prm, 2), 17u);
    std::vector<double> mat(m * m, 0.0), rhs(m * dim, 0.0);
    nseg_opt_assemble(prm, run.ptrs(), run.lens.data(), 2, dim, nullptr, mat.data(), rhs.data());

    // Columns: a(0,4..6), a(1,1..6), multipliers of (0,0)..(1,3); rows: the
    // nine stationarity rows, then the eight constraint rows.
    auto col = [](int k, int r) { return k == 0 ? r - 4 : 3 + (r - 1); };
    auto Bm = [&](double L, int i, int j) { return (1 - W) * Bl(L, i, j) + W * Lsq * Bc(L, i, j); };
    dense want(m);
    for (int q = 0; q < 4; ++q) {
        for (int r = 4; r <= 6; ++r) {
            want(9 + q, col(0, r)) = C(r, q) * p(L0, r - q);
            want(col(0, r), 9 + q) = C(r, q) * p(L0, r - q);
        }
        // Every constraint entry is written twice, once in the constraint's row and once mirrored
        // in the stationarity row of its unknown, which makes the expected matrix symmetric.
        if (q >= 1) {
            want(9 + q, col(1, q)) = -1;
            want(col(1, q), 9 + q) = -1;
        }
        for (int r = std::max(q, 1); r <= 6; ++r) {
            want(13 + q, col(1, r)) = C(r, q) * p(L1, r - q);
            want(col(1, r), 13 + q) = C(r, q) * p(L1, r - q);
        }
    }
    for (int i = 4; i <= 6; ++i)
        for (int j = 4; j <= 6; ++j)
            want(col(0, i), col(0, j)) = Bm(L0, i, j);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            want(col(1, i), col(1, j)) = Bm(L1, i, j);
    const dense got = from_by_variables(mat, m);
    expect_matrix(got, want);
    // Stationarity of a(1,1): (1-W) L1^j on a(1,j), then -1, L1, 1 on the multipliers.
    for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(got(3, col(1, j)), (1 - W) * p(L1, j), 1e-13 * p(L1, j));
    EXPECT_EQ(got(3, 10), -1.0);
    EXPECT_NEAR(got(3, 13), L1, 1e-15);
    EXPECT_EQ(got(3, 14), 1.0);

    for (int b = 0; b < dim; ++b) {
        const int c = dim - 1 - b;
        const double* x = rhs.data() + b * m;
        const double S1 = run.a(0, 1, c), S2 = run.a(0, 2, c), S3 = run.a(0, 3, c);
        // Here S1 contributes as well, through the length share: Bl(4,1) = 1, Bl(4,2) = 8 / 5 =
        // 1.6 and Bl(4,3) = 12 / 6 = 2, times L0 to the powers 4, 5 and 6. The curvature share
        // repeats the factors 2 and 4.5 and is scaled by Lsq.
        const double r4 = -((1 - W) * (p(L0, 4) * S1 + 1.6 * p(L0, 5) * S2 + 2 * p(L0, 6) * S3) +
                            W * Lsq * (2 * p(L0, 3) * S2 + 4.5 * p(L0, 4) * S3));
        EXPECT_NEAR(x[0], r4, 1e-12 * std::fabs(r4));
        for (int i = 3; i < 9; ++i)
            EXPECT_EQ(x[i], 0.0);
        EXPECT_EQ(x[13], run.a(2, 0, c) - run.a(1, 0, c));
        EXPECT_EQ(x[14], run.a(2, 1, c));
        EXPECT_NEAR(x[10], -(S1 + 2 * S2 * L0 + 3 * S3 * L0 * L0), 1e-12);
    }
}

// One entry of the objective block, found through the pinned two-segment
// layouts: segment 1 of a pattern-6 run.
struct block_case {
    const char* what;
    int crit;
    // Coefficient rows within segment 1, not matrix indices; the test maps them to a row and a
    // column according to the criterion.
    int i, j;
    // A plain function pointer, so the lambdas in the table must not capture anything. Everything
    // an expected value depends on has to arrive through these four parameters.
    double (*want)(double L, double W, double Lsq, double T);
};

// The factors are written out as worked numbers instead of calling Bc and Bl, so a mistake shared
// by those helpers and the assembler would still show. The table covers the four criteria, with
// pattern 6 throughout.
TEST(OptimisingLayout, ObjectiveBlockCrossChecks)
{
    const block_case cases[] = {
        {"Bc(4,4)", OPT_CURV, 4, 4, [](double L, double, double, double) { return 7.2 * p(L, 5); }},
        {"Bc(4,5)", OPT_CURV, 4, 5, [](double L, double, double, double) { return 10 * p(L, 6); }},
        {"Bc(4,6)", OPT_CURV, 4, 6, [](double L, double, double, double) { return 90.0 / 7 * p(L, 7); }},
        {"Bc(5,5)", OPT_CURV, 5, 5, [](double L, double, double, double) { return 100.0 / 7 * p(L, 7); }},
        {"Bc(5,6)", OPT_CURV, 5, 6, [](double L, double, double, double) { return 18.75 * p(L, 8); }},
        {"Bc(6,6)", OPT_CURV, 6, 6, [](double L, double, double, double) { return 25 * p(L, 9); }},
        {"Bc(2,2)", OPT_CURV, 2, 2, [](double L, double, double, double) { return L; }},
        {"Bc(2,3)", OPT_CURV, 2, 3, [](double L, double, double, double) { return 1.5 * p(L, 2); }},
        {"Bc(3,3)", OPT_CURV, 3, 3, [](double L, double, double, double) { return 3 * p(L, 3); }},
        {"Bc(3,6)", OPT_CURV, 3, 6, [](double L, double, double, double) { return 7.5 * p(L, 6); }},
        {"Bl(1,1)", OPT_LEN, 1, 1, [](double L, double, double, double) { return L; }},
        {"Bl(1,6)", OPT_LEN, 1, 6, [](double L, double, double, double) { return p(L, 6); }},
        {"Bl(2,2)", OPT_LEN, 2, 2, [](double L, double, double, double) { return 4.0 / 3 * p(L, 3); }},
        {"Bl(3,3)", OPT_LEN, 3, 3, [](double L, double, double, double) { return 1.8 * p(L, 5); }},
        {"Bl(4,4)", OPT_LEN, 4, 4, [](double L, double, double, double) { return 16.0 / 7 * p(L, 7); }},
        {"Bl(5,5)", OPT_LEN, 5, 5, [](double L, double, double, double) { return 25.0 / 9 * p(L, 9); }},
        {"Bl(5,6)", OPT_LEN, 5, 6, [](double L, double, double, double) { return 3 * p(L, 10); }},
        {"Bl(6,6)", OPT_LEN, 6, 6, [](double L, double, double, double) { return 36.0 / 11 * p(L, 11); }},
        {"Bm(1,1)", OPT_MIX, 1, 1, [](double L, double W, double, double) { return (1 - W) * L; }},
        {"Bm(1,4)", OPT_MIX, 1, 4, [](double L, double W, double, double) { return (1 - W) * p(L, 4); }},
        {"Bm(2,2)", OPT_MIX, 2, 2,
         [](double L, double W, double Lsq, double) { return (1 - W) * 4.0 / 3 * p(L, 3) + W * Lsq * L; }},
        {"Bm(4,4)", OPT_MIX, 4, 4,
         [](double L, double W, double Lsq, double) { return (1 - W) * 16.0 / 7 * p(L, 7) + W * Lsq * 7.2 * p(L, 5); }},
        {"Bm(6,6)", OPT_MIX, 6, 6,
         [](double L, double W, double Lsq, double) {
             // Both factors come from the integrals: 6 * 6 / 11 for length and 15 * 15 / 9 = 25
             // for curvature.
             return (1 - W) * 36.0 / 11 * p(L, 11) + W * Lsq * 25 * p(L, 9);
         }},
        {"T Bm(1,1)", OPT_SMOOTH, 1, 1, [](double L, double W, double, double T) { return T * (1 - W) * L; }},
        {"T Bm(2,2)", OPT_SMOOTH, 2, 2,
         [](double L, double W, double Lsq, double T) { return T * ((1 - W) * 4.0 / 3 * p(L, 3) + W * Lsq * L); }},
        {"T Bm(4,4)", OPT_SMOOTH, 4, 4,
         [](double L, double W, double Lsq, double T) {
             return T * ((1 - W) * 16.0 / 7 * p(L, 7) + W * Lsq * 7.2 * p(L, 5));
         }},
    };
    run_data run = two_segment_run(1);
    const double W = 0.35, Cliss = 0.7;
    const double L1 = run.lens[1];
    const double Lsq = (run.lens[0] * run.lens[0] + L1 * L1) / 2;
    // The smoothing weight enters as the tangent of a fraction of a right angle: 0.7 gives tan(63
    // degrees), about 1.96. It grows without bound as Cliss nears 1.
    const double T = std::tan(Cliss * 1.5707963267948966);
    for (const block_case& bc : cases) {
        const nseg_opt_params prm = nseg_opt_setup(OPT_PAT_6, bc.crit, run.lens.data(), 2, W, Cliss);
        const int m = static_cast<int>(nseg_opt_order(prm, 2));
        std::vector<double> mat(static_cast<std::size_t>(m) * m, 0.0), rhs(m, 0.0);
        // One value per point, three for two segments. They enter the multiplier block of the
        // smoothing system, away from the objective entries read here.
        const double v[3] = {0.5, 0.25, 0.125};
        nseg_opt_assemble(prm, run.ptrs(), run.lens.data(), 2, 1, v, mat.data(), rhs.data());
        // Column of a(1, r) in the pinned layouts: curvature (a(1,1) first,
        // then a(0,4..6), a(1,2..6)), length and mixed (a(0,4..6), a(1,1..6)),
        // smoothing (a(0,1..6), a(1,1..6)); stationarity rows: curvature after
        // the 8 constraint rows, the others in column order.
        auto col = [&](int r) {
            if (bc.crit == OPT_CURV)
                return r == 1 ? 0 : 4 + (r - 2);
            // Smoothing also treats a(0,1..3) as unknowns, so segment 1 starts at column 6 instead
            // of 3.
            return bc.crit == OPT_SMOOTH ? 6 + (r - 1) : 3 + (r - 1);
        };
        auto row = [&](int r) { return bc.crit == OPT_CURV ? (r == 1 ? 16 : 11 + (r - 2)) : col(r); };
        const double want = bc.want(L1, W, Lsq, T);
        const double got = mat[row(bc.i) + static_cast<std::size_t>(col(bc.j)) * m];
        // The transposed entry is found by exchanging i and j before mapping, not by swapping
        // matrix indices. With the curvature layout, swapping the indices would land on a
        // different entry.
        const double sym = mat[row(bc.j) + static_cast<std::size_t>(col(bc.i)) * m];
        EXPECT_NEAR(got, want, 1e-13 * std::fabs(want)) << bc.what;
        EXPECT_NEAR(sym, want, 1e-13 * std::fabs(want)) << bc.what << " transposed";
    }
}

// In the mixed-degree pattern the weight multiplies the first and last segments' objective entries
// while the inner segment keeps weight 1. Three segments are the smallest run that shows both
// cases.
TEST(OptimisingLayout, EndWeightAndStartRightSides)
{
    // 65..6 with n = 3: curvature columns a(1,1), a(2,1); a(0,4..6); a(1,2..5);
    // a(2,2..6); 12 multipliers. Stationarity of a(0,4) is row 12.
    run_data run(3, 1);
    run.lens = {1.25, 0.8, 1.5};
    run.a(0, 1, 0) = 0.6, run.a(0, 2, 0) = -0.45, run.a(0, 3, 0) = 0.3;
    for (int k = 0; k <= 3; ++k)
        run.a(k, 0, 0) = k * 1.1;
    const double L0 = run.lens[0], S1 = 0.6, S2 = -0.45, S3 = 0.3, C1N1 = 0.37;
    const nseg_opt_params pc = nseg_opt_setup(OPT_PAT_656, OPT_CURV, run.lens.data(), 3, C1N1, 0.0);
    ASSERT_EQ(nseg_opt_order(pc, 3), 26u);
    std::vector<double> mat(26 * 26, 0.0), rhs(26, 0.0);
    nseg_opt_assemble(pc, run.ptrs(), run.lens.data(), 3, 1, nullptr, mat.data(), rhs.data());
    // The weight must scale the right side along with the matrix entries of the first segment;
    // otherwise the given start rows would count differently from the free ones.
    EXPECT_NEAR(rhs[12], -C1N1 * (2 * p(L0, 3) * S2 + 4.5 * p(L0, 4) * S3), 1e-14);
    EXPECT_NEAR(mat[12 + 2 * 26], C1N1 * 7.2 * p(L0, 5), 1e-13);           // first segment: weighted
    EXPECT_NEAR(mat[15 + 5 * 26], 1.0 * Bc(0.8, 2, 2), 1e-14);             // inner a(1,2): weight 1
    EXPECT_NEAR(mat[(12 + 3 + 4) + 9 * 26], C1N1 * Bc(1.5, 2, 2), 1e-14);  // last a(2,2): weighted

    // Length: columns a(0,4..6), a(1,1..5), a(2,1..6); right sides of a(0,4..6).
    const nseg_opt_params pl = nseg_opt_setup(OPT_PAT_656, OPT_LEN, run.lens.data(), 3, C1N1, 0.0);
    // Clearing between the two assemblies keeps a leftover curvature entry from standing in for
    // one that the length system should have written.
    std::fill(mat.begin(), mat.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    nseg_opt_assemble(pl, run.ptrs(), run.lens.data(), 3, 1, nullptr, mat.data(), rhs.data());
    // The factors are Bl(i, 1..3) for i = 4, 5, 6; for a(0,6) they are 1, 12/7 and 18/8 = 2.25.
    const double want[3] = {
        -C1N1 * (p(L0, 4) * S1 + 1.6 * p(L0, 5) * S2 + 2 * p(L0, 6) * S3),
        -C1N1 * (p(L0, 5) * S1 + 5.0 / 3 * p(L0, 6) * S2 + 15.0 / 7 * p(L0, 7) * S3),
        -C1N1 * (p(L0, 6) * S1 + 12.0 / 7 * p(L0, 7) * S2 + 2.25 * p(L0, 8) * S3),
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rhs[i], want[i], 1e-13 * std::fabs(want[i])) << "a(0," << 4 + i << ")";
    EXPECT_NEAR(mat[3 + 3 * 26], 1.0 * 0.8, 1e-15);                        // inner Bl(1,1)
    EXPECT_NEAR(mat[8 + 8 * 26], C1N1 * 1.5, 1e-15);                       // last Bl(1,1)
    EXPECT_NEAR(mat[13 + 13 * 26], C1N1 * 36.0 / 11 * p(1.5, 11), 1e-12);  // last Bl(6,6)
}

// The start rows 1..3 are unknowns tied to their given values by three extra equations, and the
// points may move. That gives 12 coefficients, 3 start multipliers and 8 segment multipliers,
// order 23.
TEST(OptimisingLayout, SmoothingPositionAndStartRows)
{
    const int dim = 2;
    run_data run = two_segment_run(dim);
    const double L0 = run.lens[0], L1 = run.lens[1];
    const double v[3] = {0.7, 1.9, 0.45};
    const nseg_opt_params prm = nseg_opt_setup(OPT_PAT_6, OPT_SMOOTH, run.lens.data(), 2, 0.4, 0.5);
    const int m = 23;
    ASSERT_EQ(nseg_opt_order(prm, 2), 23u);
    std::vector<double> mat(m * m, 0.0), rhs(m * dim, 0.0);
    nseg_opt_assemble(prm, run.ptrs(), run.lens.data(), 2, dim, v, mat.data(), rhs.data());
    const dense A = from_by_variables(mat, m);

    // Columns: a(0,1..6) 0-5, a(1,1..6) 6-11, start multipliers 12-14,
    // segment multipliers 15-22; rows: stationarity 0-11, start 12-14,
    // segment rows 15-22 (position rows 15 and 19).
    std::vector<double> r15(m, 0.0), r19(m, 0.0);
    for (int r = 1; r <= 6; ++r) {
        r15[r - 1] = p(L0, r);
        r19[6 + r - 1] = p(L1, r);
    }
    // A position row links the displacements of the two points at its ends through the
    // multipliers. Row 15 gets -(0.7 + 1.9) = -2.6 on its own multiplier and row 19 gets -(1.9 +
    // 0.45) = -2.35. The 1.9 of the shared middle point couples the two rows.
    r15[15] = -(v[0] + v[1]);
    r15[19] = v[1];
    r19[15] = v[1];
    r19[19] = -(v[1] + v[2]);
    for (int j = 0; j < m; ++j) {
        EXPECT_NEAR(A(15, j), r15[j], 1e-13 * std::fabs(r15[j])) << "row (0,0) col " << j;
        EXPECT_NEAR(A(19, j), r19[j], 1e-13 * std::fabs(r19[j])) << "row (1,0) col " << j;
    }
    for (int q = 1; q <= 3; ++q) {
        for (int j = 0; j < m; ++j)
            EXPECT_EQ(A(11 + q, j), j == q - 1 ? -1.0 : 0.0) << "start row " << q << " col " << j;
    }
    // Symmetry is compared exactly, so mirrored entries must come from the same arithmetic; two
    // formulas that merely agree up to rounding would fail.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            EXPECT_EQ(A(i, j), A(j, i)) << i << ", " << j;
    for (int b = 0; b < dim; ++b) {
        const int c = dim - 1 - b;
        const double* x = rhs.data() + b * m;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(x[i], 0.0);
        // The matrix has -1 in these rows, so the given value needs a minus sign too. Together
        // they state a(0,q) = given value.
        for (int q = 1; q <= 3; ++q)
            EXPECT_EQ(x[11 + q], -run.a(0, q, c));
        // The right side uses the original points; their displacement is expressed by the
        // multiplier entries on the left.
        EXPECT_EQ(x[15], run.a(1, 0, c) - run.a(0, 0, c));
        EXPECT_EQ(x[16], 0.0);
        EXPECT_EQ(x[19], run.a(2, 0, c) - run.a(1, 0, c));
        EXPECT_EQ(x[22], run.a(2, 3, c));
    }
}

// Curvature alone is left out, since its layout puts a(1,1) in the first column but the last row,
// and the stored matrix is then not symmetric.
TEST(OptimisingLayout, LengthMixedAndSmoothingMatricesAreSymmetric)
{
    std::mt19937 gen(11);
    for (int crit : {OPT_LEN, OPT_MIX, OPT_SMOOTH}) {
        for (int pattern : {OPT_PAT_6, OPT_PAT_5, OPT_PAT_656}) {
            run_data run = random_run(gen, 5, 2, 3.0);
            const nseg_opt_params prm = nseg_opt_setup(pattern, crit, run.lens.data(), 5, 0.6, 0.3);
            const std::size_t m = nseg_opt_order(prm, 5);
            std::vector<double> mat(m * m, 0.0), rhs(m * 2, 0.0);
            // Six values for the six points of five segments, each T times the squared radius. A
            // radius of 0 would give 0 and hold its point in place.
            std::vector<double> v(6);
            for (int j = 0; j < 6; ++j)
                v[j] = prm.T * run.precs[j] * run.precs[j];
            nseg_opt_assemble(prm, run.ptrs(), run.lens.data(), 5, 2, v.data(), mat.data(), rhs.data());
            // Mismatches are counted and reported once, so a wrong layout gives one message per
            // criterion and pattern instead of one per entry.
            int asym = 0;
            for (std::size_t i = 0; i < m; ++i)
                for (std::size_t j = 0; j < m; ++j)
                    asym += mat[i + j * m] != mat[j + i * m];
            EXPECT_EQ(asym, 0) << "criterion " << crit << " pattern " << pattern;
        }
    }
}
