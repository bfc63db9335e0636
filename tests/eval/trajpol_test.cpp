#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// Reference m-th derivative of the polynomial, coordinate j, by plain power
// sums: sum over k >= m of k!/(k-m)! row_k u^(k-m).
double ref_deriv(const std::vector<double>& coef, int dim, int deg, int m, int j, double u)
{
    double sum = 0.0;
    for (int k = m; k <= deg; ++k) {
        double f = 1.0;
        for (int i = 0; i < m; ++i)
            f *= k - i;
        sum += f * coef[k * dim + j] * std::pow(u, k - m);
    }
    return sum;
}

std::vector<double> random_poly(std::mt19937& gen, int dim, int deg)
{
    std::uniform_real_distribution<double> dist(-2.0, 2.0);
    std::vector<double> coef((deg + 1) * dim);
    for (double& c : coef)
        c = dist(gen);
    return coef;
}

double norm(const double* x, int dim)
{
    double s = 0.0;
    for (int j = 0; j < dim; ++j)
        s += x[j] * x[j];
    return std::sqrt(s);
}

// Point and the three u-derivatives against power sums, for every degree and
// in one, two and three dimensions.
TEST(Trajpol, ValuesAndDerivativesMatchPowerSums)
{
    std::mt19937 gen(11);
    using fn = void (*)(double*, double, const double*, int, int);
    const fn ops[4] = {ptutrajpol, der1trajpol, der2trajpol, der3trajpol};
    for (int dim : {1, 2, 3}) {
        for (int deg = 1; deg <= 7; ++deg) {
            const std::vector<double> coef = random_poly(gen, dim, deg);
            for (double u : {-1.3, 0.0, 0.4, 1.7}) {
                for (int m = 0; m < 4; ++m) {
                    double out[MAXDIM];
                    ops[m](out, u, coef.data(), dim, deg);
                    for (int j = 0; j < dim; ++j)
                        EXPECT_NEAR(out[j], ref_deriv(coef, dim, deg, m, j, u), 1e-11 * (1 + std::fabs(out[j])))
                            << "dim " << dim << " deg " << deg << " m " << m << " u " << u;
                }
            }
        }
    }
}

TEST(Trajpol, LowDegreesGiveConstantsAndZeros)
{
    const double c0[2] = {3.0, -1.5};
    double out[2] = {9, 9};
    for (double u : {-4.0, 0.0, 2.5}) {
        ptutrajpol(out, u, c0, 2, 0);
        EXPECT_EQ(out[0], 3.0);
        EXPECT_EQ(out[1], -1.5);
    }
    struct zero_case {
        void (*op)(double*, double, const double*, int, int);
        int deg;
    };
    const double c2[6] = {1, 2, 3, 4, 5, 6};
    for (const zero_case& z : {zero_case{der2trajpol, 0}, zero_case{der2trajpol, 1}, zero_case{der3trajpol, 0},
                               zero_case{der3trajpol, 1}, zero_case{der3trajpol, 2}}) {
        out[0] = out[1] = 9;
        z.op(out, 1.5, c2, 2, z.deg);
        EXPECT_EQ(out[0], 0.0) << "deg " << z.deg;
        EXPECT_EQ(out[1], 0.0) << "deg " << z.deg;
    }
    // A cubic: M'' = 6 r3 u + 2 r2 and M''' = 6 r3 everywhere.
    const double c3[8] = {1, 1, 2, -1, 0.5, 3, -2, 0.25};
    for (double u : {-2.0, 0.0, 3.0}) {
        der2trajpol(out, u, c3, 2, 3);
        EXPECT_DOUBLE_EQ(out[0], 6 * -2 * u + 2 * 0.5);
        EXPECT_DOUBLE_EQ(out[1], 6 * 0.25 * u + 2 * 3);
        der3trajpol(out, u, c3, 2, 3);
        EXPECT_EQ(out[0], -12.0);
        EXPECT_EQ(out[1], 1.5);
    }
}

TEST(TrajpolDeathTest, FirstDerivativeOfConstantIsFatal)
{
    const double c0[2] = {1.0, 2.0};
    double out[2];
    EXPECT_FATAL(der1trajpol(out, 0.5, c0, 2, 0), "Erreur : appel der1trajpol avec degre < 1");
    EXPECT_FATAL(tanutrajpol(out, 0.5, c0, 2, 0), "Erreur : appel der1trajpol avec degre < 1");
    EXPECT_FATAL(longtrajpol(1.0, c0, 2, 0, 4), "Erreur : appel der1trajpol avec degre < 1");
}

