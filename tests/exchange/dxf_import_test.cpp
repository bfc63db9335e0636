// DXF drawings written by dxflib itself, one per entity kind, read back as
// passage points; bad files refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "compute/compute.h"
#include "exchange/dxf_import.h"
#include "exchange/import_file.h"
#include "model/trajlist.h"
#include "temp_dir.h"

#ifdef ORVANEL_HAVE_DXFLIB
#include <dl_dxf.h>
#endif

namespace {

#ifdef ORVANEL_HAVE_DXFLIB

// Shared by all the entities these tests write, so that the cases differ by their geometry and not
// by their attributes.
const DL_Attributes layer0("0", 256, -1, "BYLAYER", 1.0);

// A drawing written by dxflib: header, then the entities that body writes.
std::string dxflib_drawing(const temp_dir& dir, DL_Codes::version version,
                           const std::function<void(DL_Dxf&, DL_WriterA&)>& body)
{
    // The name is fixed, so each call with the same temp_dir overwrites the previous drawing; the
    // text is returned as a string and doesn't depend on the file afterwards.
    const std::string path = dir.file("drawing.dxf");
    {
        // The inner scope ends the writer before the file is read back, so no output is still
        // waiting in a buffer.
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), version));
        dxf.writeHeader(*dw);
        // writeHeader leaves the header section open for further variables, so it has to be ended
        // here before the entities begin.
        dw->sectionEnd();
        dw->sectionEntities();
        body(dxf, *dw);
        dw->sectionEnd();
        dw->dxfEOF();
        dw->close();
    }
    // Binary mode keeps the bytes as written, line ends included; the tests below search and cut
    // this text by position.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fourth number of each vertex is its bulge, which shapes the stretch to the next vertex. The
// vertex count is written ahead of the vertices, so it must match v. The same calls serve both
// versions: dxflib writes a POLYLINE for R12 and an LWPOLYLINE for the later one.
void lwpolyline(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<DL_VertexData>& v, bool closed = false)
{
    dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(v.size()), 0, 0, closed ? 1 : 0), layer0);
    for (const DL_VertexData& d : v)
        dxf.writeVertex(dw, d);
    dxf.writePolylineEnd(dw);
}

// The expected points are in document axes, y down, and types must have as many entries as pts. An
// ASSERT failing here leaves only this helper, not the test that called it. The sizes are checked
// before the loop, which indexes all the lists together.
void expect_points(const point_import& r, const std::vector<std::array<double, 2>>& pts, const std::vector<int>& types)
{
    ASSERT_EQ(r.status, IMPORT_OK) << r.message;
    ASSERT_EQ(r.points.size(), pts.size()) << r.message;
    ASSERT_EQ(r.types.size(), pts.size());
    ASSERT_EQ(r.prec.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(r.points[i][0], pts[i][0], 1e-12) << i;
        EXPECT_NEAR(r.points[i][1], pts[i][1], 1e-12) << i;
        EXPECT_EQ(r.types[i], types[i]) << i;
        // A drawing carries no precision, so each imported point must come with exactly 0.
        EXPECT_EQ(r.prec[i], 0.0);
    }
}

constexpr int P = SEG_POLY;
constexpr int C = SEG_CIRCLE;

