// Text tables: the dialects a spreadsheet or a column file writes, the lines
// refused with their numbers, merging and the bounds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "model/trajlist.h"

namespace {

// Runs import_csv on two tables of literal texts and on a few inputs built in code. An accepted
// text is paired with the points and precisions it must yield, in order and after merging, while a
// refused one is paired with a status and fragments of the French message. The tables expect
// points, prec and types to have equal lengths on success and to be empty on refusal. The tests
// share only these constant tables, so they can run in any order.
struct dialect_case {
    const char* name;
    const char* text;
    std::vector<std::array<double, 3>> points;  // x, y, prec
};

// A missing or blank third field gives precision 0, as in "1;2;". Merging compares neighbours
// only: in the last row 0.0000001 joins the 0 before it, but the final 0,0 remains because 5,5
// comes between.
const dialect_case dialect_cases[] = {
    {"comma", "1,2\n3.5,-4\n", {{1, 2, 0}, {3.5, -4, 0}}},
    {"comma with header", "x,y\n1,2\n3,4\n", {{1, 2, 0}, {3, 4, 0}}},
    {"comma with precision and spaces", " 1 , 2 , 0.5\n3,4,0\n", {{1, 2, 0.5}, {3, 4, 0}}},
    {"semicolon decimal comma", "x;y;prec\n1,5;2,25;0,1\n-3;4,75;0\n", {{1.5, 2.25, 0.1}, {-3, 4.75, 0}}},
    {"semicolon decimal point", "1.5;2\n3;4.5\n", {{1.5, 2, 0}, {3, 4.5, 0}}},
    {"semicolon trailing separator", "1;2;\n3;4;\n", {{1, 2, 0}, {3, 4, 0}}},
    {"tab decimal comma", "X\tY\n1,5\t2\n3\t4,5\n", {{1.5, 2, 0}, {3, 4.5, 0}}},
    {"spaces", "  1   2\n3 4 0.25\n", {{1, 2, 0}, {3, 4, 0.25}}},
    {"spaces decimal comma", "1,5 2,5\n3,25  4\n", {{1.5, 2.5, 0}, {3.25, 4, 0}}},
    {"exponents and signs", "1e2,+2.5E-1\n-1e-3,4\n", {{100, 0.25, 0}, {-0.001, 4, 0}}},
    {"CRLF, BOM, comments, blank lines", "\xEF\xBB\xBF# relevé\r\nx;y\r\n\r\n1;2 # premier\r\n  \r\n3;4\r\n",
     {{1, 2, 0}, {3, 4, 0}}},
    {"no final newline", "1 2\n3 4", {{1, 2, 0}, {3, 4, 0}}},
    {"header with accents", "abscisse;ordonnée;précision\n1;2;3\n", {{1, 2, 3}}},
    {"coincident points merged", "0,0\n0.0000001,0\n5,5\n5,5\n0,0\n", {{0, 0, 0}, {5, 5, 0}, {0, 0, 0}}},
};

TEST(CsvImport, ReadsEveryDialect)
{
    for (const dialect_case& c : dialect_cases) {
        SCOPED_TRACE(c.name);
        const point_import r = import_csv(c.text);
        ASSERT_EQ(r.status, IMPORT_OK) << r.message;
        // The sizes are asserted before the loop indexes the vectors; a failure here ends the
        // whole test, so later dialects are not tried.
        ASSERT_EQ(r.points.size(), c.points.size());
        ASSERT_EQ(r.prec.size(), c.points.size());
        ASSERT_EQ(r.types.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // Exact equality holds the parser to the same double as the C++ literal, so "0,1" must
            // give precisely 0.1.
            EXPECT_EQ(r.points[i][0], c.points[i][0]) << i;
            EXPECT_EQ(r.points[i][1], c.points[i][1]) << i;
            EXPECT_EQ(r.prec[i], c.points[i][2]) << i;
            EXPECT_EQ(r.types[i], SEG_POLY);
        }
    }
}

TEST(CsvImport, MergingIsNamedInTheNotes)
{
    // Three rows at the origin leave one point, so the note counts the 2 points dropped, not the
    // single group.
    const point_import r = import_csv("0,0\n0,0\n0,0\n1,1\n");
    ASSERT_EQ(r.status, IMPORT_OK);
    EXPECT_EQ(r.points.size(), 2u);
    EXPECT_NE(r.message.find("2 points confondus"), std::string::npos) << r.message;
}

struct refusal_case {
    const char* name;
    const char* text;
    import_status status;
    // Each fragment must occur somewhere in the message; their order is not checked.
    std::vector<const char*> in_message;
};

const refusal_case refusal_cases[] = {
    {"word in a data line", "1,2\n3,abc\n5,6\n", IMPORT_BAD_LINES, {"la ligne 2 ", "« abc »"}},
    {"lines named as ranges", "1;2\n;\nx\ny\nz\n7;8\n9\n", IMPORT_BAD_LINES,
     {"5 lignes", "2 à 5, 7", "Ligne 2 :"}},
    {"two lines, apart", "1 2\n3\n5 6\n7 8 9 10\n", IMPORT_BAD_LINES, {"2 lignes", "2, 4", "4 champs"}},
    {"separator changes", "1;2\n3,5 4\n5;6\n", IMPORT_BAD_LINES, {"la ligne 2 "}},
    {"decimal comma with comma separator", "1,5,2,5\n", IMPORT_BAD_LINES, {"la ligne 1 "}},
    {"header not first", "1,2\nx,y\n", IMPORT_BAD_LINES, {"la ligne 2 "}},
    {"negative precision", "1;2;-1\n", IMPORT_BAD_LINES, {"négative"}},
    {"infinite", "1;inf\n", IMPORT_BAD_LINES, {"« inf »"}},
    {"not a number", "1;nan\n", IMPORT_BAD_LINES, {"« nan »"}},
    {"hexadecimal", "0x10;2\n", IMPORT_BAD_LINES, {"« 0x10 »"}},
    {"overflow", "1e400;2\n", IMPORT_BAD_LINES, {"hors des nombres"}},
    {"empty", "", IMPORT_EMPTY, {"aucun point"}},
    {"only comments and header", "# rien\nx;y\n\n", IMPORT_EMPTY, {"aucun point"}},
    {"beyond the drawable range", "0;0\n1;2\n20000000;0\n", IMPORT_OUT_OF_RANGE, {"la ligne 3", "1e7"}},
};

TEST(CsvImport, RefusesWithTheReasonAndTheLines)
{
    for (const refusal_case& c : refusal_cases) {
        SCOPED_TRACE(c.name);
        const point_import r = import_csv(c.text);
        EXPECT_EQ(r.status, c.status) << r.message;
        // A refusal is all or nothing: valid rows before the bad line, such as "1,2" in the first
        // case, are not returned either.
        EXPECT_TRUE(r.points.empty());
        EXPECT_TRUE(r.prec.empty());
        EXPECT_TRUE(r.types.empty());
        for (const char* part : c.in_message)
            EXPECT_NE(r.message.find(part), std::string::npos) << "« " << part << " » in: " << r.message;
    }
}

TEST(CsvImport, RefusesABinaryFile)
{
    // The explicit length 8 keeps the bytes from the NUL onwards; without it the string would end
    // there and leave "1;2", a valid table.
    const point_import r = import_csv(std::string("1;2\n\0\x01\x02\n", 8));
    EXPECT_EQ(r.status, IMPORT_BAD_FILE);
    EXPECT_NE(r.message.find("binaire"), std::string::npos) << r.message;
    EXPECT_TRUE(r.points.empty());
}

TEST(CsvImport, RefusesMorePointsThanADocumentHolds)
{
    std::string at_bound, beyond;
    // The running index makes each row differ from its neighbour, so none is merged and the count
    // lands exactly on the bound.
    for (int i = 0; i < IMPORT_MAX_POINTS; ++i)
        at_bound += std::to_string(i) + " 0\n";
    beyond = at_bound + "-1 -1\n";
    const point_import ok = import_csv(at_bound);
    ASSERT_EQ(ok.status, IMPORT_OK) << ok.message;
    EXPECT_EQ(ok.points.size(), static_cast<std::size_t>(IMPORT_MAX_POINTS));
    const point_import r = import_csv(beyond);
    EXPECT_EQ(r.status, IMPORT_TOO_MANY);
    EXPECT_NE(r.message.find(std::to_string(IMPORT_MAX_POINTS)), std::string::npos) << r.message;
    EXPECT_TRUE(r.points.empty());
}

TEST(CsvImport, AGarbageFileNamesItsLinesBriefly)
{
    // Every other line refused: the message stays short but counts them all.
    std::string text;
    // Alternating lines keep refused ones from being adjacent, so they cannot shrink into a range
    // and the list has to be cut with an ellipsis.
    for (int i = 0; i < 100000; ++i)
        text += i % 2 == 0 ? "1 2\n" : "garbage\n";
    const point_import r = import_csv(text);
    EXPECT_EQ(r.status, IMPORT_BAD_LINES);
    EXPECT_NE(r.message.find("50000 lignes"), std::string::npos);
    EXPECT_NE(r.message.find("…"), std::string::npos);
    // The size is in bytes, and accented letters and guillemets take more than one in UTF-8.
    EXPECT_LT(r.message.size(), 2000u);
}

}  // namespace