// Arc-length derivatives of a curved quintic against finite differences of
// the lower ones: dT/ds = d2M/ds2 and d(d2M/ds2)/ds = d3M/ds3, with
// d/ds = (1/speed) d/du; d2s/du2 and d2u/ds2 the same way.
TEST(Trajpol, ArcLengthDerivativesMatchFiniteDifferences)
{
    std::mt19937 gen(5);
    constexpr double e = 1e-5;
    for (int dim : {2, 3}) {
        const std::vector<double> coef = random_poly(gen, dim, 5);
        const double* c = coef.data();
        for (double u : {-0.6, 0.1, 0.9}) {
            const double sp = dsdutrajpol(u, c, dim, 5);
            double t_plus[MAXDIM], t_minus[MAXDIM], k_plus[MAXDIM], k_minus[MAXDIM], k[MAXDIM], j3[MAXDIM], t[MAXDIM],
                a[MAXDIM];
            tanutrajpol(t_plus, u + e, c, dim, 5);
            tanutrajpol(t_minus, u - e, c, dim, 5);
            d2Mds2trajpol(k_plus, u + e, c, dim, 5);
            d2Mds2trajpol(k_minus, u - e, c, dim, 5);
            d2Mds2trajpol(k, u, c, dim, 5);
            d3Mds3trajpol(j3, u, c, dim, 5);
            tanutrajpol(t, u, c, dim, 5);
            der1trajpol(a, u, c, dim, 5);
            EXPECT_NEAR(sp, norm(a, dim), 1e-14 * sp);
            EXPECT_NEAR(norm(t, dim), 1.0, 1e-15);
            double kt = 0.0;
            for (int j = 0; j < dim; ++j) {
                EXPECT_NEAR(t[j], a[j] / sp, 1e-15);
                EXPECT_NEAR(k[j], (t_plus[j] - t_minus[j]) / (2 * e) / sp, 1e-6 * (1 + norm(k, dim)));
                EXPECT_NEAR(j3[j], (k_plus[j] - k_minus[j]) / (2 * e) / sp, 1e-5 * (1 + norm(j3, dim)));
                kt += k[j] * t[j];
            }
            EXPECT_NEAR(kt, 0.0, 1e-12 * (1 + norm(k, dim)));  // curvature normal to the tangent
            const double sp_plus = dsdutrajpol(u + e, c, dim, 5);
            const double sp_minus = dsdutrajpol(u - e, c, dim, 5);
            EXPECT_NEAR(d2sdu2trajpol(u, c, dim, 5), (sp_plus - sp_minus) / (2 * e), 1e-6 * (1 + sp));
            // du/ds = 1/speed, so d2u/ds2 = (1/speed) d(1/speed)/du.
            EXPECT_NEAR(d2uds2trajpol(u, c, dim, 5), (1 / sp_plus - 1 / sp_minus) / (2 * e) / sp,
                        1e-6 * (1 + std::fabs(d2uds2trajpol(u, c, dim, 5))));
        }
    }
}

// The parabola (u, u^2): curvature vector (0, 2) at the vertex; a line has
// none; a stationary point gives the first axis and zero vectors.
TEST(Trajpol, ArcLengthDerivativesSpecialPoints)
{
    const double parab[6] = {0, 0, 1, 0, 0, 1};
    double out[3];
    d2Mds2trajpol(out, 0.0, parab, 2, 2);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 2.0);
    const double line[6] = {1, 2, 3, -4, 0, 0};
    d2Mds2trajpol(out, 0.7, line, 2, 2);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    d3Mds3trajpol(out, 0.7, line, 2, 2);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);

    // M(u) = (u^2, u^3, 0): stationary at u = 0.
    const double cusp[12] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int dim : {2, 3}) {
        std::vector<double> c(4 * dim, 0.0);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < dim; ++j)
                c[k * dim + j] = cusp[k * 3 + j];
        for (auto op : {tanutrajpol, d2Mds2trajpol, d3Mds3trajpol}) {
            out[0] = out[1] = out[2] = 9;
            op(out, 0.0, c.data(), dim, 3);
            EXPECT_EQ(out[0], op == tanutrajpol ? 1.0 : 0.0) << "dim " << dim;
            for (int j = 1; j < dim; ++j)
                EXPECT_EQ(out[j], 0.0) << "dim " << dim;
        }
    }
}