TEST(DxfImport, ReadsEveryEntityKindFlippingY)
{
    temp_dir dir;
    struct entity_case {
        const char* name;
        DL_Codes::version version;
        std::function<void(DL_Dxf&, DL_WriterA&)> body;
        // Given in document axes, so a drawing point (10, 5) is expected as (10, -5).
        std::vector<std::array<double, 2>> points;
        // One type per point, for the stretch that starts there. An empty list marks the case
        // where only the arc midpoints are compared.
        std::vector<int> types;
    };
    // A closed polyline is expected to repeat its first point at the end: three vertices give four
    // points. An arc gives its start, a point halfway along it and its end, with SEG_CIRCLE on the
    // first two.
    const entity_case cases[] = {
        {"LWPOLYLINE", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) {
             lwpolyline(dxf, dw, {{0, 0, 0, 0}, {10, 5, 0, 0}, {20.5, -3, 0, 0}});
         },
         {{0, 0}, {10, -5}, {20.5, 3}},
         {P, P, P}},
        {"closed LWPOLYLINE", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) { lwpolyline(dxf, dw, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}, true); },
         {{0, 0}, {10, 0}, {10, -10}, {0, 0}},
         {P, P, P, P}},
        {"POLYLINE of R12", DL_Codes::AC1009,
         [](DL_Dxf& dxf, DL_WriterA& dw) { lwpolyline(dxf, dw, {{1, 1, 0, 0}, {2, 3, 0, 0}, {4, 2, 0, 0}}); },
         {{1, -1}, {2, -3}, {4, -2}},
         {P, P, P}},
        {"POINT, in drawing order", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) {
             // Points and polyline vertices go into one list in file order, so the polyline's two
             // vertices must come between the two single points.
             dxf.writePoint(dw, DL_PointData(3, 4, 0), layer0);
             lwpolyline(dxf, dw, {{10, 10, 0, 0}, {20, 10, 0, 0}});
             dxf.writePoint(dw, DL_PointData(-7, 8.25, 0), layer0);
         },
         {{3, -4}, {10, -10}, {20, -10}, {-7, -8.25}},
         {P, P, P, P}},
        {"SPLINE with fit points", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) {
             // Degree 3, no knots, no control points and three fit points: the counts must agree
             // with what is written next.
             dxf.writeSpline(dw, DL_SplineData(3, 0, 0, 3, 8), layer0);
             dxf.writeFitPoint(dw, DL_FitPointData(0, 0, 0));
             dxf.writeFitPoint(dw, DL_FitPointData(5, 5, 0));
             dxf.writeFitPoint(dw, DL_FitPointData(10, 0, 0));
         },
         {{0, 0}, {5, -5}, {10, 0}},
         {P, P, P}},
        {"SPLINE with control points only", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) {
             // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. With no fit points,
             // the control points themselves are expected as passage points, even (4, 8), which
             // the curve doesn't pass through.
             dxf.writeSpline(dw, DL_SplineData(2, 6, 3, 0, 8), layer0);
             for (const double k : {0, 0, 0, 1, 1, 1})
                 dxf.writeKnot(dw, DL_KnotData(k));
             dxf.writeControlPoint(dw, DL_ControlPointData(0, 0, 0, 1));
             dxf.writeControlPoint(dw, DL_ControlPointData(4, 8, 0, 1));
             dxf.writeControlPoint(dw, DL_ControlPointData(8, 0, 0, 1));
         },
         {{0, 0}, {4, -8}, {8, 0}},
         {P, P, P}},
        // A bulge of 1 is a half circle, counter-clockwise in the drawing from
        // (0, 0) to (10, 0): through (5, -5) in the drawing, (5, 5) in the
        // document.
        {"bulge", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) { lwpolyline(dxf, dw, {{0, 0, 0, 1}, {10, 0, 0, 0}, {10, 10, 0, 0}}); },
         {{0, 0}, {5, 5}, {10, 0}, {10, -10}},
         {C, C, P, P}},
        // Two arcs in a row: the second starts at the end of the first. A
        // bulge of -tan(pi/8) is a quarter circle, clockwise in the drawing.
        {"bulges in a row", DL_Codes::AC1015,
         [](DL_Dxf& dxf, DL_WriterA& dw) {
             // A bulge is the tangent of a quarter of the arc's angle: 90 / 4 = 22.5 degrees, or
             // pi / 8. Clockwise from (0, 0) to (10, 10) the centre is (10, 0), so the midpoint is
             // (10 - 7.07, 7.07) in the drawing. The second arc, a half circle from (10, 10) to
             // (20, 10), has its midpoint at (15, 5).
             lwpolyline(dxf, dw, {{0, 0, 0, -std::tan(M_PI / 8)}, {10, 10, 0, 1}, {20, 10, 0, 0}});
         },
         {{10 - 10 / std::sqrt(2.0), -10 / std::sqrt(2.0)}, {15, -5}},
         {}},
    };
    for (const entity_case& c : cases) {
        SCOPED_TRACE(c.name);
        const point_import r = import_dxf(dxflib_drawing(dir, c.version, c.body));
        if (c.types.empty()) {
            // Only the arc midpoints are checked: points 1 and 3.
            ASSERT_EQ(r.status, IMPORT_OK) << r.message;
            // Two arcs sharing an end give 5 points, not 6: start, midpoint, shared end, midpoint,
            // end.
            ASSERT_EQ(r.points.size(), 5u);
            EXPECT_EQ(r.types, (std::vector<int>{C, C, C, C, P}));
            EXPECT_NEAR(r.points[1][0], c.points[0][0], 1e-12);
            EXPECT_NEAR(r.points[1][1], c.points[0][1], 1e-12);
            EXPECT_NEAR(r.points[3][0], c.points[1][0], 1e-12);
            EXPECT_NEAR(r.points[3][1], c.points[1][1], 1e-12);
            continue;
        }
        expect_points(r, c.points, c.types);
    }
}

