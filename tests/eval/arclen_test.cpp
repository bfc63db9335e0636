#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval_fixture.h"

namespace {

// Quadratic M(u) = P0 + u (1, 0) + u^2 (0, bend).
void make_bent(segtraj* seg, double len, double bend = 0.05)
{
    make_poly(seg, len, {{1, 0}, {0, bend}});
}

// Arc length of the parabola t -> (t, a t^2) from 0 to t (odd in t).
double parabola_arc(double a, double t)
{
    const double q = 2.0 * a * t;
    return 0.5 * t * std::sqrt(1.0 + q * q) + std::asinh(q) / (4.0 * a);
}

// Arc length of the semicubical parabola tau -> k (tau^2, tau^3) from 0 to
// tau (odd in tau): its speed k |tau| sqrt(4 + 9 tau^2) vanishes at the cusp.
double cusp_arc(double k, double tau)
{
    const double r = std::sqrt(4.0 + 9.0 * tau * tau);
    return std::copysign(k * (r * r * r - 8.0) / 27.0, tau);
}

// A segment with its arc length from its start s(u) in closed form.
struct closed_case {
    const char* what;
    point2 start;
    double len;
    std::vector<point2> rows;  // rows 1.. of the polynomial
    std::function<double(double)> s_of_u;
};

std::vector<closed_case> closed_cases()
{
    std::vector<closed_case> cases;
    // (u - c, a (u - c)^2): the parabola with its vertex at u = c.
    auto parabola = [&](const char* what, point2 start, double a, double c, double len) {
        cases.push_back({what, start, len, {{1, -2 * a * c}, {0, a}},
                         [a, c](double u) { return parabola_arc(a, u - c) - parabola_arc(a, -c); }});
    };
    parabola("gentle parabola", {10, 0}, 0.02, 0.0, 20.0);
    parabola("parabola bent through its vertex", {0, 0}, 0.18, 12.0, 24.0);
    parabola("parabola at +-1e7", {-1e7, 1e7}, 5e-8, 1e7, 2e7);
    // k ((u - m) / p)^2, k ((u - m) / p)^3: a cusp at u = m inside a segment
    // of parameter length 24, away from any bisection point (the midpoint
    // rule at step 10 took 86.3 for its 102.2).
    const double k = 20.0, m = 9.3, p = 10.0;
    cases.push_back({"cusp in a short segment",
                     {0, 0},
                     24.0,
                     {{-2 * m * k / (p * p), 3 * m * m * k / (p * p * p)},
                      {k / (p * p), -3 * m * k / (p * p * p)},
                      {0, k / (p * p * p)}},
                     [=](double u) { return cusp_arc(k, (u - m) / p) - cusp_arc(k, -m / p); }});
    return cases;
}

// Lengths of polynomial segments against their closed forms, and the way
// back: the parameter u2s_segtraj gives for an arc length s has s(u) = s,
// and longu_segtraj gives s again, both to 1e-12 of the length.
TEST(Arclen, PolynomialLengthsAndInverseMatchClosedForms)
{
    for (const closed_case& c : closed_cases()) {
        traj_holder h{c.start, {0, 0}};
        segtraj* seg = h.node(0);
        make_poly(seg, c.len, c.rows);
        const double exact = c.s_of_u(c.len);
        const double got = long_segtraj(seg);
        EXPECT_EQ(got, seg->slen) << c.what;
        EXPECT_NEAR(got, exact, 1e-12 * exact) << c.what;
        ASSERT_FALSE(seg->arc.empty()) << c.what;
        EXPECT_EQ(seg->arc.back().u, c.len) << c.what;
        EXPECT_EQ(seg->arc.back().s, got) << c.what;
        EXPECT_LT(seg->arc.size(), 200u) << c.what;
        for (double f : {0.0, 1e-9, 0.1, 0.37, 0.5, 0.5 + 1e-13, 0.9, 1.0 - 1e-12, 1.0}) {
            const double s = f * got;
            const double u = u2s_segtraj(s, seg);
            EXPECT_GE(u, 0.0) << c.what << " f " << f;
            EXPECT_LE(u, c.len) << c.what << " f " << f;
            EXPECT_NEAR(c.s_of_u(u), s, 1e-12 * exact) << c.what << " f " << f;
            EXPECT_NEAR(longu_segtraj(u, seg), s, 1e-12 * exact) << c.what << " f " << f;
        }
        EXPECT_EQ(u2s_segtraj(got, seg), c.len) << c.what;
        EXPECT_EQ(u2s_segtraj(-1.0, seg), 0.0) << c.what;
        EXPECT_EQ(u2s_segtraj(got + 1.0, seg), c.len) << c.what;
    }
}

// The speed data of the step walk at each of the parameters u.
std::vector<double> speed_data(const segtraj* seg, const std::vector<double>& u)
{
    std::vector<double> f(3 * u.size());
    for (std::size_t k = 0; k < u.size(); ++k) {
        double a[2], b[2], c[2];
        poly_d123_segtraj(a, b, c, u[k], seg, 2);
        arc_speed_derivs(a, b, c, 2, &f[3 * k]);
    }
    return f;
}

// The step walk along the closed-form segments: at many parameters, at
// three (steps over many panels of the cusp's table) and at the table's own
// nodes (where the values are the table's), every value within 1e-12 of the
// length of the closed form when the walk agrees with the table, which it
// must at many parameters of the smooth ones. Speed data off by 1e-9 at a
// parameter off the nodes, a table that is not the segment's, or no table,
// must not agree.
TEST(ArcSteps, WalkMatchesClosedFormsAndFailsItsChecksOnBadData)
{
    for (const closed_case& c : closed_cases()) {
        traj_holder h{c.start, {0, 0}};
        segtraj* seg = h.node(0);
        make_poly(seg, c.len, c.rows);
        const double exact = c.s_of_u(c.len);
        long_segtraj(seg);
        const velocity_poly vel(seg, WITH_HIGHER);
        std::vector<arc_node> nodes;
        arc_nodes_segtraj(seg, vel, nodes);
        ASSERT_EQ(nodes.size(), seg->arc.size() + 1) << c.what;
        std::vector<double> on_nodes;
        for (const arc_panel& p : seg->arc)
            on_nodes.push_back(p.u);
        std::vector<double> many;
        for (int k = 1; k < 40; ++k)
            many.push_back(c.len * k / 40.0);
        const std::vector<double> three = {0.1 * c.len, 0.45 * c.len, 0.8 * c.len};
        const bool smooth = std::string(c.what).find("cusp") == std::string::npos;
        for (const std::vector<double>* u :
             std::initializer_list<const std::vector<double>*>{&many, &three, &on_nodes}) {
            const std::size_t n = u->size();
            const std::vector<double> f = speed_data(seg, *u);
            std::vector<double> s(n);
            const bool agrees = arc_steps_segtraj(seg, vel, nodes, u->data(), f.data(), n, s.data());
            if (smooth && u == &many) {
                EXPECT_TRUE(agrees) << c.what;
            }
            for (std::size_t k = 0; agrees && k < n; ++k)
                EXPECT_NEAR(s[k], c.s_of_u((*u)[k]), 1e-12 * exact) << c.what << " at " << (*u)[k];
            if (u == &on_nodes) {
                for (std::size_t k = 0; k < n; ++k)
                    EXPECT_EQ(s[k], seg->arc[k].s) << c.what << " node " << k;
                continue;
            }
            std::vector<double> off = f;
            off[3 * (n / 3)] *= 1.0 + 1e-9;
            EXPECT_FALSE(arc_steps_segtraj(seg, vel, nodes, u->data(), off.data(), n, s.data()))
                << c.what << " at " << n;
        }
        // The nodes of a longer segment on the same polynomial.
        std::vector<arc_node> other = nodes;
        for (arc_node& n : other)
            n.s *= 1.0 + 1e-9;
        const std::vector<double> f = speed_data(seg, many);
        std::vector<double> s(many.size());
        EXPECT_FALSE(arc_steps_segtraj(seg, vel, other, many.data(), f.data(), many.size(), s.data())) << c.what;
        seg->arc.clear();
        arc_nodes_segtraj(seg, vel, nodes);
        EXPECT_TRUE(nodes.empty()) << c.what;
        EXPECT_FALSE(arc_steps_segtraj(seg, vel, nodes, many.data(), f.data(), many.size(), s.data())) << c.what;
    }
}

// Romberg extrapolation of the midpoint rule: the converged arc length of a
// polynomial from 0 to len, independent of the table's rule.
double romberg_length(const segtraj* seg)
{
    constexpr int levels = 11;
    double r[levels][levels];
    for (int i = 0; i < levels; ++i) {
        r[i][0] = longtrajpol(seg->len, seg->coef.data(), 2, seg->type, 16 << i);
        double f = 1.0;
        for (int j = 1; j <= i; ++j) {
            f *= 4.0;
            r[i][j] = r[i][j - 1] + (r[i][j - 1] - r[i - 1][j - 1]) / (f - 1.0);
        }
    }
    const double last = r[levels - 1][levels - 1];
    EXPECT_NEAR(last, r[levels - 2][levels - 2], 1e-14 * last) << "reference not converged";
    return last;
}

// Higher degrees, as the C3 schemes write them, against the converged
// integral.
TEST(Arclen, HigherDegreesMatchAConvergedIntegral)
{
    struct poly_case {
        const char* what;
        double len;
        std::vector<point2> rows;
    };
    const std::vector<poly_case> cases = {
        {"cubic", 40.0, {{1.2, -0.4}, {-0.03, 0.06}, {0.0004, -0.0011}}},
        {"cubic turning back", 30.0, {{2.0, 0.0}, {-0.1, 0.08}, {0.0, -0.0035}}},
        {"degree 6", 25.0, {{0.9, 0.3}, {0.02, -0.05}, {-1e-3, 2e-3}, {3e-5, -4e-5}, {-2e-7, 1e-6}, {1e-8, -2e-8}}},
    };
    for (const poly_case& c : cases) {
        traj_holder h{{3, 4}, {0, 0}};
        segtraj* seg = h.node(0);
        make_poly(seg, c.len, c.rows);
        const double ref = romberg_length(seg);
        EXPECT_NEAR(long_segtraj(seg), ref, 1e-12 * ref) << c.what;
    }
}

// Lines and degree-1 polynomials: len times the speed of row 1; arcs: radius
// times angle. None of them keeps panels.
TEST(Arclen, ClosedFormLengths)
{
    traj_holder h{{0, 0}, {18, 24}, {0, 0}};
    segtraj* s = h.node(0);
    make_line(s);
    s->arc.assign(3, arc_panel{1.0, 1.0});
    EXPECT_DOUBLE_EQ(long_segtraj(s), 30.0);
    EXPECT_TRUE(s->arc.empty());
    for (double u : {0.0, 12.5, 30.0}) {
        EXPECT_DOUBLE_EQ(u2s_segtraj(u, s), u);
        EXPECT_DOUBLE_EQ(longu_segtraj(u, s), u);
    }

    s->row(1)[0] *= 2;  // speed 2: the arc length doubles, u2s halves
    s->row(1)[1] *= 2;
    EXPECT_DOUBLE_EQ(long_segtraj(s), 60.0);
    EXPECT_DOUBLE_EQ(u2s_segtraj(30.0, s), 15.0);
    EXPECT_DOUBLE_EQ(longu_segtraj(15.0, s), 30.0);

    s->type = 1;
    s->len = 10.0;
    EXPECT_DOUBLE_EQ(long_segtraj(s), 20.0);
    EXPECT_DOUBLE_EQ(u2s_segtraj(5.0, s), 2.5);

    traj_holder c{on_circle(10), on_circle(70), on_circle(150)};
    make_circle_pair(c.node(0));
    for (int i = 0; i < 2; ++i) {
        segtraj* a = c.node(i);
        EXPECT_NEAR(long_segtraj(a), a->len, 1e-13);
        EXPECT_NEAR(u2s_segtraj(0.5 * a->slen, a), 0.5 * a->len, 1e-13);
        EXPECT_TRUE(a->arc.empty());
    }
}

// A segment of no parameter length, one that does not move, and one with a
// NaN coefficient: the table ends at once, with a length of 0 (NaN for the
// last, which the callers refuse), and the inverse stays at the start.
TEST(Arclen, DegenerateSegmentsEndAtOnce)
{
    struct degenerate_case {
        const char* what;
        double len;
        std::vector<point2> rows;
        bool finite;
    };
    const double nan = std::nan("");
    for (const degenerate_case& c : {degenerate_case{"no parameter length", 0.0, {{1, 0}, {0, 0.05}}, true},
                                     degenerate_case{"stays put", 5.0, {{0, 0}, {0, 0}}, true},
                                     degenerate_case{"NaN", 5.0, {{1, 0}, {nan, 0.05}}, false}}) {
        traj_holder h{{0, 0}, {1, 0}};
        segtraj* seg = h.node(0);
        make_poly(seg, c.len, c.rows);
        const double got = long_segtraj(seg);
        if (c.finite)
            EXPECT_EQ(got, 0.0) << c.what;
        else
            EXPECT_TRUE(std::isnan(got)) << c.what;
        EXPECT_EQ(seg->arc.size(), 2u) << c.what;
        EXPECT_EQ(u2s_segtraj(1.0, seg), 0.0) << c.what;
    }
}

TEST(ArclenDeathTest, UntreatedTypesAreFatal)
{
    for (int type : {SEG_POLY, -3, 8}) {
        traj_holder h{{0, 0}, {3, 4}};
        segtraj* s = h.node(0);
        make_line(s);
        fill_params(h.traj);
        s->type = type;
        EXPECT_FATAL(long_segtraj(s), "Type de trajectoire non traite dans long_segtraj\\.") << type;
        EXPECT_FATAL(gens_trajlist(h.traj), "Type de trajectoire non traite dans long_segtraj\\.") << type;
        EXPECT_FATAL(u2s_segtraj(1.0, s), "Type de trajectoire non traite dans u2s_segtraj\\.") << type;
        EXPECT_FATAL(longu_segtraj(1.0, s), "Type de trajectoire non traite dans longu_segtraj\\.") << type;
        s->slen = 5.0;
        s->s0 = 0.0;
        EXPECT_FATAL(
            {
                inits_trajlist(h.traj);
                double out[2];
                pts_trajlist(out, 1.0, h.traj);
            },
            "Type de trajectoire non traite dans gens_trajlist\\.")
            << type;
    }
}

TEST(Arclen, TableOfOnePointChangesNothing)
{
    traj_holder h{{1, 2}};
    h.traj->slen = 42.0;
    h.node(0)->s0 = 3.0;
    h.node(0)->slen = 4.0;
    h.node(0)->type = SEG_POLY;  // would be fatal if it were measured
    EXPECT_EQ(gens_trajlist(h.traj), 0.0);
    EXPECT_EQ(h.traj->slen, 42.0);
    EXPECT_EQ(h.node(0)->s0, 3.0);
    EXPECT_EQ(h.node(0)->slen, 4.0);
}

// A trajectory mixing a line, a bent polynomial, the worked circle pair and
// another line: the table accumulates, a boundary belongs to the earlier
// segment, and s2u follows the segments.
struct MixedTraj : ::testing::Test {
    static constexpr double bend = 0.02;
    // Nodes: (0,0) line (10,0); bent poly of len 20 from (10,0) to (30, 8);
    // then the circle pair placed so that it starts at (30, 20).
    const point2 c10 = on_circle(10), c70 = on_circle(70), c150 = on_circle(150);
    const double dx = 30 - c10.x, dy = 8 - c10.y;
    traj_holder h{
        {0, 0}, {10, 0}, {30, 8}, {c70.x + dx, c70.y + dy}, {c150.x + dx, c150.y + dy}, {c150.x + dx - 8, c150.y + dy}};
    double total = 0.0;
    MixedTraj()
    {
        make_line(h.node(0));
        make_bent(h.node(1), 20.0, bend);
        make_circle_pair(h.node(2));
        make_line(h.node(4));
        fill_params(h.traj);
        total = gens_trajlist(h.traj);
    }
    trajlist* traj() const { return h.traj; }
    // Arc length of the bent polynomial from its start to local parameter u.
    static double bent_arc(double u) { return parabola_arc(bend, u); }
};

TEST_F(MixedTraj, TableAccumulatesSegmentLengths)
{
    const double expected_slen[5] = {10.0, bent_arc(20.0), 5 * kPi / 3, 5 * 4 * kPi / 9, 8.0};
    double s = 0.0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(h.node(i)->s0, s, 1e-12) << i;
        EXPECT_NEAR(h.node(i)->slen, expected_slen[i], 1e-12) << i;
        s += expected_slen[i];
    }
    EXPECT_NEAR(total, s, 1e-12);
    EXPECT_EQ(traj()->slen, total);
}

