#include <gtest/gtest.h>

#include <cmath>

#include "compute/compute.h"
#include "model/trajlist.h"
#include "run_blocks.h"

namespace {

struct two_points {
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    segtraj* A;
    segtraj* B;
    two_points()
    {
        const double pa[2] = {12.0, 40.0};
        const double pb[2] = {95.0, -7.5};
        A = append_segtraj(pa, traj);
        B = append_segtraj(pb, traj);
        for (segtraj* n : {A, B})
            for (int j = 0; j < 2; ++j)
                n->row(0)[j] = n->pt[j];
        A->len = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
        // Derivative data at both ends (rows 1..3), distinct per row.
        const double da[3][2] = {{0.6, -0.8}, {0.004, 0.01}, {-1e-4, 3e-5}};
        const double db[3][2] = {{0.28, 0.96}, {-0.006, 0.002}, {2e-5, -7e-5}};
        for (int r = 1; r <= 3; ++r)
            for (int j = 0; j < 2; ++j) {
                A->row(r)[j] = da[r - 1][j];
                B->row(r)[j] = db[r - 1][j];
            }
    }
};

int rows_imposed(int code)
{
    return code < 1 ? 0 : code;
}

// Every pair of codes: lowest degree, the imposed rows kept at the start,
// the end point and the imposed (or completed) end rows met at u = L.
TEST(CalcMonoseg, MeetsTheImposedRowsWithTheLowestDegree)
{
    struct expected_case {
        int s, e, degree;
    };
    const expected_case cases[] = {
        {0, 0, 1}, {-1, 0, 1}, {0, -1, 1}, {-1, -1, 1}, {1, 0, 2}, {1, -1, 2}, {0, 1, 2}, {-1, 1, 2}, {1, 1, 3},
        {2, 0, 3}, {2, -1, 3}, {0, 2, 3},  {-1, 2, 3},  {2, 1, 4}, {1, 2, 4},  {2, 2, 5}, {0, 3, 7},  {-1, 3, 7},
        {1, 3, 7}, {2, 3, 7},  {3, 0, 7},  {3, -1, 7},  {3, 1, 7}, {3, 2, 7},  {3, 3, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "s=" << c.s << " e=" << c.e);
        two_points f;
        std::vector<double> a_before(f.A->coef), b_before(f.B->coef);
        calc_monoseg(f.A, c.s, c.e);
        ASSERT_EQ(f.A->type, c.degree);
        const double L = f.A->len;
        const int deg = c.degree;
        // Degree 7 has all three rows at the end (imposed or completed).
        const int ne = deg == 7 ? 3 : rows_imposed(c.e);
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(f.A->row(0)[j], a_before[j]);
            for (int r = 1; r <= rows_imposed(c.s); ++r)
                EXPECT_EQ(f.A->row(r)[j], a_before[r * 2 + j]) << "start row " << r;
            for (int r = 1; r <= rows_imposed(c.e); ++r)
                EXPECT_EQ(f.B->row(r)[j], b_before[r * 2 + j]) << "end row " << r;
            // Rows filled by completion with zeros.
            if (deg == 7 && c.s >= 1) {
                for (int r = c.s + 1; r <= 3; ++r)
                    EXPECT_EQ(f.A->row(r)[j], 0.0);
            }
            if (deg == 7 && c.e >= 1) {
                for (int r = c.e + 1; r <= 3; ++r)
                    EXPECT_EQ(f.B->row(r)[j], 0.0);
            }
            EXPECT_NEAR(poly_deriv(f.A->coef.data(), 2, deg, 0, L, j), f.B->row(0)[j], 1e-9);
            double fact = 1.0;
            for (int r = 1; r <= ne; ++r) {
                fact *= r;
                EXPECT_NEAR(poly_deriv(f.A->coef.data(), 2, deg, r, L, j) / fact, f.B->row(r)[j],
                            1e-9 * std::pow(L, 1 - r))
                    << "derivative " << r << " at the end";
            }
        }
    }
}

// A free end next to a code-3 end is mirrored: the tangent reflected about the
// chord, zero second and third derivatives, so the segment is symmetric.
TEST(CalcMonoseg, FreeEndOppositeC3IsMirroredAboutTheChord)
{
    for (const bool free_start : {true, false}) {
        SCOPED_TRACE(free_start ? "free start" : "free end");
        two_points f;
        const double d[2] = {f.B->row(0)[0] - f.A->row(0)[0], f.B->row(0)[1] - f.A->row(0)[1]};
        segtraj* given = free_start ? f.B : f.A;
        segtraj* mirrored = free_start ? f.A : f.B;
        const double t[2] = {given->row(1)[0], given->row(1)[1]};
        calc_monoseg(f.A, free_start ? 0 : 3, free_start ? 3 : 0);
        EXPECT_EQ(f.A->type, 7);
        const double k = 2 * (d[0] * t[0] + d[1] * t[1]) / (d[0] * d[0] + d[1] * d[1]);
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(mirrored->row(1)[j], k * d[j] - t[j], 1e-15);
            EXPECT_EQ(mirrored->row(2)[j], 0.0);
            EXPECT_EQ(mirrored->row(3)[j], 0.0);
        }
        // Mirror image: the reflected tangent has the same component along
        // the chord and the opposite normal component.
        const double n[2] = {-d[1], d[0]};
        EXPECT_NEAR(mirrored->row(1)[0] * d[0] + mirrored->row(1)[1] * d[1], t[0] * d[0] + t[1] * d[1], 1e-12);
        EXPECT_NEAR(mirrored->row(1)[0] * n[0] + mirrored->row(1)[1] * n[1], -(t[0] * n[0] + t[1] * n[1]), 1e-12);
        // The start data of a degree-7 segment are its rows 1..3.
        const double L = f.A->len;
        double fact = 1.0;
        for (int r = 1; r <= 3; ++r) {
            fact *= r;
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(poly_deriv(f.A->coef.data(), 2, 7, r, L, j) / fact, f.B->row(r)[j],
                            1e-9 * std::pow(L, 1 - r));
        }
    }
}

// Free ends: the segment is the chord, whatever the stored tangents.
TEST(CalcMonoseg, TwoFreeEndsGiveTheUnitChord)
{
    two_points f;
    calc_monoseg(f.A, -1, 0);
    const double L = f.A->len;
    for (int j = 0; j < 2; ++j)
        EXPECT_DOUBLE_EQ(f.A->row(1)[j], (f.B->row(0)[j] - f.A->row(0)[j]) / L);
    EXPECT_NEAR(std::hypot(f.A->row(1)[0], f.A->row(1)[1]), 1.0, 1e-15);
}

}  // namespace