TEST(DxfImport, ImportedArcsAreComputedAsTheDrawingsArcs)
{
    // The half circle of bulge 1 from (0, 0) to (10, 0): centre (5, 0),
    // radius 5, in the document as in the drawing.
    temp_dir dir;
    const point_import r = import_dxf(dxflib_drawing(dir, DL_Codes::AC1015, [](DL_Dxf& dxf, DL_WriterA& dw) {
        lwpolyline(dxf, dw, {{0, 0, 0, 1}, {10, 0, 0, 0}, {10, 10, 0, 0}});
    }));
    ASSERT_EQ(r.status, IMPORT_OK) << r.message;
    trajlist_ptr traj = make_trajlist(2);
    // Puts the import into a trajectory point by point, then computes it, to show that the three
    // points of an arc are enough to recover the circle.
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        segtraj* s = append_segtraj(r.points[i].data(), traj.get());
        s->type = r.types[i];
        s->prec = r.prec[i];
    }
    ASSERT_EQ(recalc_trajlist(traj.get(), calc_settings{}).status, CALC_OK);
    // row(4) holds the radius, then the angle. The midpoint splits the half circle into two
    // segments, so it's the sum of their angles that must be pi.
    EXPECT_NEAR(traj->head->row(4)[0], 5.0, 1e-12);
    EXPECT_NEAR(traj->head->row(4)[1] + traj->head->next->row(4)[1], M_PI, 1e-12);
}

TEST(DxfImport, BlocksAreNotPartOfTheDrawingAndOtherEntitiesAreCounted)
{
    temp_dir dir;
    const std::string text = dxflib_drawing(dir, DL_Codes::AC1015, [](DL_Dxf& dxf, DL_WriterA& dw) {
        // The line and the circle give no passage points; they are the two entities the message
        // must count.
        dxf.writeLine(dw, DL_LineData(0, 0, 0, 1, 1, 0), layer0);
        dxf.writePoint(dw, DL_PointData(1, 2, 0), layer0);
        dxf.writeCircle(dw, DL_CircleData(0, 0, 0, 3), layer0);
        dxf.writePoint(dw, DL_PointData(3, 4, 0), layer0);
    });
    // A block definition holding a point, placed before the entities.
    const std::string block = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                              "0\nPOINT\n8\n0\n10\n99\n20\n99\n30\n0\n0\nENDBLK\n0\nENDSEC\n";
    std::string with_block = text;
    // dxflib pads its group codes with blanks, hence the spaces in the pattern. If the pattern
    // weren't found, insert would throw and the test would fail, so it can't pass without the
    // block.
    with_block.insert(with_block.find("  0\nSECTION\n  2\nENTITIES"), block);
    const point_import r = import_dxf(with_block);
    // The block's point (99, 99) must be absent, and the two points either side of the circle must
    // stay in order.
    expect_points(r, {{1, -2}, {3, -4}}, {P, P});
    EXPECT_NE(r.message.find("2 autres entités ignorées"), std::string::npos) << r.message;
}

TEST(DxfImport, SaysWhichSplinesGaveTheirControlPoints)
{
    temp_dir dir;
    const point_import r = import_dxf(dxflib_drawing(dir, DL_Codes::AC1015, [](DL_Dxf& dxf, DL_WriterA& dw) {
        // The first spline has fit points and the second only control points, so the note must
        // name spline 2, counting from 1, and not the first.
        dxf.writeSpline(dw, DL_SplineData(3, 0, 0, 2, 8), layer0);
        dxf.writeFitPoint(dw, DL_FitPointData(0, 0, 0));
        dxf.writeFitPoint(dw, DL_FitPointData(1, 1, 0));
        dxf.writeSpline(dw, DL_SplineData(1, 4, 2, 0, 8), layer0);
        for (const double k : {0, 0, 1, 1})
            dxf.writeKnot(dw, DL_KnotData(k));
        dxf.writeControlPoint(dw, DL_ControlPointData(5, 0, 0, 1));
        dxf.writeControlPoint(dw, DL_ControlPointData(6, 1, 0, 1));
    }));
    ASSERT_EQ(r.status, IMPORT_OK) << r.message;
    // Two fit points from the first spline and two control points from the second.
    EXPECT_EQ(r.points.size(), 4u);
    EXPECT_NE(r.message.find("Spline 2 sans points d'ajustement"), std::string::npos) << r.message;
}

