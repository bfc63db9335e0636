// Reading and writing numbers for other programs does not depend on the
// locale: a program may set a French one (decimal comma) for its windows.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/dxf_export.h"
#include "exchange/dxf_import.h"
#include "exchange/gcode_export.h"
#include "traj_fixture.h"

namespace {

// The grouping string is one character of value 3, which repeats for all groups: a stream using
// this facet prints 1234.5 as "1 234,5".
struct decimal_comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return ' '; }
    std::string do_grouping() const override { return "\3"; }
};

// Everything the exchange reads and writes.
struct exchanged {
    std::string dxf, gcode;
    std::vector<std::array<double, 2>> csv_points, dxf_points;
};

exchanged round_trip()
{
    // The index relies on the order of the list in traj_cases(), so a case inserted before it
    // changes what is exported here.
    const traj_case c = traj_cases()[5];  // lines, arcs and polynomials
    trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
    exchanged e;
    EXPECT_TRUE(export_dxf(traj.get(), e.dxf).ok);
    EXPECT_TRUE(export_gcode(traj.get(), gcode_options{}, e.gcode).ok);
    // With semicolons between fields, "2,25" is one number, 2.25, whichever locale is set.
    const point_import csv = import_csv("x;y\n1.5;2,25\n1e3;-4\n");
    EXPECT_EQ(csv.status, IMPORT_OK) << csv.message;
    e.csv_points = csv.points;
    const point_import dxf = import_dxf(e.dxf);
    EXPECT_EQ(dxf.status, dxf_import_available() ? IMPORT_OK : IMPORT_NO_DXF) << dxf.message;
    e.dxf_points = dxf.points;
    return e;
}

TEST(Locale, ADecimalCommaLocaleChangesNothing)
{
    const exchanged classic = round_trip();
    EXPECT_EQ(classic.dxf.find(','), std::string::npos);
    EXPECT_EQ(classic.gcode.find(','), std::string::npos);
    EXPECT_EQ(classic.csv_points, (std::vector<std::array<double, 2>>{{1.5, 2.25}, {1000, -4}}));

    // The locale owns the new facet and deletes it with its last reference. This locale has no
    // name, so the C locale is set separately below.
    const std::locale saved_cpp = std::locale::global(std::locale(std::locale::classic(), new decimal_comma));
    // A null argument only queries. The name is copied because a later setlocale call may
    // overwrite the returned buffer.
    const std::string saved_c = std::setlocale(LC_ALL, nullptr);
    // Where this locale is not installed the call returns null and changes nothing, and the test
    // still covers the C++ one.
    const bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    const exchanged commas = round_trip();
    // Both locales are put back before the comparisons, so later tests run under the original
    // ones.
    std::setlocale(LC_ALL, saved_c.c_str());
    std::locale::global(saved_cpp);
    SCOPED_TRACE(french ? "with the French C locale" : "without a French C locale");
    EXPECT_EQ(commas.dxf, classic.dxf);
    EXPECT_EQ(commas.gcode, classic.gcode);
    EXPECT_EQ(commas.csv_points, classic.csv_points);
    EXPECT_EQ(commas.dxf_points, classic.dxf_points);
}

}  // namespace
