/*
 * Compares json_writer, which appends JSON to a string call by call, with the text nlohmann's
 * ordered_json dumps for the same values. The first test feeds both sides in the same order,
 * numbers first and nested containers last, and compares the two texts once at the end. The second
 * covers the numbers JSON cannot express.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "document/write_result.h"

namespace {

using ojson = nlohmann::ordered_json;

// Doubles at the edges of the library's number form (fixed or exponent,
// ".0" on whole numbers, signed zero, subnormals, extremes) and doubles for
// which its shortest-digits search gives another text than std::to_chars.
const std::vector<double> kDoubles = {0.0,
                                      -0.0,
                                      1.0,
                                      -2.5,
                                      0.1,
                                      100.0,
                                      1e-4,
                                      1.2345e-4,
                                      9.999e-5,
                                      1e-5,
                                      123456789012345.0,
                                      1e15,
                                      1e16,
                                      1e100,
                                      -1e-300,
                                      5e-324,
                                      2.2250738585072014e-308,
                                      std::numeric_limits<double>::max(),
                                      7.8241049173533614,
                                      -7.7994327757850606,
                                      3.1322315702267408e+16,
                                      -2.6695055780119392e-208,
                                      -3.1572367225278897e-156};

TEST(JsonWriter, WritesTheJsonLibrarysText)
{
    std::vector<double> values = kDoubles;
    // A fixed seed gives the same values on every run, so a mismatch can be reproduced.
    std::mt19937_64 bits(11);
    while (values.size() < 20000) {
        // Random bit patterns spread over all exponents, unlike a uniform range. Infinities and
        // NaN are skipped here because they would turn finite() false.
        const double v = std::bit_cast<double>(bits());
        if (std::isfinite(v))
            values.push_back(v);
    }
    std::string text;
    json_writer w(text);
    ojson expected = ojson::array();
    w.begin_array();
    for (double v : values) {
        w.number(v);
        expected.push_back(v);
    }
    // Integers must come out without the ".0" that whole doubles get; the limits check the sign
    // and the full 64-bit width.
    for (long long i : {0LL, -1LL, 42LL, static_cast<long long>(INT_MIN), LLONG_MAX}) {
        w.integer(i);
        expected.push_back(i);
    }
    w.null();
    expected.push_back(nullptr);
    // nested and empty containers
    w.begin_object();
    // The caller gives no separators: the writer has to place commas and colons itself, also after
    // an empty container.
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("none");
    w.begin_object();
    w.end_object();
    w.key("rows");
    w.begin_array();
    w.begin_array();
    w.number(1.5);
    w.null();
    w.end_array();
    w.begin_array();
    w.end_array();
    w.end_array();
    w.key("n");
    w.integer(3);
    w.end_object();
    w.end_array();
    // In the library's initializer lists, pairs that all start with a string become an object,
    // while {1.5, nullptr} becomes an array. The ordered type keeps the keys as inserted, which
    // matches the order of the calls above.
    expected.push_back(
        {{"empty", ojson::array()}, {"none", ojson::object()}, {"rows", {{1.5, nullptr}, ojson::array()}}, {"n", 3}});
    // A null written on purpose does not count as a non-finite number.
    EXPECT_TRUE(w.finite());
    ASSERT_EQ(text, expected.dump());
}

TEST(JsonWriter, NonFiniteNumbersAreNullAndRemembered)
{
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // A new writer for each value, since the flag outlasts the number that set it.
        std::string text;
        json_writer w(text);
        w.begin_array();
        w.number(1.0);
        w.number(bad);
        // A good number after the bad one: the array goes on normally and finite() must still
        // report false.
        w.number(2.0);
        w.end_array();
        EXPECT_EQ(text, "[1.0,null,2.0]");
        EXPECT_FALSE(w.finite()) << bad;
    }
}

}  // namespace