TEST_F(MixedTraj, LocateByArcLength)
{
    struct loc_case {
        double s;
        int index;
    };
    const double end1 = h.node(1)->s0 + h.node(1)->slen;
    const std::vector<loc_case> cases = {
        {-1.0, 0},  {0.0, 0},
        {10.0, 0},  {std::nextafter(10.0, 11.0), 1},
        {end1, 1},  {std::nextafter(end1, 1e9), 2},
        {total, 4}, {total + 50, 4},
    };
    for (const loc_case& c : cases)
        EXPECT_EQ(locs_trajlist(c.s, traj()), h.node(c.index)) << "s " << c.s;
}

TEST_F(MixedTraj, ArcLengthToParameter)
{
    // Segment starts map to segment starts, ends to ends.
    for (int i = 0; i < 5; ++i) {
        const segtraj* seg = h.node(i);
        EXPECT_NEAR(s2u_trajlist(seg->s0, traj()), seg->u0, 1e-12) << i;
        EXPECT_NEAR(s2u_trajlist(seg->s0 + seg->slen, traj()), seg->u0 + seg->len, 1e-12) << i;
    }
    // Inside the bent polynomial, the parameter whose arc length is s.
    const segtraj* bent = h.node(1);
    for (double u : {3.0, 11.0, 17.5}) {
        EXPECT_NEAR(s2u_trajlist(bent->s0 + bent_arc(u), traj()), bent->u0 + u, 1e-11) << u;
        EXPECT_NEAR(longu_trajlist(bent->u0 + u, traj()), bent->s0 + bent_arc(u), 1e-12) << u;
    }
    // Inside an arc and the last line, exactly proportional.
    const segtraj* arc = h.node(3);
    EXPECT_NEAR(s2u_trajlist(arc->s0 + 2.0, traj()), arc->u0 + 2.0, 1e-12);
    EXPECT_NEAR(s2u_trajlist(total - 1.0, traj()), traj()->ulen - 1.0, 1e-12);
}

