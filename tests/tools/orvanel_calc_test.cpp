/*
 * Tests the orvanel-calc program from outside: a JSON document goes in, and the exit status,
 * standard output and standard error are checked. run_calc does the round trip through temporary
 * files, and calc_ok adds the checks of a successful run. Some tests compare the printed numbers
 * with geometry worked out by hand, within a tolerance; others repeat the computation in this
 * process through the library and demand equal doubles. The tests of refused input expect status
 * 2, nothing on standard output and a message on standard error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"
#include "motion/plan_motion.h"
#include "support/run_process.h"

namespace {

using nlohmann::json;

// Everything one run leaves behind. The status starts at -1, the value run_process also returns
// for a program that could not be started, and doc stays a JSON null unless the status is 0.
struct run_result {
    int status = -1;
    std::string out;
    std::string err;
    json doc;  // parsed standard output when the status is 0 and it is JSON
};

// Reads a whole file unchanged. Binary mode matters because some tests compare the output text
// byte for byte. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool with the input on standard input (or as the file argument).
run_result run_calc(const std::string& input, std::vector<std::string> args = {}, bool as_file = false)
{
    // The output files are made empty beforehand because run_process on POSIX opens existing files
    // only.
    const std::string in = make_temp_file(input);
    const std::string out = make_temp_file("");
    const std::string err = make_temp_file("");
    EXPECT_FALSE(in.empty() || out.empty() || err.empty());
    // The file's path goes last, after any options. Standard input is tied to the same file in
    // this case too.
    if (as_file)
        args.push_back(in);
    run_result r;
    r.status = run_process(ORVANEL_CALC_PATH, args, in, out, err);
    r.out = slurp(out);
    r.err = slurp(err);
    // The files are removed only after both outputs have been read into memory.
    for (const auto& f : {in, out, err})
        std::remove(f.c_str());
    if (r.status == 0)
        r.doc = json::parse(r.out, nullptr, false);  // discarded when not JSON (--help)
    return r;
}

// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
// After a failure the result is still returned, so the caller goes on with whatever doc holds.
run_result calc_ok(const json& input)
{
    run_result r = run_calc(input.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.doc.is_discarded()) << r.out;
    return r;
}

// Reads row r of a node's coefficient table, coordinate j (0 for x, 1 for y). For a polynomial
// segment row r is the factor of u to the power r, so row 0 is the start point and row 1 the start
// tangent. Circle nodes hold the radius and the swept angle in row 4, and row 8 holds the input
// point.
double row(const json& node, int r, int j)
{
    return node["coef"][r][j].get<double>();
}

// k-th derivative at u of coordinate j of a polynomial node.
double poly_deriv(const json& node, int k, double u, int j)
{
    // Horner's scheme on the differentiated polynomial. The factor f is i(i-1)...(i-k+1), what k
    // derivatives bring down from the power i. For degree 3 and k = 2 the factors are 6 for i = 3
    // and 2 for i = 2, so the result is 6*c3*u + 2*c2. With k above the degree the loop does not
    // run and the result is 0.
    const int deg = node["type"].get<int>();
    double s = 0.0;
    for (int i = deg; i >= k; --i) {
        double f = 1.0;
        for (int q = 0; q < k; ++q)
            f *= i - q;
        s = s * u + f * row(node, i, j);
    }
    return s;
}

// The continuity names that the tests loop over. LineBeforeARunImposesItsDirection tells the two
// families apart by the prefix "C3", so a name added here must follow that pattern.
const char* const kContinuity[] = {"C2", "C2_smooth", "C3", "C3_smooth"};

// --- Worked cases ----------------------------------------------------------

TEST(OrvanelCalc, TwoPointsGiveTheChord)
{
    // The chord is (30, 40), a 3-4-5 triangle scaled by 10: length 50, direction (0.6, 0.8).
    // Asking for 4 samples means 4 intervals and so 5 points, 12.5 units apart, which moves each
    // one by (7.5, 10).
    const run_result r = calc_ok({{"points", {{10.0, 20.0}, {40.0, 60.0}}}, {"samples", 4}, {"arc_samples", 2}});
    const json& n = r.doc["nodes"];
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0]["type"], 1);
    EXPECT_DOUBLE_EQ(n[0]["len"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(r.doc["ulen"].get<double>(), 50.0);
    EXPECT_NEAR(r.doc["slen"].get<double>(), 50.0, 1e-12);
    EXPECT_DOUBLE_EQ(row(n[0], 1, 0), 0.6);
    EXPECT_DOUBLE_EQ(row(n[0], 1, 1), 0.8);
    // The end tangent written back is the chord direction.
    EXPECT_DOUBLE_EQ(row(n[1], 1, 0), 0.6);
    EXPECT_DOUBLE_EQ(row(n[1], 1, 1), 0.8);
    ASSERT_EQ(r.doc["samples"].size(), 5u);
    for (int i = 0; i <= 4; ++i) {
        EXPECT_NEAR(r.doc["samples"][i][0].get<double>(), 10.0 + 7.5 * i, 1e-12);
        EXPECT_NEAR(r.doc["samples"][i][1].get<double>(), 20.0 + 10.0 * i, 1e-12);
    }
    ASSERT_EQ(r.doc["arc_samples"].size(), 3u);
    // Two arc intervals put the middle sample 25 units along the chord, at (25, 40), and the last
    // one on the end point.
    EXPECT_NEAR(r.doc["arc_samples"][1][0].get<double>(), 25.0, 1e-9);
    EXPECT_NEAR(r.doc["arc_samples"][2][1].get<double>(), 60.0, 1e-9);
    // Without the "curvature" key both curvature arrays are empty.
    EXPECT_EQ(r.doc["curvature"], json::array());
    EXPECT_EQ(r.doc["joints"], json::array());
}

// Three points with free or zero-curvature ends are one parabola, in every
// continuity type.
TEST(OrvanelCalc, ThreeFreePointsGiveOneParabola)
{
    // The chords are (30, 40) and (60, 0), with lengths 50 and 60. L1 and L2 must be changed
    // together with these points, and so must the literal points in the input below.
    const double P[3][2] = {{0.0, 0.0}, {30.0, 40.0}, {90.0, 40.0}};
    const double L1 = 50.0;
    const double L2 = 60.0;
    for (const char* cont : kContinuity)
        for (const char* start : {"none", "zerocurv"})
            for (const char* end : {"none", "zerocurv"}) {
                SCOPED_TRACE(testing::Message() << cont << " " << start << "/" << end);
                // The radii are 3 at all points, yet the checks want the middle point met within
                // 1e-12 in the smoothing types as well: three points with these ends leave nothing
                // to smooth.
                const run_result r = calc_ok({{"points", {{0.0, 0.0}, {30.0, 40.0}, {90.0, 40.0}}},
                                              {"prec", {3.0, 3.0, 3.0}},
                                              {"settings", {{"continuity", cont}, {"start", start}, {"end", end}}}});
                const json& n = r.doc["nodes"];
                EXPECT_EQ(n[0]["type"], 2);
                EXPECT_EQ(n[1]["type"], 2);
                for (int j = 0; j < 2; ++j) {
                    // The second derivative of a parabola is twice the second divided difference.
                    // In x the slopes are 0.6 and 1, which gives 2 * 0.4 / 110, about 0.00727; in
                    // y they are 0.8 and 0, which gives about -0.01455. Both segments must have
                    // this same value, since they are pieces of one curve.
                    const double d1 = (P[1][j] - P[0][j]) / L1;
                    const double d2 = (P[2][j] - P[1][j]) / L2;
                    const double second = 2 * (d2 - d1) / (L1 + L2);
                    EXPECT_NEAR(poly_deriv(n[0], 2, 0.0, j), second, 1e-15);
                    EXPECT_NEAR(poly_deriv(n[1], 2, 0.0, j), second, 1e-15);
                    EXPECT_NEAR(poly_deriv(n[0], 0, L1, j), P[1][j], 1e-12);
                    EXPECT_NEAR(poly_deriv(n[1], 0, L2, j), P[2][j], 1e-12);
                    // The slopes must meet at the middle point; with equal second derivatives on
                    // both sides this makes the two pieces a single parabola.
                    EXPECT_NEAR(poly_deriv(n[0], 1, L1, j), poly_deriv(n[1], 1, 0.0, j), 1e-14);
                }
            }
}

TEST(OrvanelCalc, CirclePairThroughThreePointsOfACircle)
{
    // The points lie at 10, 70 and 150 degrees on a circle of radius 5, so the two halves sweep 60
    // degrees (pi/3) and 80 degrees (4*pi/9). Their lengths are about 5.236 and 6.981, and ulen is
    // the sum, about 12.217.
    const double cx = 3.0, cy = 4.0, R = 5.0;
    const double pi = std::numbers::pi;
    json pts = json::array();
    for (double deg : {10.0, 70.0, 150.0})
        pts.push_back({cx + R * std::cos(deg * pi / 180), cy + R * std::sin(deg * pi / 180)});
    const run_result r = calc_ok({{"points", pts}, {"types", {"circle", "circle", "poly"}}, {"samples", 20}});
    const json& n = r.doc["nodes"];
    EXPECT_EQ(n[0]["type"], SEG_CIRCLE);
    EXPECT_EQ(n[1]["type"], SEG_CIRCLE);
    EXPECT_NEAR(row(n[0], 4, 0), R, 1e-12);
    EXPECT_NEAR(row(n[0], 4, 1), pi / 3, 1e-12);
    EXPECT_NEAR(row(n[1], 4, 0), R, 1e-12);
    EXPECT_NEAR(row(n[1], 4, 1), 4 * pi / 9, 1e-12);
    EXPECT_NEAR(n[0]["len"].get<double>(), R * pi / 3, 1e-11);
    EXPECT_NEAR(n[1]["len"].get<double>(), R * 4 * pi / 9, 1e-11);
    EXPECT_NEAR(r.doc["ulen"].get<double>(), R * (pi / 3 + 4 * pi / 9), 1e-11);
    // The start tangent is the unit vector at right angles to the radius at 10 degrees (pi/18),
    // pointing in the direction of travel.
    EXPECT_NEAR(row(n[0], 1, 0), -std::sin(pi / 18), 1e-12);
    EXPECT_NEAR(row(n[0], 1, 1), std::cos(pi / 18), 1e-12);
    // Row 2 of the first point points to the centre, with length 1/(2R).
    const double to_c[2] = {cx - row(n[0], 0, 0), cy - row(n[0], 0, 1)};
    // An arc run at unit speed has the second derivative to_c / R^2, and the factor of u^2 is half
    // of that. With R = 5 the vector to_c is divided by 50, which turns its length from 5 into
    // 0.1.
    EXPECT_NEAR(row(n[0], 2, 0), to_c[0] / (2 * R * R), 1e-12);
    EXPECT_NEAR(row(n[0], 2, 1), to_c[1] / (2 * R * R), 1e-12);
    for (const auto& s : r.doc["samples"])
        EXPECT_NEAR(std::hypot(s[0].get<double>() - cx, s[1].get<double>() - cy), R, 1e-9);
    // The end tangent is the tangent of the circle at 150 degrees.
    EXPECT_NEAR(row(n[2], 1, 0), -std::sin(150 * pi / 180), 1e-12);
    EXPECT_NEAR(row(n[2], 1, 1), std::cos(150 * pi / 180), 1e-12);
}

// Curvature of the arc: 1/R at every arc-length sample, positive for points
// turning from x towards y and negative the other way round, with a zero
// derivative; the joint between the two halves has equal sides.
TEST(OrvanelCalc, CurvatureOfACirclePair)
{
    const double cx = 3.0, cy = 4.0, R = 5.0;
    const double pi = std::numbers::pi;
    // A sign of -1 negates the angles, which mirrors the points and has them run clockwise. The
    // expected curvature is 0.2 for one pass and -0.2 for the other.
    for (double sign : {1.0, -1.0}) {
        json pts = json::array();
        for (double deg : {10.0, 70.0, 150.0})
            pts.push_back({cx + R * std::cos(sign * deg * pi / 180), cy + R * std::sin(sign * deg * pi / 180)});
        const run_result r = calc_ok({{"points", pts}, {"types", {"circle", "circle", "poly"}}, {"curvature", 10}});
        const double slen = r.doc["slen"].get<double>();
        const json& c = r.doc["curvature"];
        ASSERT_EQ(c.size(), 11u);
        for (int i = 0; i <= 10; ++i) {
            // Each entry holds the arc length, the curvature and its derivative by arc length, in
            // that order; 10 intervals give 11 entries.
            EXPECT_NEAR(c[i][0].get<double>(), i * slen / 10, 1e-12);
            EXPECT_NEAR(c[i][1].get<double>(), sign / R, 1e-12) << i;
            EXPECT_NEAR(c[i][2].get<double>(), 0.0, 1e-12) << i;
        }
        const json& j = r.doc["joints"];
        // Joints are listed for inner nodes only, so three points give a single one, at node 1.
        // Its two values per key are the sides before and after the node.
        ASSERT_EQ(j.size(), 1u);
        EXPECT_EQ(j[0]["node"], 1);
        EXPECT_NEAR(j[0]["s"].get<double>(), R * pi / 3, 1e-11);
        for (int side = 0; side < 2; ++side) {
            EXPECT_NEAR(j[0]["kappa"][side].get<double>(), sign / R, 1e-12);
            EXPECT_NEAR(j[0]["dkappa_ds"][side].get<double>(), 0.0, 1e-12);
        }
    }
}

// A start tangent of zero length imposed on the run: the speed is zero at the
// start, where the curvature is written as null; elsewhere it is a number.
TEST(OrvanelCalc, CurvatureAtZeroSpeedIsNull)
{
    // The null must appear at the first position alone. The single joint, at the middle point, is
    // reached at a speed other than zero, so its curvature is a number.
    const run_result r = calc_ok({{"points", {{0.0, 0.0}, {40.0, 30.0}, {90.0, 10.0}}},
                                  {"start_tangent", {0.0, 0.0}},
                                  {"settings", {{"start", "tangent"}}},
                                  {"curvature", 4}});
    const json& c = r.doc["curvature"];
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0][0].get<double>(), 0.0);
    EXPECT_TRUE(c[0][1].is_null());
    EXPECT_TRUE(c[0][2].is_null());
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(c[i][1].is_number()) << i;
        EXPECT_TRUE(c[i][2].is_number()) << i;
    }
    ASSERT_EQ(r.doc["joints"].size(), 1u);
    EXPECT_TRUE(r.doc["joints"][0]["kappa"][0].is_number());
}

// A line before a run hands its direction on with code 2 (C2 types: the next
// segment is a quartic) or 3 (C3 types: zero third derivative too).
TEST(OrvanelCalc, LineBeforeARunImposesItsDirection)
{
    // The first chord is (40, 30), 50 long, so the direction handed on is (0.8, 0.6). The divisor
    // 50.0 in the loop below belongs to these two points.
    const json pts = {{0.0, 0.0}, {40.0, 30.0}, {80.0, 70.0}, {120.0, 60.0}, {170.0, 90.0}};
    for (const char* cont : kContinuity) {
        SCOPED_TRACE(cont);
        const bool c3 = std::string(cont).starts_with("C3");
        // The radii of the first two nodes are 0, so the smoothing types have no room to move the
        // line's ends, while the later nodes may move.
        const run_result r = calc_ok({{"points", pts},
                                      {"types", {"line", "poly", "poly", "poly", "poly"}},
                                      {"prec", {0.0, 0.0, 2.0, 2.0, 2.0}},
                                      {"settings", {{"continuity", cont}}}});
        const json& n = r.doc["nodes"];
        EXPECT_EQ(n[0]["type"], SEG_LINE);
        // The degree is checked for the C2 types only; the C3 types are checked through their
        // third derivative instead.
        if (!c3) {
            EXPECT_EQ(n[1]["type"], 4);
        }
        const double L = n[0]["len"].get<double>();
        for (int j = 0; j < 2; ++j) {
            const double dir = (pts[1][j].get<double>() - pts[0][j].get<double>()) / 50.0;
            EXPECT_DOUBLE_EQ(row(n[0], 1, j), dir);
            // The run must leave with the line's direction and with no second derivative, as a
            // straight line has none. That keeps the curvature continuous where the two meet.
            EXPECT_NEAR(poly_deriv(n[1], 1, 0.0, j), dir, 1e-14);
            EXPECT_NEAR(poly_deriv(n[1], 2, 0.0, j), 0.0, 1e-15);
            if (c3) {
                EXPECT_NEAR(poly_deriv(n[1], 3, 0.0, j), 0.0, 1e-15);
            }
            // The line ends where the run starts.
            EXPECT_NEAR(row(n[0], 0, j) + L * row(n[0], 1, j), row(n[1], 0, j), 1e-12);
        }
    }
}

// ulen is the sum of the lengths and every u0 the sum of the lengths before.
TEST(OrvanelCalc, GlobalParameterAccumulatesTheLengths)
{
    // The types mix free segments, a line between them and a circle pair, so that the sum runs
    // over each kind of length. The pair starts at node 2 and takes its third point from node 4.
    const json pts = {{0.0, 0.0},    {40.0, 10.0},  {70.0, 40.0}, {80.0, 80.0},
                      {130.0, 90.0}, {160.0, 60.0}, {200.0, 70.0}};
    for (const char* cont : kContinuity) {
        SCOPED_TRACE(cont);
        const run_result r = calc_ok({{"points", pts},
                                      {"types", {"poly", "line", "circle", "circle", "poly", "poly", "poly"}},
                                      {"settings", {{"continuity", cont}}}});
        const json& n = r.doc["nodes"];
        double sum = 0.0;
        // The last node starts no segment, so the loop stops one short of it.
        for (std::size_t i = 0; i + 1 < n.size(); ++i) {
            // Exact equality is meant: the lengths are added here in node order, and the tool must
            // reach the same rounded sums.
            EXPECT_EQ(n[i]["u0"].get<double>(), sum) << "node " << i;
            sum += n[i]["len"].get<double>();
            const double chord = std::hypot(pts[i + 1][0].get<double>() - pts[i][0].get<double>(),
                                            pts[i + 1][1].get<double>() - pts[i][1].get<double>());
            // An arc's length is radius times swept angle; the other kinds use the straight
            // distance between their points as their parameter length.
            const double expected = n[i]["type"] == SEG_CIRCLE ? row(n[i], 4, 0) * row(n[i], 4, 1) : chord;
            EXPECT_NEAR(n[i]["len"].get<double>(), expected, 1e-12) << "node " << i;
        }
        EXPECT_EQ(r.doc["ulen"].get<double>(), sum);
    }
}

// --- C2 interpolating spline -----------------------------------------------

const json kSeven = {{10.0, 20.0},  {60.0, 35.0},  {95.0, 90.0}, {180.0, 100.0},
                     {210.0, 40.0}, {300.0, 10.0}, {320.0, 80.0}};

// Checks that each segment starts exactly on its point and ends on the next one, and that first
// and second derivatives agree where two segments meet. The last node starts no segment, so 7
// nodes give 6 segments and 5 meetings, hence the test k + 2 < n.size().
void expect_interpolating_c2(const json& n, const json& pts)
{
    for (std::size_t k = 0; k + 1 < n.size(); ++k) {
        const double h = n[k]["len"].get<double>();
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(row(n[k], 0, j), pts[k][j].get<double>());
            EXPECT_NEAR(poly_deriv(n[k], 0, h, j), pts[k + 1][j].get<double>(), 1e-9) << "segment " << k;
            if (k + 2 < n.size()) {
                EXPECT_NEAR(poly_deriv(n[k], 1, h, j), poly_deriv(n[k + 1], 1, 0.0, j), 1e-11);
                EXPECT_NEAR(poly_deriv(n[k], 2, h, j), poly_deriv(n[k + 1], 2, 0.0, j), 1e-12);
            }
        }
    }
}

// With no continuity named, the run uses the default type, which has to behave as the
// interpolating C2 spline. Each end condition is combined with each condition at the other end,
// since one linear system serves both.
TEST(OrvanelCalc, C2SplineInterpolatesWithItsEndConditions)
{
    for (const char* start : {"none", "zerocurv"})
        for (const char* end : {"none", "zerocurv"}) {
            SCOPED_TRACE(testing::Message() << start << "/" << end);
            const run_result r = calc_ok({{"points", kSeven}, {"settings", {{"start", start}, {"end", end}}}});
            const json& n = r.doc["nodes"];
            expect_interpolating_c2(n, kSeven);
            // The last segment starts at the node before the last one: index 5 for the seven
            // points.
            const std::size_t last = n.size() - 2;
            const double hl = n[last]["len"].get<double>();
            for (int j = 0; j < 2; ++j) {
                // With a free end the first two segments share their third derivative, so they are
                // one cubic across the second point. A cubic's third derivative is constant, which
                // is why evaluating it at 0 is enough.
                if (std::string(start) == "none") {
                    EXPECT_NEAR(poly_deriv(n[0], 3, 0.0, j), poly_deriv(n[1], 3, 0.0, j), 1e-13) << "not-a-knot";
                } else {
                    EXPECT_NEAR(poly_deriv(n[0], 2, 0.0, j), 0.0, 1e-14) << "zero curvature";
                }
                if (std::string(end) == "none") {
                    EXPECT_NEAR(poly_deriv(n[last], 3, 0.0, j), poly_deriv(n[last - 1], 3, 0.0, j), 1e-13);
                } else {
                    // The end's curvature is taken at hl, the far end of the last segment, not at
                    // its start.
                    EXPECT_NEAR(poly_deriv(n[last], 2, hl, j), 0.0, 1e-14);
                }
            }
        }
}

// --- C2 smoothing spline ----------------------------------------------------

TEST(OrvanelCalc, C2SmoothingSpline)
{
    // The reference for the two exact cases: the interpolating spline with zero second derivative
    // at both ends. The smoothing runs below name no end conditions and must still give this same
    // curve.
    const json natural =
        calc_ok({{"points", kSeven}, {"settings", {{"start", "zerocurv"}, {"end", "zerocurv"}}}}).doc["nodes"];
    const json radii = {4.0, 0.0, 6.0, 3.0, 0.0, 8.0, 5.0};
    struct smooth_case {
        const char* name;
        json prec;
        double cliss;
    };
    // Two ways to switch smoothing off: no point may move, or the weight is zero while the radii
    // are not. Either one must bring back the interpolating spline.
    const smooth_case exact[] = {{"radii 0", json::array({0, 0, 0, 0, 0, 0, 0}), 0.5}, {"Cliss 0", radii, 0.0}};
    for (const auto& c : exact) {
        SCOPED_TRACE(c.name);
        const json n = calc_ok({{"points", kSeven},
                                {"prec", c.prec},
                                {"settings", {{"continuity", "C2_smooth"}, {"cliss", c.cliss}}}})
                           .doc["nodes"];
        expect_interpolating_c2(n, kSeven);
        // The tolerance shrinks by 100 for each higher power, from 1e-9 for row 1 to 1e-13 for row
        // 3, because with chords of about 52 to 95 units the factors of the higher powers are much
        // smaller numbers.
        for (std::size_t k = 0; k + 1 < n.size(); ++k)
            for (int r = 1; r <= 3; ++r)
                for (int j = 0; j < 2; ++j)
                    EXPECT_NEAR(row(n[k], r, j), row(natural[k], r, j), 1e-9 * std::pow(0.01, r - 1));
    }
    double previous = 0.0;
    // The weights must stay in rising order, as each pass compares its total displacement with
    // that of the pass before. The first must already move something, since previous starts at 0
    // and the comparison is strict.
    for (double cliss : {0.1, 0.4, 0.7, 1.0}) {
        SCOPED_TRACE(testing::Message() << "Cliss " << cliss);
        const json n = calc_ok({{"points", kSeven},
                                {"prec", radii},
                                {"settings", {{"continuity", "C2_smooth"}, {"cliss", cliss}}}})
                           .doc["nodes"];
        double moved = 0.0;
        for (std::size_t k = 0; k < n.size(); ++k) {
            const double dist = std::hypot(row(n[k], 0, 0) - kSeven[k][0].get<double>(),
                                           row(n[k], 0, 1) - kSeven[k][1].get<double>());
            // Nodes 1 and 4 have radius 0 and must stay exactly where they were, whatever the
            // weight.
            if (radii[k].get<double>() == 0.0) {
                EXPECT_EQ(dist, 0.0) << "node " << k;
            }
            moved += dist;
        }
        EXPECT_GT(moved, previous);
        previous = moved;
    }
}

// --- Output ---------------------------------------------------------------

// The printed document holds exactly the doubles of the computation done in
// the process, and the file argument reads the same document.
TEST(OrvanelCalc, OutputReadsBackToTheComputedDoubles)
{
    // Names each setting explicitly, so that a value lost on its way from the document to the
    // computation shows up as a difference. These values are repeated by hand in the library calls
    // below, and the two must be changed together.
    const json input = {{"points", kSeven},
                        {"types", {"poly", 5, "line", "circle", "circle", "poly", "poly"}},
                        {"prec", {1.0, 2.0, 0.0, 0.0, 3.0, 1.5, 2.5}},
                        {"start_tangent", {0.3, -0.2}},
                        {"end_tangent", {1.0, 0.0}},
                        {"settings",
                         {{"start", "tangent"},
                          {"end", "zerocurv"},
                          {"continuity", "C3"},
                          {"bi_option", 0},
                          {"tri_option", 1},
                          {"n_option", 4},
                          {"c1n1", 0.7},
                          {"cmuc", 0.3},
                          {"cliss", 0.2}}},
                        {"samples", 37},
                        {"arc_samples", 23}};
    const run_result r = calc_ok(input);

    const trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    // The same types as in the input: the names become constants, while 5 is a degree passed on as
    // a number.
    const int types[] = {SEG_POLY, 5, SEG_LINE, SEG_CIRCLE, SEG_CIRCLE, SEG_POLY, SEG_POLY};
    for (std::size_t i = 0; i < kSeven.size(); ++i) {
        const double p[2] = {kSeven[i][0].get<double>(), kSeven[i][1].get<double>()};
        segtraj* n = append_segtraj(p, traj);
        n->type = types[i];
        n->prec = input["prec"][i].get<double>();
    }
    // The tangents go into row 1 of the two end nodes before the computation, which reads its end
    // conditions from there.
    traj->head->row(1)[0] = 0.3;
    traj->head->row(1)[1] = -0.2;
    traj->tail->row(1)[0] = 1.0;
    traj->tail->row(1)[1] = 0.0;
    calc_trajlist(traj, CONS_TANGENT, CONS_ZEROCURV, CONT_C3, 0, 1, 4, 0.7, 0.3, 0.2);
    // Puts the derivative at the far end of the last segment into the tail's row 1, in place of
    // the (1, 0) given as input. It has to follow the computation, and without it the last node
    // would differ from the document's.
    d1Mdu_segtraj(traj->tail->row(1), traj->tail->prev->len, traj->tail->prev);
    const double slen = gens_trajlist(traj);

    // EXPECT_EQ instead of a tolerance: a double printed with enough digits reads back as the same
    // double, so a difference means that the tool computed or printed something else.
    EXPECT_EQ(r.doc["ulen"].get<double>(), traj->ulen);
    EXPECT_EQ(r.doc["slen"].get<double>(), slen);
    std::size_t i = 0;
    // The list and the JSON array are walked together; the check after the loop makes sure that
    // the document holds no further nodes.
    for (const segtraj* n = traj->head; n != nullptr; n = n->next, ++i) {
        const json& o = r.doc["nodes"][i];
        EXPECT_EQ(o["type"].get<int>(), n->type);
        EXPECT_EQ(o["u0"].get<double>(), n->u0);
        EXPECT_EQ(o["len"].get<double>(), n->len);
        EXPECT_EQ(o["prec"].get<double>(), n->prec);
        for (int k = 0; k < COEF_ROWS; ++k)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(o["coef"][k][j].get<double>(), n->row(k)[j]) << "node " << i << " row " << k;
    }
    EXPECT_EQ(i, r.doc["nodes"].size());

    double p[2];
    // Each walk along the curve begins with its own init call: initu_trajlist before ptu_trajlist,
    // inits_trajlist before pts_trajlist.
    initu_trajlist(traj);
    ASSERT_EQ(r.doc["samples"].size(), 38u);
    for (int s = 0; s <= 37; ++s) {
        // The step is divided first and multiplied afterwards. Writing s * ulen / 37 could round
        // differently in the last bit, and the comparison is exact.
        ptu_trajlist(p, s * (traj->ulen / 37), traj);
        EXPECT_EQ(r.doc["samples"][s][0].get<double>(), p[0]);
        EXPECT_EQ(r.doc["samples"][s][1].get<double>(), p[1]);
    }
    inits_trajlist(traj);
    ASSERT_EQ(r.doc["arc_samples"].size(), 24u);
    for (int s = 0; s <= 23; ++s) {
        pts_trajlist(p, s * (slen / 23), traj);
        EXPECT_EQ(r.doc["arc_samples"][s][0].get<double>(), p[0]);
        EXPECT_EQ(r.doc["arc_samples"][s][1].get<double>(), p[1]);
    }

    // The same text given as a file argument must yield the same bytes of output.
    const run_result from_file = run_calc(input.dump(), {}, true);
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, r.out);
}

// The document is written as the JSON library writes it: reading it back and
// dumping it again gives the same text, in every part of the document.
TEST(OrvanelCalc, OutputIsTheJsonLibrarysText)
{
    // Between them the documents cover samples, arc samples, curvature with numbers and with
    // nulls, a coordinate with a long decimal expansion (2e7 / 3) and a single point.
    const json documents[] = {
        {{"points", kSeven},
         {"types", {"poly", 5, "line", "circle", "circle", "poly", "poly"}},
         {"prec", {1.0, 2.0, 0.0, 0.0, 3.0, 1.5, 2.5}},
         {"settings", {{"continuity", "C3_smooth"}, {"end", "tangent"}}},
         {"samples", 37},
         {"arc_samples", 23},
         {"curvature", 19}},
        // null curvature where the speed is zero
        {{"points", {{0.0, 0.0}, {40.0, 30.0}, {90.0, 10.0}}},
         {"start_tangent", {0.0, 0.0}},
         {"settings", {{"start", "tangent"}}},
         {"curvature", 4}},
        {{"points", kSeven}, {"settings", {{"continuity", "C2_smooth"}}}, {"samples", 5}},
        {{"points", {{0.0, 0.0}, {1e-3, 2e7 / 3}}}},
        {{"points", {{5.0, 7.0}}}, {"samples", 2}, {"arc_samples", 1}, {"curvature", 2}},
    };
    for (const json& input : documents) {
        const run_result r = calc_ok(input);
        // ordered_json keeps the keys in the order they were read. The plain json type sorts them,
        // and the text would then differ even where the output is right.
        EXPECT_EQ(r.out, nlohmann::ordered_json::parse(r.out).dump() + "\n") << input.dump();
    }
}

// A long trajectory's nodes are written in slices: every node in its place,
// each once, in the library's text.
TEST(OrvanelCalc, LongTrajectoryKeepsItsNodesInOrder)
{
    json points = json::array();
    // 24581 points: three times 8192 and five more, so the count is no multiple of 8192. The
    // growing x makes each point unlike the others, so a node that is swapped, repeated or left
    // out is noticed.
    for (int i = 0; i < 3 * 8192 + 5; ++i)
        points.push_back({7.0 * i, 40.0 * std::sin(0.1 * i)});
    const run_result r = calc_ok({{"points", points}, {"samples", 3}});
    EXPECT_EQ(r.out, nlohmann::ordered_json::parse(r.out).dump() + "\n");
    const json& nodes = r.doc["nodes"];
    // The sizes are compared first, because the loop indexes nodes by the number of points.
    ASSERT_EQ(nodes.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ASSERT_EQ(nodes[i]["coef"][8], points[i]) << "node " << i;
    EXPECT_EQ(r.doc["samples"].size(), 4u);
}

// With one point there is no segment, so both lengths are 0 and the samples asked for repeat the
// point: 3 intervals give 4 copies. arc_samples was not asked for and stays an empty array.
TEST(OrvanelCalc, SinglePointAndDefaults)
{
    const run_result r = calc_ok({{"points", {{5.0, 7.0}}}, {"samples", 3}});
    EXPECT_EQ(r.doc["ulen"].get<double>(), 0.0);
    EXPECT_EQ(r.doc["slen"].get<double>(), 0.0);
    ASSERT_EQ(r.doc["samples"].size(), 4u);
    for (const auto& s : r.doc["samples"])
        EXPECT_EQ(s, json({5.0, 7.0}));
    EXPECT_EQ(r.doc["arc_samples"], json::array());
    EXPECT_EQ(r.doc["nodes"][0]["coef"][8], json({5.0, 7.0}));
    // A single point has no curvature: null at every requested position.
    const run_result curv = calc_ok({{"points", {{5.0, 7.0}}}, {"curvature", 2}});
    EXPECT_EQ(curv.doc["curvature"], json({{0.0, nullptr, nullptr}, {0.0, nullptr, nullptr}, {0.0, nullptr, nullptr}}));
    EXPECT_EQ(curv.doc["joints"], json::array());

    // the program's own keys are accepted and change nothing
    const json two = {{"points", {{0.0, 0.0}, {10.0, 5.0}}}, {"samples", 4}};
    // The same input with an "editor" object of arbitrary content added. Comparing the whole
    // documents shows that the object has no influence on the result.
    json with_editor = two;
    with_editor["editor"] = {{"n_radio", 1009}, {"anything", {1, 2}}};
    EXPECT_EQ(calc_ok(with_editor).doc, calc_ok(two).doc);

    const run_result help = run_calc("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: orvanel-calc"), std::string::npos);
}

// --- Bad input -------------------------------------------------------------

TEST(OrvanelCalc, BadInputIsRefusedWithStatus2)
{
    // An input and a phrase its message must contain. The rest of the line is left open, so
    // wording around the phrase can change without touching the table.
    struct bad_case {
        std::string input;
        std::string message;  // part of the line on standard error
    };
    // A fragment without braces: a case adds its own key behind it and closes the object, which
    // leaves that key as the only thing wrong with the document.
    const std::string two = R"("points": [[0, 0], [10, 0]])";
    // The cases go from broken text and wrong keys or names, through wrong counts and ranges, to
    // geometry that cannot be computed, repeated keys and the motion's limits. Range limits are
    // tried just outside: degree 8 for 1..7, bi_option 3 for 0..2, curvature 0 and 1000001 for
    // 1..1000000. The value 2.0 is refused too, since an option must be written as an integer.
    const bad_case cases[] = {
        {"{\"points\": [[0, 0], [1, 1]]", "malformed JSON"},
        {"", "malformed JSON"},
        {"[[0, 0]]", "must be a JSON object"},
        {"{}", "no points"},
        {R"({"points": []})", "no points"},
        {"{" + two + R"(, "colour": 3})", "unknown key \"colour\""},
        {"{" + two + R"(, "editor": [1]})", "\"editor\" must be an object"},
        {"{" + two + R"(, "settings": {"speed": 1}})", "unknown key \"settings.speed\""},
        {"{" + two + R"(, "types": ["poly", "spline"]})", "unknown name \"spline\""},
        {"{" + two + R"(, "settings": {"start": "free"}})", "unknown name \"free\""},
        {"{" + two + R"(, "settings": {"continuity": "C4"}})", "unknown name \"C4\""},
        {"{" + two + R"(, "types": ["poly"]})", "\"types\" has 1 entries, expected 2"},
        {"{" + two + R"(, "prec": [1, 2, 3]})", "\"prec\" has 3 entries, expected 2"},
        {R"({"points": [[0, 0], [1, 2, 3]]})", "points[1] must be an array of 2 numbers"},
        {"{" + two + R"(, "start_tangent": [1]})", "start_tangent must be an array of 2 numbers"},
        {"{" + two + R"(, "types": ["poly", 8]})", "types[1] (a degree) must be an integer 1..7"},
        {"{" + two + R"(, "settings": {"bi_option": 3}})", "settings.bi_option must be an integer 0..2"},
        {"{" + two + R"(, "settings": {"tri_option": -1}})", "settings.tri_option must be an integer 0..3"},
        {"{" + two + R"(, "settings": {"n_option": 2.0}})", "settings.n_option must be an integer 0..10"},
        {"{" + two + R"(, "samples": 0})", "samples must be an integer"},
        {"{" + two + R"(, "arc_samples": "ten"})", "arc_samples must be an integer"},
        {"{" + two + R"(, "curvature": 0})", "curvature must be an integer 1..1000000"},
        {"{" + two + R"(, "curvature": 1000001})", "curvature must be an integer 1..1000000"},
        {R"({"points": [[0, 0], [1e999, 0]]})", "not a finite double"},
        {"{" + two + R"(, "settings": {"cmuc": -1e400}})", "not a finite double"},
        {"{" + two + R"(, "prec": [1, -2]})", "prec[1] is negative"},
        {R"({"points": [[0, 0], [5, 5], [5, 5]]})", "points 1 and 2 coincide"},
        {R"({"points": [[0, 0], [5, 5], [9, 0]], "types": ["circle", "poly", "poly"]})",
         "must be followed by a node marked \"circle\""},
        {R"({"points": [[0, 0], [5, 5]], "types": ["poly", "circle"]})",
         "must be followed by a node marked \"circle\""},
        {R"({"points": [[0, 0], [5, 5], [9, 0]], "types": ["poly", "circle", "circle"]})", "has no third point"},
        {R"({"points": [[0, 0], [5, 5], [10, 10], [20, 0]], "types": ["circle", "circle", "poly", "poly"]})",
         "points 0, 1, 2 are marked as an arc but are collinear"},
        {R"({"points": [[0, 0], [5, 5], [0, 0]], "types": ["circle", "circle", "poly"]})", "collinear"},
        {R"({"points": [[0, 0], [2e7, 0]]})", "points[1] has a coordinate beyond +-1e7"},
        {R"({"points": [[0, 0], [1, 0], [2, 1e-300]], "types": ["circle", "circle", "poly"]})",
         "points 0, 1, 2 are marked as an arc but are nearly collinear: the arc's angles cannot be computed"},
        {R"({"points": [[0, 0], [1e-7, 0], [2, 1]], "types": ["circle", "circle", "poly"]})",
         "points 0 and 1 are marked as an arc but nearly coincide (closer than 1e-6)"},
        {R"({"points": [[0, 0], [5, 0], [2, 1], [2, 1.0000001]], "types": ["poly", "circle", "circle", "poly"]})",
         "points 2 and 3 are marked as an arc but nearly coincide (closer than 1e-6)"},
        // a chord that squares to zero
        {R"({"points": [[0, 0], [1e-310, 0]]})", "the computation gave a non-finite value"},
        {R"({"points": [[0, 0], [1e-300, 0], [1, 1], [2, 0]], "settings": {"continuity": "C3"}})",
         "computation failed (singular system): points 0 and 1 nearly coincide"},
        // a repeated key is ambiguous, whichever value comes last
        {R"({"points": [[0, 0], [5, 5]], "points": [[1, 1], [2, 2]]})", "duplicate key \"points\""},
        {"{" + two + R"(, "settings": {"start": "none", "end": "none", "start": "tangent"}})",
         "duplicate key \"settings.start\""},
        {"{" + two + R"(, "settings": {"cliss": 0.5, "cliss": 0.5}})", "duplicate key \"settings.cliss\""},
        {"{" + two + R"(, "editor": {"a": [{"b": {"c": 1, "c": 2}}]}})", "duplicate key \"editor.a.b.c\""},
        {"{" + two + R"(, "settings": {"points": 1}})", "unknown key \"settings.points\""},
        // the motion's limits, named
        {"{" + two + R"(, "motion": [1]})", "\"motion\" must be an object"},
        {"{" + two + R"(, "motion": {"vmax": [1, 1], "amax": [1, 1]}})", "motion.feed is missing"},
        {"{" + two + R"(, "motion": {"feed": 1, "amax": [1, 1]}})", "motion.vmax is missing"},
        {"{" + two + R"(, "motion": {"feed": 0, "vmax": [1, 1], "amax": [1, 1]}})",
         "motion.feed must be a finite positive number"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, -1], "amax": [1, 1]}})",
         "motion.vmax[1] must be a finite positive number"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": 5}})", "motion.amax must be an array of 2"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "jmax": [0, 1]}})",
         "motion.jmax[0] must be a finite positive number"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "scale": -2}})",
         "motion.scale must be a finite positive number"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "period": 0}})",
         "motion.period must be a finite positive number"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "samples": 1}})",
         "motion.samples must be true or false"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "speed": 1}})",
         "unknown key \"motion.speed\""},
        {R"({"points": [[3, 4]], "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1]}})",
         "motion: no trajectory to follow"},
        {"{" + two + R"(, "motion": {"feed": 1, "vmax": [1, 1], "amax": [1, 1], "period": 1e-12}})",
         "motion: more than 20000000 samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const run_result r = run_calc(c.input);
        EXPECT_EQ(r.status, 2);
        // A refused input must leave standard output empty, so that a program reading it cannot
        // take part of a document for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
    }
    // At most one input file is accepted; the valid-looking standard input does not save the call.
    const run_result two_args = run_calc("{}", {"a", "b"});
    EXPECT_EQ(two_args.status, 2);
    const run_result missing = run_calc("", {"/nonexistent/orvanel-input.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

// A malformed document is reported with the line and column of the
// character where reading stopped and what is wrong there, in the tool's own
// words rather than the JSON library's.
// The motion object is the plan of the computed trajectory, to the last
// bit: the same computation and plan in this process give the same numbers.
TEST(OrvanelCalc, MotionIsThePlanOfTheComputedTrajectory)
{
    // Nodes 2 and 3 are lines, along (40, 50) and then (0, 50), so the direction jumps at node 3,
    // at (150, 40). That is the one stop expected below.
    const json pts = {{0, 0}, {60, 20}, {110, -10}, {150, 40}, {150, 90}};
    // Two passes, without and with a limit on the jerk. A null jmax must act as no limit at all,
    // which the plan made here expresses by jerk_limited = false.
    for (const json& jmax : {json(nullptr), json({4000.0, 3000.0})}) {
        SCOPED_TRACE(jmax.dump());
        const json motion = {{"feed", 120.0}, {"vmax", {90.0, 70.0}}, {"amax", {600.0, 450.0}},
                             {"jmax", jmax},  {"scale", 0.5},         {"period", 0.01}};
        const run_result r = calc_ok(
            {{"points", pts}, {"types", {"poly", "poly", "line", "line", "poly"}}, {"motion", motion}});
        const json& m = r.doc["motion"];

        trajlist_ptr t = make_trajlist(2);
        const char* types[] = {"poly", "poly", "line", "line", "poly"};
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const double p[2] = {pts[i][0].get<double>(), pts[i][1].get<double>()};
            append_segtraj(p, t.get())->type = std::string(types[i]) == "line" ? SEG_LINE : SEG_POLY;
        }
        // The input names no settings, so the default calc_settings are the matching ones.
        ASSERT_EQ(recalc_trajlist(t.get(), calc_settings{}).status, CALC_OK);
        // The arc lengths must be there before the motion is planned along them, so this comes
        // between the computation and the plan.
        gens_trajlist(t.get());
        // These limits repeat the numbers of the motion object above and have to be changed with
        // it.
        motion_limits lim;
        lim.feed = 120.0;
        lim.vmax[0] = 90.0;
        lim.vmax[1] = 70.0;
        lim.amax[0] = 600.0;
        lim.amax[1] = 450.0;
        lim.jerk_limited = !jmax.is_null();
        lim.jmax[0] = 4000.0;
        lim.jmax[1] = 3000.0;
        lim.scale = 0.5;
        lim.period = 0.01;
        motion_result want;
        ASSERT_EQ(plan_motion(t.get(), lim, true, want).status, MOTION_OK);

        EXPECT_EQ(m["time"].get<double>(), want.time);
        ASSERT_EQ(m["stops"].size(), want.stops.size());
        // The corner between the two lines; the runs take the lines' direction
        // and zero curvature, so they join them without a stop.
        EXPECT_EQ(want.stops.size(), 1u);
        for (std::size_t i = 0; i < want.stops.size(); ++i)
            EXPECT_EQ(m["stops"][i].get<double>(), want.stops[i]);
        ASSERT_EQ(m["stations"].size(), want.stations.size());
        for (std::size_t i = 0; i < want.stations.size(); ++i) {
            const motion_station& w = want.stations[i];
            // The order of the four numbers in a printed station: arc length, time, speed and
            // acceleration.
            const double v[4] = {w.s, w.t, w.speed, w.accel};
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(m["stations"][i][k].get<double>(), v[k]) << i << " " << k;
        }
        ASSERT_EQ(m["samples"].size(), want.samples.size());
        for (std::size_t i = 0; i < want.samples.size(); ++i) {
            const motion_sample& w = want.samples[i];
            // The order of the nine numbers in a printed sample: the time, then x and y of
            // position, velocity, acceleration and jerk.
            const double v[9] = {w.t, w.pos[0], w.pos[1], w.vel[0], w.vel[1], w.acc[0], w.acc[1], w.jerk[0], w.jerk[1]};
            for (int k = 0; k < 9; ++k)
                ASSERT_EQ(m["samples"][i][k].get<double>(), v[k]) << i << " " << k;
        }
    }
    // Without samples the key is absent; the rest of the document is as before.
    const run_result bare = calc_ok({{"points", pts}});
    const run_result quiet = calc_ok(
        {{"points", pts},
         {"motion", {{"feed", 100.0}, {"vmax", {80.0, 80.0}}, {"amax", {500.0, 500.0}}, {"samples", false}}}});
    EXPECT_FALSE(quiet.doc["motion"].contains("samples"));
    EXPECT_GT(quiet.doc["motion"]["time"].get<double>(), 0.0);
    // With the motion taken out, the two documents must be equal, so planning a motion leaves the
    // computed trajectory untouched.
    json rest = quiet.doc;
    rest.erase("motion");
    EXPECT_EQ(rest, bare.doc);
}

TEST(OrvanelCalc, MalformedJsonSaysWhereAndWhat)
{
    // Unlike the table of refused inputs above, the message here is the complete text after the
    // program's name, line and column included.
    struct case_t {
        std::string input;
        std::string message;  // the whole line on standard error
    };
    // Lines and columns count from 1. A text that ends too early is reported at its last
    // character: the third case has 27 characters and names column 27. An unknown word followed by
    // more text is reported at the character after it: "tru" fills columns 25 to 27 and column 28
    // is named. The inputs with a NUL byte pass their length, since a string built from the
    // literal alone would end there: 28 characters, the NUL and "junk" make 33.
    const case_t cases[] = {
        {"", "malformed JSON: the document is empty"},
        {" \n\t", "malformed JSON: the document is empty"},
        {R"({"points": [[0, 0], [1, 1]])", "malformed JSON at line 1, column 27: the document ends too early"},
        {"{\n  \"points\": [[0, 0],\n  [1, 1]]],\n}", "malformed JSON at line 3, column 10: unexpected \"]\""},
        {"{\n \"points\": [[0, 0], [1e999, 0]]}",
         "malformed JSON at line 2, column 26: the number 1e999 is not a finite double"},
        {R"({"points": [[0, 0], [1, 0]]} x)",
         "malformed JSON at line 1, column 30: unknown word \"x\" (expected true, false or null)"},
        {R"({"points": [[0, 0], [1, tru]]})",
         "malformed JSON at line 1, column 28: unknown word \"tru\" (expected true, false or null)"},
        {"{\"points\": [[0, 0], [1, \"ab\n\"]]}",
         "malformed JSON at line 1, column 28: a line break or control character in a string must be written as an "
         "escape (\\n, \\t, \\u...)"},
        {R"({"a": "x\qy"})", "malformed JSON at line 1, column 10: invalid escape \\q in a string"},
        {R"({"points" "b"})", "malformed JSON at line 1, column 13: unexpected \"\\\"b\\\"\""},
        {R"({"points": [[0, 0], [1., 0]]})", "malformed JSON at line 1, column 24: invalid number \"1.\""},
        {R"({"points": [[0, 0], [1, 2],]})", "malformed JSON at line 1, column 28: unexpected \"]\""},
        {"{'points': 1}", "malformed JSON at line 1, column 2: unexpected \"'\""},
        // the JSON reader stops at a NUL byte: what follows is no document
        {std::string("{\"points\": [[0, 0], [1, 1]]}\0junk", 33),
         "malformed JSON at line 1, column 29: text after the document (a NUL byte)"},
        {std::string("{\"points\":\n [[0, 0], [1, 1]]}\0", 30),
         "malformed JSON at line 2, column 19: text after the document (a NUL byte)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const run_result r = run_calc(c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "orvanel-calc: " + c.message + "\n");
        // The JSON library marks its own messages with this prefix, so its wording must not leak
        // through.
        EXPECT_EQ(r.err.find("json.exception"), std::string::npos);
    }
}

// --version and --help answer on standard output; any other option and any
// file that cannot be read are refused with the reason.
TEST(OrvanelCalc, OptionsAndInputFiles)
{
    const run_result version = run_calc("", {"--version"});
    EXPECT_EQ(version.status, 0);
    // ORVANEL_VERSION is a string literal, joined to its neighbours at compile time.
    EXPECT_EQ(version.out, "orvanel-calc " ORVANEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
    const run_result help = run_calc("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos);

    // The option is refused by name before any answer is printed, although standard input holds a
    // document.
    const run_result option = run_calc("{}", {"--verbose"});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err, "orvanel-calc: unknown option --verbose (see --help)\n");

    // The content is a valid document, so only the file's mode can be the reason for refusing it.
    const std::string unreadable = make_temp_file(R"({"points": [[0, 0]]})");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    struct case_t {
        std::string path;
        std::string reason;
    };
    // The reasons that hold for any user; the others are added below where they apply.
    std::vector<case_t> cases = {
        {"/nonexistent/orvanel-input.json", "no such file"},
        {std::filesystem::temp_directory_path().string(), "it is a directory"},
    };
    // root reads the file whatever its mode
    if (!std::ifstream(unreadable).is_open())
        cases.push_back({unreadable, "permission denied"});
#ifndef _WIN32
    // what is not a regular file is refused at once, without waiting for a writer
    const std::string fifo = make_temp_file("");
    // make_temp_file is used here only for its unique name. mkfifo fails on a path that exists, so
    // the regular file has to go first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "not a regular file (a FIFO, a device or a socket)"});
    cases.push_back({"/dev/null", "not a regular file (a FIFO, a device or a socket)"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Standard input is empty here, so the path alone decides the outcome. The message must
        // repeat the path as given and name the reason.
        const run_result r = run_calc("", {c.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "orvanel-calc: cannot open " + c.path + ": " + c.reason + "\n");
    }
    // Removing works in spite of the file's mode on POSIX, where deleting depends on the
    // directory's permissions.
    std::remove(unreadable.c_str());
#ifndef _WIN32
    std::remove(fifo.c_str());
#endif

    // a document larger than can be read: refused by its size (a sparse
    // file, nothing is written)
    const std::string huge = make_temp_file("");
    // 512 MiB is 536870912 bytes, so the file is 536870913 bytes long, the smallest size beyond
    // the bound.
    std::filesystem::resize_file(huge, (std::uintmax_t(512) << 20) + 1);  // the documented bound, plus one
    const run_result big = run_calc("", {huge});
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "orvanel-calc: cannot read " + huge + ": the document is too large (more than 512 MiB)\n");
    std::remove(huge.c_str());
}

// A computation that fails is bad input too: status 2 and one line naming
// the failure, never status 1.
TEST(OrvanelCalc, FailedComputationIsRefusedWithStatus2)
{
    // Makes a zigzag of n points: x grows by gap, and y alternates between 0 and gap. With gap 1
    // the points are (0, 0), (1, 1), (2, 0) and so on, so neighbours never coincide and no three
    // in a row are collinear.
    auto points_apart = [](double gap, int n) {
        json pts = json::array();
        for (int i = 0; i < n; ++i)
            pts.push_back({i * gap, (i % 2) * gap});
        return pts;
    };
    // Points 1e-100 apart are distinct, and their squared distances, about 1e-200, still fit in a
    // double. Fourth powers, about 1e-400, do not and become 0.
    const json tiny = points_apart(1e-100, 6);
    // Only points 1 and 2 are close together, so the message has to name the pair at fault rather
    // than the first pair of the run.
    json one_short = json::array({{0, 0}, {10, 0}, {10, 1e-100}, {30, 0}, {40, 10}, {50, 0}});
    const struct {
        json input;
        std::string message;
    } cases[] = {
        {{{"points", tiny}, {"settings", {{"continuity", "C3"}}}},
         "computation failed (singular system): points 0 and 1 nearly coincide"},
        {{{"points", tiny}, {"settings", {{"continuity", "C3_smooth"}}}},
         "computation failed (singular system): points 0 and 1 nearly coincide"},
        {{{"points", one_short}, {"settings", {{"continuity", "C3"}, {"n_option", 2}}}},
         "computation failed (singular system): points 1 and 2 nearly coincide"},
        // A two-segment system that is singular: the scheme keeps stale
        // coefficients, which must not be printed as a result.
        {{{"points", points_apart(1e-100, 3)},
          {"start_tangent", {1, 0}},
          {"end_tangent", {1, 0}},
          {"settings", {{"continuity", "C3"}, {"start", "tangent"}, {"end", "tangent"}}}},
         "computation failed (singular system): points 0 and 1 nearly coincide"},
        // One run of 299999 segments: beyond the solver's work storage.
        {{{"points", points_apart(1.0, 300000)}, {"settings", {{"continuity", "C3"}}}},
         "too large to compute: the run of 299999 segments from point 0"},
    };
    for (const auto& c : cases) {
        // The document is sent through standard input, as in calc_ok, but a refusal is the
        // expected outcome here.
        const std::string text = c.input.dump();
        // The trace is cut to 200 characters, because the last document holds 300000 points.
        SCOPED_TRACE(text.substr(0, 200));
        const run_result r = run_calc(text);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Searching backwards from position 0 finds the text only at the very start, so the line
        // must begin with the message but may say more after it.
        EXPECT_EQ(r.err.rfind("orvanel-calc: " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
    }
}

}  // namespace