// The length of a straight polynomial is u |V| for any step count, signed,
// and s2utrajpol inverts it, also past umax.
TEST(Trajpol, StraightLengthAndInverse)
{
    // M(u) = (2, 1) + u (3, 4), written as a degree-2 polynomial with a zero
    // top row so that the midpoint rule has nothing to round.
    const double c[6] = {2, 1, 3, 4, 0, 0};
    for (int n : {1, 3, 10}) {
        EXPECT_NEAR(longtrajpol(2.0, c, 2, 2, n), 10.0, 1e-13) << n;
        EXPECT_NEAR(longtrajpol(-2.0, c, 2, 2, n), -10.0, 1e-13) << n;
        for (double s : {0.5, 5.0, 10.0, 17.5, 40.0})
            EXPECT_NEAR(s2utrajpol(s, 2.0, c, 2, 2, n), s / 5.0, 1e-12) << "n " << n << " s " << s;
        EXPECT_EQ(s2utrajpol(0.0, 2.0, c, 2, 2, n), 0.0);
        EXPECT_EQ(s2utrajpol(-3.0, 2.0, c, 2, 2, n), 0.0);
    }
}

// Midpoint rule on a curve whose speed is not constant: the result is exactly
// h times the speeds at the midpoints, and it converges to the true length of
// the parabola (u, u^2) over [0, 1].
TEST(Trajpol, MidpointRuleOnParabola)
{
    const double c[6] = {0, 0, 1, 0, 0, 1};
    const double h = 1.0 / 3;
    const double by_hand = h * (dsdutrajpol(0.5 * h, c, 2, 2) + dsdutrajpol(1.5 * h, c, 2, 2) +
                                dsdutrajpol(2.5 * h, c, 2, 2));
    EXPECT_EQ(longtrajpol(1.0, c, 2, 2, 3), by_hand);
    const double exact = std::sqrt(5.0) / 2 + std::asinh(2.0) / 4;
    EXPECT_NEAR(longtrajpol(1.0, c, 2, 2, 1000), exact, 1e-6);
    EXPECT_GT(std::fabs(longtrajpol(1.0, c, 2, 2, 3) - exact), 1e-4);

    // The inverse: within the range, and past umax along the same polynomial.
    for (double u : {0.3, 1.0, 1.6}) {
        const double s = longtrajpol(u, c, 2, 2, 4000);
        const double back = s2utrajpol(s, 1.0, c, 2, 2, 1000);
        EXPECT_NEAR(back, u, 1e-5) << u;
        if (u > 1.0) {
            EXPECT_GT(back, 1.0);
        }
    }
}