// Sampling at 200 equal arc-length steps: each sample is the point of the
// trajectory at the parameter whose arc length is its s, samples inside a
// segment are evenly spaced along the curve, and the last one is the end.
TEST_F(MixedTraj, EqualArcLengthSampling)
{
    const int n = 200;
    const double ds = total / n;
    inits_trajlist(traj());
    double prev[2] = {0, 0};
    const segtraj* prev_seg = nullptr;
    for (int i = 0; i <= n; ++i) {
        const double s = ds * i;
        double out[2];
        pts_trajlist(out, s, traj());
        EXPECT_EQ(traj()->cursor, locs_trajlist(s, traj())) << "s " << s;
        EXPECT_NEAR(longu_trajlist(traj()->cursor->u0 + traj()->walk_u, traj()), s, 1e-12 * total) << "s " << s;
        double ref[2];
        const double u = s2u_trajlist(s, traj());
        const segtraj* seg = locu_trajlist(u, traj());
        ptu_segtraj(ref, u - seg->u0, seg);
        EXPECT_NEAR(out[0], ref[0], 1e-11) << "s " << s;
        EXPECT_NEAR(out[1], ref[1], 1e-11) << "s " << s;
        // Chords across a corner between segments are shorter than the arc;
        // inside a segment a chord of ds falls short of it by ds^3 kappa^2 / 24.
        if (i > 0 && traj()->cursor == prev_seg) {
            const double step = std::hypot(out[0] - prev[0], out[1] - prev[1]);
            EXPECT_NEAR(step, ds, 1e-3 * ds) << "s " << s;
        }
        prev[0] = out[0];
        prev[1] = out[1];
        prev_seg = traj()->cursor;
    }
    EXPECT_NEAR(prev[0], h.node(5)->row(0)[0], 1e-12);
    EXPECT_NEAR(prev[1], h.node(5)->row(0)[1], 1e-12);
}

