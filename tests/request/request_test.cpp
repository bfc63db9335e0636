// The request record checked and computed as every front end does it, without
// the JSON documents: the refusals name the field, the computation's failures
// are calc_failure, and a single point is no computation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "request/calc_request.h"

namespace {

// Exercises the request pipeline from a small valid request. Cases alter that request and compare
// the text of the exception that check_request throws, while the later tests pass a request on to
// run_request and read its result through the sampling, curvature and joint functions. The
// result's computed flag tells a real curve from the single-point case, and a failed computation
// arrives as its own exception type rather than through the flag.
calc_request three_points()
{
    calc_request r;
    r.points = {{0, 0}, {100, 50}, {200, 0}};
    r.types = {SEG_POLY, SEG_POLY, SEG_POLY};
    r.prec = {6, 6, 6};
    return r;
}

// Turns the exception into a string so that accepted and refused requests can both be compared
// with EXPECT_EQ: an empty string means accepted. Only request_error is caught, so an exception of
// an unrelated type escapes and fails the test.
std::string refusal(const calc_request& r, const std::string& prefix)
{
    try {
        check_request(r, prefix);
    } catch (const request_error& e) {
        return e.what();
    }
    return "";
}

TEST(Request, EachBrokenFieldIsRefusedByName)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::function<void(calc_request&)> change;
        const char* message;
    } cases[] = {
        {[](calc_request& r) { r.points.clear(), r.types.clear(), r.prec.clear(); }, "no points: \"points\" is empty"},
        {[&](calc_request& r) { r.points[1][0] = nan; }, "points[1][0] is not a finite number"},
        {[](calc_request& r) { r.points[2][1] = -2e7; }, "points[2] has a coordinate beyond +-1e7"},
        {[](calc_request& r) { r.types.pop_back(); }, "\"types\" has 2 entries, expected 3 (one per point)"},
        {[](calc_request& r) { r.types[1] = MAX_DEGREE + 1; }, "types[1] (a degree) must be an integer 1..7"},
        {[](calc_request& r) { r.prec[0] = -1.0; }, "prec[0] is negative; a precision radius is at least 0"},
        {[&](calc_request& r) { r.end_tangent[1] = nan; }, "end_tangent[1] is not a finite number"},
        {[](calc_request& r) { r.settings.n_option = MAX_N_OPTION + 1; }, "settings.n_option must be an integer 0..10"},
        {[](calc_request& r) { r.settings.bi_option = -1; }, "settings.bi_option must be an integer 0..2"},
        {[&](calc_request& r) { r.settings.cliss = nan; }, "settings.cliss is not a finite number"},
        {[](calc_request& r) { r.samples = MAX_SAMPLES + 1; }, "samples must be an integer 1..1000000"},
        {[](calc_request& r) { r.points[2] = r.points[1]; }, "points 1 and 2 coincide"},
        {[](calc_request& r) { r.types[2] = SEG_CIRCLE; },
         "types[2]: a \"circle\" node must be followed by a node marked \"circle\""},
        {[](calc_request& r) {
             // With the middle point at (100, 0) all three points lie on the x axis, so no circle
             // passes through them. Marking the first two nodes as circle satisfies the pairing
             // rule of the case above, leaving collinearity as the reason for refusal.
             r.points[1] = {100, 0}, r.types = {SEG_CIRCLE, SEG_CIRCLE, SEG_POLY};
         },
         "points 0, 1, 2 are marked as an arc but are collinear"},
    };
    // The unchanged request must pass first; otherwise a refusal below could not be put down to
    // its one change.
    EXPECT_EQ(refusal(three_points(), "settings."), "");
    for (const auto& c : cases) {
        // A fresh copy for each case keeps changes from piling up.
        calc_request r = three_points();
        c.change(r);
        EXPECT_EQ(refusal(r, "settings."), c.message);
    }
}

TEST(Request, SettingsAreNamedWithTheFrontEndsPrefix)
{
    calc_request r = three_points();
    r.settings.cont_type = 7;
    EXPECT_EQ(refusal(r, ""),
              "continuity must be one of \"C2\", \"C2_smooth\", \"C3\", \"C3_smooth\", \"C2_tol\", \"C3_tol\"");
    EXPECT_EQ(refusal(r, "settings."),
              "settings.continuity must be one of \"C2\", \"C2_smooth\", \"C3\", \"C3_smooth\", \"C2_tol\", "
              "\"C3_tol\"");
}

TEST(Request, SinglePointIsNoComputation)
{
    calc_request r;
    r.points = {{3, 4}};
    r.types = {SEG_POLY};
    r.prec = {6};
    check_request(r, "");
    request_result res = run_request(r);
    EXPECT_FALSE(res.computed);
    EXPECT_EQ(res.slen, 0.0);
    using points = std::vector<std::array<double, 2>>;
    const std::array<double, 2> p{3, 4};
    points pts;
    samples_result(res, 4, pts);
    // The count given is of intervals, so 4 yields 5 samples, each of them the point itself.
    EXPECT_EQ(pts, points(5, p));
    arc_samples_result(res, 2, pts);
    EXPECT_EQ(pts, points(3, p));
    std::vector<curv_sample> curv;
    curvature_result(res, 3, curv);
    ASSERT_EQ(curv.size(), 4u);
    for (const curv_sample& c : curv) {
        EXPECT_FALSE(c.c.defined);
        EXPECT_EQ(c.s, 0.0);
    }
    // Starts with one entry so that the empty result shows joints_result discards what the
    // caller's vector held.
    std::vector<curv_joint> joints(1);
    joints_result(res, joints);
    EXPECT_TRUE(joints.empty());
}

TEST(Request, ParameterSamplesRunFromTheFirstToTheLastPoint)
{
    request_result res = run_request(three_points());
    ASSERT_TRUE(res.computed);
    // Each chord is about 111.8 long, so the bound is about 223.6.
    EXPECT_GT(res.slen, 2 * std::hypot(100.0, 50.0));  // longer than the chords
    std::vector<std::array<double, 2>> pts;
    samples_result(res, 10, pts);
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_NEAR(pts.front()[0], 0.0, 1e-9);
    EXPECT_NEAR(pts.front()[1], 0.0, 1e-9);
    EXPECT_NEAR(pts.back()[0], 200.0, 1e-9);
    EXPECT_NEAR(pts.back()[1], 0.0, 1e-9);
}

TEST(Request, SingularComputationIsACalcFailureSayingWhichPoints)
{
    calc_request r;
    // 1e-300 differs from 0, so the points are distinct to the check, but its square underflows to
    // 0 in a double.
    r.points = {{0, 0}, {1e-300, 0}, {1, 1}, {2, 0}};
    r.types.assign(4, SEG_POLY);
    r.prec.assign(4, 6.0);
    r.settings.cont_type = CONT_C3;
    // Stands outside the try block: a refusal here would fail the test, which needs the request to
    // get as far as the computation.
    check_request(r, "");
    try {
        run_request(r);
        FAIL() << "computed";
    } catch (const calc_failure& e) {
        EXPECT_STREQ(e.what(), "computation failed (singular system): points 0 and 1 nearly coincide");
    }
}

}  // namespace