// A polynomial that does not move never accumulates length: the stepping
// stops and gives the parameter where the length last grew, here 0. A
// polynomial that moves only after a long way off still gets there.
TEST(Trajpol, InverseLengthTerminatesOnConstantPolynomial)
{
    const double constant[8] = {4, -2, 0, 0, 0, 0, 0, 0};
    for (int n : {1, 5, 100}) {
        EXPECT_EQ(s2utrajpol(1.0, 10.0, constant, 2, 3, n), 0.0) << n;
        EXPECT_EQ(s2utrajpol(1.0, 10.0, constant, 2, 1, n), 0.0) << n;
    }
    // Speed 3u^2 vanishes at u = 0 only: M(u) = (u^3, 0).
    const double cubic[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_NEAR(s2utrajpol(8.0, 1.0, cubic, 2, 3, 400), 2.0, 1e-4);
}

TEST(Trajpol, ReexpansionAboutAnotherOrigin)
{
    std::mt19937 gen(3);
    for (int deg = 1; deg <= 7; ++deg) {
        const std::vector<double> coef = random_poly(gen, 2, deg);

        std::vector<double> same = coef;
        origtrajpol(same.data(), 2, deg, 0.0);
        EXPECT_EQ(same, coef) << deg;

        for (double u0 : {1.25, -0.75}) {
            std::vector<double> moved = coef;
            origtrajpol(moved.data(), 2, deg, u0);
            // Row k becomes the k-th derivative at u0 divided by k!.
            double fact = 1.0;
            for (int k = 0; k <= deg; ++k) {
                if (k > 0)
                    fact *= k;
                for (int j = 0; j < 2; ++j)
                    EXPECT_NEAR(moved[k * 2 + j], ref_deriv(coef, 2, deg, k, j, u0) / fact,
                                1e-11 * (1 + std::fabs(moved[k * 2 + j])))
                        << "deg " << deg << " u0 " << u0 << " row " << k;
            }
            for (double v : {-0.5, 0.3}) {
                double a[2], b[2];
                ptutrajpol(a, v, moved.data(), 2, deg);
                ptutrajpol(b, u0 + v, coef.data(), 2, deg);
                EXPECT_NEAR(a[0], b[0], 1e-11 * (1 + std::fabs(b[0])));
                EXPECT_NEAR(a[1], b[1], 1e-11 * (1 + std::fabs(b[1])));
            }
        }
    }
}

TEST(Trajpol, ReexpansionAtEndGivesEndPointAndVelocity)
{
    const double len = 7.5;
    std::vector<double> c = {1, 2, 0.5, -1, 0.02, 0.03, -0.001, 0.002};
    double end[2], vel[2];
    ptutrajpol(end, len, c.data(), 2, 3);
    der1trajpol(vel, len, c.data(), 2, 3);
    origtrajpol(c.data(), 2, 3, len);
    EXPECT_NEAR(c[0], end[0], 1e-13);
    EXPECT_NEAR(c[1], end[1], 1e-13);
    EXPECT_NEAR(c[2], vel[0], 1e-13);
    EXPECT_NEAR(c[3], vel[1], 1e-13);
    EXPECT_EQ(c[6], -0.001);  // the top row is unchanged
    EXPECT_EQ(c[7], 0.002);
}

TEST(Trajpol, LengthEstimateFromChordAndTangents)
{
    struct estim_case {
        const char* name;
        point2 P0, P1, T0, T1;
        double expected;  // in units of the chord 5
    };
    const std::vector<estim_case> cases = {
        {"straight", {1, 1}, {4, 5}, {0.6, 0.8}, {3, 4}, 1.0},
        {"half circle", {1, 1}, {4, 5}, {-4, 3}, {8, -6}, 4.0 / 3},
        {"one tangent along the chord", {1, 1}, {4, 5}, {-0.8, 0.6}, {6, 8}, 4.0 / 3 - 1.0 / 6},
    };
    for (const estim_case& c : cases) {
        const double P0[2] = {c.P0.x, c.P0.y}, P1[2] = {c.P1.x, c.P1.y};
        const double T0[2] = {c.T0.x, c.T0.y}, T1[2] = {c.T1.x, c.T1.y};
        EXPECT_NEAR(estim_long(P0, P1, T0, T1, 2), 5.0 * c.expected, 1e-14) << c.name;
    }
    // In three dimensions, a straight arc gives exactly the chord.
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 3, 6}, T[3] = {4, 6, 12};
    EXPECT_NEAR(estim_long(P0, P1, T, T, 3), 7.0, 1e-14);
}

// The operations that keep derivative vectors in local arrays work up to
// MAXDIM coordinates and give NaN beyond, without writing past the arrays.
TEST(Trajpol, DimensionBeyondLocalArraysGivesNaN)
{
    std::mt19937 gen(5);
    using vector_op = void (*)(double*, double, const double*, int, int);
    using scalar_op = double (*)(double, const double*, int, int);
    const vector_op vector_ops[] = {tanutrajpol, d2Mds2trajpol, d3Mds3trajpol};
    const scalar_op scalar_ops[] = {dsdutrajpol, d2sdu2trajpol, d2uds2trajpol};
    for (int dim : {MAXDIM, MAXDIM + 1, 2 * MAXDIM}) {
        const bool fits = dim <= MAXDIM;
        const std::vector<double> coef = random_poly(gen, dim, 4);
        for (vector_op op : vector_ops) {
            std::vector<double> out(dim, 0.0);
            op(out.data(), 0.3, coef.data(), dim, 4);
            for (double v : out)
                EXPECT_EQ(std::isfinite(v), fits) << "dim " << dim;
        }
        for (scalar_op op : scalar_ops)
            EXPECT_EQ(std::isfinite(op(0.3, coef.data(), dim, 4)), fits) << "dim " << dim;
        EXPECT_EQ(std::isfinite(longtrajpol(1.0, coef.data(), dim, 4, 8)), fits) << "dim " << dim;
    }
}

}  // namespace