// The walk inside a polynomial segment: at the end of the segment it stays
// on it at its end, and a rewind starts again from the head.
TEST_F(MixedTraj, WalkAtSegmentEndAndRewind)
{
    const segtraj* bent = h.node(1);
    inits_trajlist(traj());
    double out[2];
    pts_trajlist(out, bent->s0 + bent->slen, traj());
    EXPECT_EQ(traj()->cursor, bent);
    EXPECT_EQ(traj()->walk_u, bent->len);
    EXPECT_NEAR(out[0], 30.0, 1e-13);
    EXPECT_NEAR(out[1], 8.0, 1e-13);
    inits_trajlist(traj());
    EXPECT_EQ(traj()->cursor, traj()->head);
    EXPECT_EQ(traj()->walk_s, 0.0);
    EXPECT_EQ(traj()->walk_u, 0.0);
    EXPECT_EQ(traj()->walk_panel, 0);
    pts_trajlist(out, 4.0, traj());
    EXPECT_NEAR(out[0], 4.0, 1e-14);
    EXPECT_NEAR(out[1], 0.0, 1e-14);
}

// A trajectory ending on a bent polynomial, sampled densely by the walk: the
// walk agrees with the search, its last sample is the end of the curve, and
// an arc length beyond the end gives the end, not a point past it.
TEST(Arclen, WalkEndsAtTheCurvesEnd)
{
    for (const closed_case& c : closed_cases()) {
        traj_holder h{c.start, {0, 0}};
        segtraj* seg = h.node(0);
        make_poly(seg, c.len, c.rows);
        fill_params(h.traj);
        const double total = gens_trajlist(h.traj);
        double end[2];
        ptu_segtraj(end, c.len, seg);
        const int n = 997;
        inits_trajlist(h.traj);
        for (int i = 0; i <= n; ++i) {
            const double s = i * (total / n);
            const double u = s2u_walk_trajlist(s, h.traj);
            ASSERT_NEAR(c.s_of_u(u), s, 1e-12 * total) << c.what << " sample " << i;
        }
        double out[2];
        pts_trajlist(out, total, h.traj);
        EXPECT_EQ(out[0], end[0]) << c.what;
        EXPECT_EQ(out[1], end[1]) << c.what;
        pts_trajlist(out, total + 100.0, h.traj);
        EXPECT_EQ(out[0], end[0]) << c.what;
        EXPECT_EQ(out[1], end[1]) << c.what;
    }
}

// A polynomial segment that does not move, last in the trajectory: asking for
// an arc length beyond it gives its start.
TEST(Arclen, WalkOnStationarySegmentTerminates)
{
    traj_holder h{{0, 0}, {10, 0}, {10, 0}};
    make_line(h.node(0));
    segtraj* still = h.node(1);
    make_poly(still, 5.0, {{0, 0}, {0, 0}});
    fill_params(h.traj);
    EXPECT_DOUBLE_EQ(gens_trajlist(h.traj), 10.0);
    inits_trajlist(h.traj);
    double out[2];
    pts_trajlist(out, 12.0, h.traj);
    EXPECT_EQ(h.traj->cursor, still);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(u2s_segtraj(1.0, still), 0.0);
}

}  // namespace