TEST(DxfImport, RefusesBadFilesWithAMessage)
{
    temp_dir dir;
    // The valid drawing from which several bad cases are made by a small edit, so that each one is
    // refused for the edit alone.
    const std::string good = dxflib_drawing(dir, DL_Codes::AC1015, [](DL_Dxf& dxf, DL_WriterA& dw) {
        lwpolyline(dxf, dw, {{0, 0, 0, 0}, {10, 5, 0, 0}, {20, 0, 0, 0}});
    });
    std::string huge_count = good;
    // The pattern is five characters long, so + 5 lands on the vertex count, the single digit 3.
    huge_count.replace(huge_count.find("\n 90\n") + 5, 1, "999999999\n");
    std::string beyond = good;
    // Skips the group code 10 and its line end, then replaces the value 10.0, the x of the second
    // vertex.
    beyond.replace(beyond.find("10\n10.0") + 3, 4, "1e9");
    const std::string no_entities = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    std::string too_many = "0\nSECTION\n2\nENTITIES\n";
    // The loop includes IMPORT_MAX_POINTS itself, which makes exactly one point more than the
    // limit.
    for (int i = 0; i <= IMPORT_MAX_POINTS; ++i)
        too_many += "0\nPOINT\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n";
    too_many += "0\nENDSEC\n0\nEOF\n";
    struct bad_case {
        const char* name;
        std::string text;
        import_status status;
        const char* in_message;
    };
    // The binary case passes its length explicitly because the text contains zero bytes, where a
    // plain C string would stop.
    const bad_case cases[] = {
        {"empty", "", IMPORT_BAD_FILE, "vide"},
        {"truncated", good.substr(0, good.size() / 2), IMPORT_BAD_FILE, "tronqué"},
        {"truncated in a group", good.substr(0, good.find("LWPOLYLINE") + 11), IMPORT_BAD_FILE, "tronqué"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x01", 24), IMPORT_BAD_FILE, "binaire"},
        {"not DXF", "x;y\n1;2\n3;4\n", IMPORT_BAD_FILE, "code de groupe"},
        {"line too long", "0\nSECTION\n999\n" + std::string(5000, 'a') + "\n0\nEOF\n", IMPORT_BAD_FILE,
         "trop longue"},
        {"vertex count the file cannot hold", huge_count, IMPORT_BAD_FILE, "nombre de points"},
        {"no entity to import", no_entities, IMPORT_EMPTY, "ni polyligne"},
        {"more points than a document holds", too_many, IMPORT_TOO_MANY, "100000 points"},
        {"beyond the drawable range", beyond, IMPORT_OUT_OF_RANGE, "la polyligne n° 1"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        const point_import r = import_dxf(c.text);
        EXPECT_EQ(r.status, c.status) << r.message;
        // A refusal must leave no partial result, even when some points were readable before the
        // bad one.
        EXPECT_TRUE(r.points.empty());
        EXPECT_NE(r.message.find(c.in_message), std::string::npos) << r.message;
    }
}

TEST(DxfImport, GarbledGroupsNeverCrashTheReader)
{
    // Every line of a valid drawing replaced in turn by a number of the wrong
    // kind or cut: each reading ends with a status (under the sanitizers:
    // without a memory fault).
    temp_dir dir;
    const std::string good = dxflib_drawing(dir, DL_Codes::AC1015, [](DL_Dxf& dxf, DL_WriterA& dw) {
        lwpolyline(dxf, dw, {{0, 0, 0, 0.5}, {10, 5, 0, 0}, {20, 0, 0, 0}});
        dxf.writeSpline(dw, DL_SplineData(2, 6, 3, 0, 8), layer0);
        for (const double k : {0, 0, 0, 1, 1, 1})
            dxf.writeKnot(dw, DL_KnotData(k));
        for (int i = 0; i < 3; ++i)
            dxf.writeControlPoint(dw, DL_ControlPointData(30 + i, i % 2, 0, 1));
    });
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < good.size(); ++i)
        if (good[i] == '\n')
            starts.push_back(i + 1);
    // Among them a negative count, a value too large for a 32-bit integer, one close to the
    // largest double, and one that isn't a number.
    for (const char* replacement : {"-1", "4000000000", "1e308", "nan", ""}) {
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            std::string text = good;
            text.replace(starts[k], starts[k + 1] - 1 - starts[k], replacement);
            const point_import r = import_dxf(text);
            // No particular status is required, since some lines can be replaced without harm; but
            // a refusal must come with a message.
            if (r.status != IMPORT_OK) {
                EXPECT_FALSE(r.message.empty());
            }
        }
    }
}

#else

// Built when dxflib is absent: the import can still be called and must report its own status, not
// a bad file.
TEST(DxfImport, SaysDxfIsNotAvailable)
{
    const point_import r = import_dxf("0\nEOF\n");
    EXPECT_EQ(r.status, IMPORT_NO_DXF);
    EXPECT_EQ(r.message, "DXF non disponible dans cette version.");
    EXPECT_FALSE(dxf_import_available());
}

#endif

}  // namespace
