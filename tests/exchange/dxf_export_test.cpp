// The DXF export read back by dxflib: every segment's points agree with the
// trajectory to 1e-9 of the drawing's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "exchange/bezier_form.h"
#include "exchange/dxf_export.h"
#include "exchange/dxf_import.h"
#include "traj_fixture.h"

#ifdef ORVANEL_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

// Multiplied by drawing_size() to give tol, so a drawing of size 200 is allowed 2e-7 document
// units and a larger one proportionally more, as rounding grows with the coordinates.
constexpr double AGREEMENT = 1e-9;  // relative to the drawing's size
// The loops run i from 0 to SAMPLES inclusive, so i / SAMPLES takes both ends, 0 and 1, as well as
// the values between them.
constexpr int SAMPLES = 97;         // parameters checked per segment

TEST(BezierForm, ControlPointsReproduceThePolynomial)
{
    // A quintic on [0, 3]: the end control points are its ends, the next ones
    // lie along its end tangents at len / deg, and de Casteljau gives its points.
    const int deg = 5;
    const double len = 3.0;
    // Six rows of x, y for degree 5. The first row, (1, 2), is the point at parameter 0, which is
    // why ctrl[j] is compared with coef[j] below.
    const double coef[12] = {1, 2, 0.5, -1, 0.25, 0.1, -0.02, 0.03, 0.004, -0.005, 0.0007, 0.0001};
    double ctrl[12];
    bezier_of_trajpol(ctrl, coef, 2, deg, len);
    double end[2], d0[2], d1[2];
    ptutrajpol(end, len, coef, 2, deg);
    der1trajpol(d0, 0.0, coef, 2, deg);
    der1trajpol(d1, len, coef, 2, deg);
    for (int j = 0; j < 2; ++j) {
        EXPECT_DOUBLE_EQ(ctrl[j], coef[j]);
        EXPECT_NEAR(ctrl[10 + j], end[j], 1e-14);
        // A Bezier curve leaves its first control point with the derivative deg * (P1 - P0) per
        // unit of t. Since u = len * t, that equals len * d0, so P1 lies len / deg = 0.6 of the
        // derivative away from P0. The next check is the same at the other end, with the sign
        // reversed.
        EXPECT_NEAR(ctrl[2 + j], coef[j] + d0[j] * len / deg, 1e-14);
        EXPECT_NEAR(ctrl[8 + j], end[j] - d1[j] * len / deg, 1e-14);
    }
    // The polynomial runs over [0, len] and the Bezier form over [0, 1], so i = 5 compares u = 1.5
    // with t = 0.5.
    for (int i = 0; i <= 10; ++i) {
        double a[2], b[2];
        ptutrajpol(a, len * i / 10, coef, 2, deg);
        casteljau_point(b, i / 10.0, ctrl, 2, deg);
        EXPECT_NEAR(a[0], b[0], 1e-14);
        EXPECT_NEAR(a[1], b[1], 1e-14);
    }
}

TEST(DxfExport, RefusesWhatIsNotAComputedTrajectory)
{
    // Starts non-empty so that the checks prove a refused export clears the string instead of
    // leaving the old text in it.
    std::string out = "old";
    trajlist_ptr one = make_trajlist(2);
    const double p[2] = {1, 2};
    // A single point makes no segment, so there is nothing to export.
    append_segtraj(p, one.get());
    EXPECT_FALSE(export_dxf(one.get(), out).ok);
    EXPECT_TRUE(out.empty());

    trajlist_ptr traj = computed_traj({{0, 0}, {10, 5}, {20, 0}}, {}, calc_settings{});
    // Putting the second segment back to SEG_POLY leaves the first one valid. The message must
    // therefore name segment 2, counting from 1 at the head.
    traj->head->next->type = SEG_POLY;  // a segment not computed
    const export_report r = export_dxf(traj.get(), out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("segment 2"), std::string::npos) << r.message;
    EXPECT_TRUE(out.empty());
}

#ifdef ORVANEL_HAVE_DXFLIB

// What dxflib reads back, entity by entity.
struct read_entity {
    // The values also index kinds[4] in the read-back test, so a new kind needs a larger array
    // there.
    enum kind_t { SPLINE, LINE, ARC, PREVIEW } kind = SPLINE;
    std::string layer;
    int degree = 0;
    std::vector<double> knots;
    std::vector<double> ctrl;  // x, y pairs
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Angles are in degrees, as DXF gives them; the arc checks convert them to radians where
    // needed.
    double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
};

// dxflib calls one method per entity or detail. Knots, control points and vertices arrive after
// the spline or polyline they belong to, so they are appended to entities.back(), which must
// already exist. Entities come out in file order, and the tests rely on that to pair them with
// segments.
struct reader : DL_CreationAdapter {
    std::vector<read_entity> entities;
    // Stays -1 if the header holds no $INSUNITS, so a missing variable can't pass for a unit.
    int insunits = -1;
    void addSpline(const DL_SplineData& d) override
    {
        read_entity e;
        e.kind = read_entity::SPLINE;
        e.degree = static_cast<int>(d.degree);
        entities.push_back(e);
    }
    void addKnot(const DL_KnotData& d) override { entities.back().knots.push_back(d.k); }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        // Any other weight would make the spline rational, and the de Casteljau comparison on
        // plain x, y pairs would no longer describe the curve.
        EXPECT_EQ(d.w, 1.0);
        entities.back().ctrl.push_back(d.x);
        entities.back().ctrl.push_back(d.y);
    }
    void addLine(const DL_LineData& d) override
    {
        read_entity e;
        e.kind = read_entity::LINE;
        e.x1 = d.x1, e.y1 = d.y1, e.x2 = d.x2, e.y2 = d.y2;
        entities.push_back(e);
    }
    void addPolyline(const DL_PolylineData&) override
    {
        read_entity e;
        e.kind = read_entity::PREVIEW;
        e.layer = attributes.getLayer();
        entities.push_back(e);
    }
    void addVertex(const DL_VertexData& d) override
    {
        // Polyline vertices share ctrl with the spline control points, so a preview of n vertices
        // has 2n numbers there.
        entities.back().ctrl.push_back(d.x);
        entities.back().ctrl.push_back(d.y);
    }
    void addArc(const DL_ArcData& d) override
    {
        read_entity e;
        e.kind = read_entity::ARC;
        e.cx = d.cx, e.cy = d.cy, e.r = d.radius, e.a1 = d.angle1, e.a2 = d.angle2;
        entities.push_back(e);
    }
    void setVariableInt(const std::string& key, int value, int) override
    {
        if (key == "$INSUNITS")
            insunits = value;
    }
};

// The distance from a DXF point (y up) to a document point (y down).
double gap(double x, double y, const double* doc)
{
    // Negating y brings the DXF point into document axes: (3, -4) in the file and (3, 4) in the
    // document have a gap of 0.
    return std::hypot(x - doc[0], -y - doc[1]);
}

TEST(DxfExport, ReadBackEverySegmentAgreesWithTheTrajectory)
{
    for (const traj_case& c : traj_cases()) {
        SCOPED_TRACE(c.name);
        trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
        std::string text;
        dxf_options o;
        o.insunits = DXF_UNITS_CM;
        const export_report rep = export_dxf(traj.get(), text, o);
        ASSERT_TRUE(rep.ok) << rep.message;
        reader rd;
        DL_Dxf dxf;
        std::istringstream in(text);
        ASSERT_TRUE(dxf.in(in, &rd));
        EXPECT_EQ(rd.insunits, DXF_UNITS_CM);
        // The tail is the last point and begins no segment, so count points give count - 1
        // entities. This must be an ASSERT because entities[k] is read below without a bounds
        // check.
        ASSERT_EQ(rd.entities.size(), static_cast<std::size_t>(traj->count - 1));

        const double tol = AGREEMENT * drawing_size(traj.get());
        std::size_t k = 0;
        bool kinds[4] = {false, false, false, false};
        for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next, ++k) {
            SCOPED_TRACE("segment " + std::to_string(k));
            const read_entity& e = rd.entities[k];
            kinds[e.kind] = true;
            double p[2];
            // A type of 1 or more is the polynomial's degree, so degree 5 needs 6 control points,
            // hence 12 coordinates, and 12 knots: six 0s, then six 1s. With those knots the spline
            // is a single Bezier piece on [0, 1].
            if (seg->type >= 1) {
                ASSERT_EQ(e.kind, read_entity::SPLINE);
                ASSERT_EQ(e.degree, seg->type);
                ASSERT_EQ(e.ctrl.size(), static_cast<std::size_t>(2 * (seg->type + 1)));
                ASSERT_EQ(e.knots.size(), static_cast<std::size_t>(2 * (seg->type + 1)));
                for (std::size_t i = 0; i < e.knots.size(); ++i)
                    EXPECT_EQ(e.knots[i], i <= static_cast<std::size_t>(seg->type) ? 0.0 : 1.0);
                // A copy is flipped back to y down, so the points it gives can be compared
                // directly with those of ptu_segtraj.
                std::vector<double> ctrl = e.ctrl;
                for (std::size_t i = 1; i < ctrl.size(); i += 2)
                    ctrl[i] = -ctrl[i];
                double worst = 0.0;
                for (int i = 0; i <= SAMPLES; ++i) {
                    const double t = static_cast<double>(i) / SAMPLES;
                    double q[2];
                    // Both curves are taken at the same fraction t, so the parameterisation has to
                    // agree as well as the shape.
                    ptu_segtraj(p, t * seg->len, seg);
                    casteljau_point(q, t, ctrl.data(), 2, seg->type);
                    worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1]));
                }
                EXPECT_LE(worst, tol);
            } else if (seg->type == SEG_LINE) {
                ASSERT_EQ(e.kind, read_entity::LINE);
                ptu_segtraj(p, 0.0, seg);
                EXPECT_LE(gap(e.x1, e.y1, p), tol);
                ptu_segtraj(p, seg->len, seg);
                EXPECT_LE(gap(e.x2, e.y2, p), tol);
            } else {
                ASSERT_EQ(e.kind, read_entity::ARC);
                // Every point of the arc half on the DXF circle, inside the
                // counter-clockwise sweep from a1 to a2, and its ends at the
                // sweep's ends (which one depends on the direction of travel).
                const double sweep = std::fmod(e.a2 - e.a1 + 360.0, 360.0);
                // The sweep is taken modulo 360 to cross zero correctly: a1 = 350 and a2 = 20 give
                // 30 degrees. It must equal the angle the segment stores in radians in row(4)[1].
                EXPECT_NEAR(sweep * std::numbers::pi / 180.0, seg->row(4)[1], 1e-9);
                for (int i = 0; i <= SAMPLES; ++i) {
                    ptu_segtraj(p, seg->len * i / SAMPLES, seg);
                    const double dx = p[0] - e.cx, dy = -p[1] - e.cy;
                    EXPECT_NEAR(std::hypot(dx, dy), e.r, tol);
                    const double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
                    // atan2 may return a negative angle and fmod keeps the sign of its argument,
                    // so 720 is added first. For a = -170 and a1 = 190 the sum is 360, which gives
                    // 0.
                    const double from_a1 = std::fmod(a - e.a1 + 720.0, 360.0);
                    // A point at the start of the sweep may land just before a1 through rounding
                    // and come out near 360 instead of 0; the second condition accepts it.
                    EXPECT_TRUE(from_a1 <= sweep + 1e-7 || from_a1 >= 360.0 - 1e-7) << from_a1 << " " << sweep;
                }
                const auto at = [&](double deg) {
                    const double r = deg * std::numbers::pi / 180.0;
                    return std::array<double, 2>{e.cx + e.r * std::cos(r), e.cy + e.r * std::sin(r)};
                };
                double s[2], f[2];
                ptu_segtraj(s, 0.0, seg);
                ptu_segtraj(f, seg->len, seg);
                const auto b1 = at(e.a1), b2 = at(e.a2);
                const double forward = std::max(gap(b1[0], b1[1], s), gap(b2[0], b2[1], f));
                // A DXF arc runs counter-clockwise, so a segment travelled the other way has its
                // start at a2. Each pairing takes its worse end, and the better pairing must fit.
                const double backward = std::max(gap(b1[0], b1[1], f), gap(b2[0], b2[1], s));
                EXPECT_LE(std::min(forward, backward), tol);
            }
        }
        // Makes sure that all three branches above really ran for this case.
        if (std::string(c.name) == "lines and arcs") {
            EXPECT_TRUE(kinds[read_entity::SPLINE] && kinds[read_entity::LINE] && kinds[read_entity::ARC]);
        }
    }
}

TEST(DxfExport, APreviewLayerFollowsThePolynomialSegments)
{
    // The index depends on the order of traj_cases(); a case inserted before it would change what
    // this test covers.
    const traj_case c = traj_cases()[5];  // lines, arcs and polynomials
    trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
    std::size_t previous_vertices = 0;
    // The tolerances go from coarse to fine, and each pass must yield strictly more vertices than
    // the one before. An exporter that ignored the option would fail.
    for (const double tolerance : {0.5, 0.05, 0.005}) {
        SCOPED_TRACE(tolerance);
        dxf_options o;
        o.preview_tolerance = tolerance;
        std::string text;
        ASSERT_TRUE(export_dxf(traj.get(), text, o).ok);
        reader rd;
        DL_Dxf dxf;
        std::istringstream in(text);
        ASSERT_TRUE(dxf.in(in, &rd));
        // The exact entities first, then one polyline per polynomial segment.
        std::size_t k = static_cast<std::size_t>(traj->count - 1);
        ASSERT_GE(rd.entities.size(), k);
        std::size_t vertices = 0;
        for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
            if (seg->type < 1)
                continue;
            ASSERT_LT(k, rd.entities.size());
            const read_entity& e = rd.entities[k++];
            ASSERT_EQ(e.kind, read_entity::PREVIEW);
            EXPECT_EQ(e.layer, DXF_PREVIEW_LAYER);
            // Two vertices at least, so that the first and last points can be read and one chord
            // exists.
            ASSERT_GE(e.ctrl.size(), 4u);
            double a[2], b[2];
            ptu_segtraj(a, 0.0, seg);
            ptu_segtraj(b, seg->len, seg);
            EXPECT_LE(gap(e.ctrl[0], e.ctrl[1], a), 1e-9);
            EXPECT_LE(gap(e.ctrl[e.ctrl.size() - 2], e.ctrl.back(), b), 1e-9);
            // Every stretch of the curve within the tolerance of its chord.
            for (int i = 0; i <= 2000; ++i) {
                double p[2];
                ptu_segtraj(p, seg->len * i / 2000, seg);
                double best = HUGE_VAL;
                // Each step takes the chord from vertex v / 2 to the next one. Adding 3 to v,
                // rather than subtracting from the unsigned size, avoids wrapping round on a short
                // list.
                for (std::size_t v = 0; v + 3 < e.ctrl.size(); v += 2) {
                    const double ax = e.ctrl[v], ay = -e.ctrl[v + 1], bx = e.ctrl[v + 2], by = -e.ctrl[v + 3];
                    const double dx = bx - ax, dy = by - ay;
                    // Projects the point on the chord and clamps to its ends, so the distance is
                    // to the chord itself and not to the infinite line through it.
                    const double t = std::clamp(((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    best = std::min(best, std::hypot(p[0] - ax - t * dx, p[1] - ay - t * dy));
                }
                EXPECT_LE(best, tolerance);
            }
            vertices += e.ctrl.size() / 2;
        }
        // Every entity has been matched, so no polyline is left over for a line or an arc.
        EXPECT_EQ(k, rd.entities.size());
        EXPECT_GT(vertices, previous_vertices);
        previous_vertices = vertices;
    }
}

// The chords of the preview layer are no passage points: a drawing imports
// the same with or without them, and the notes say they were left out.
TEST(DxfExport, ThePreviewLayerIsNoPartOfAnImport)
{
    const traj_case c = traj_cases()[5];
    trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
    std::string exact, with_preview;
    ASSERT_TRUE(export_dxf(traj.get(), exact).ok);
    dxf_options o;
    o.preview_tolerance = 0.01;
    ASSERT_TRUE(export_dxf(traj.get(), with_preview, o).ok);
    const point_import a = import_dxf(exact);
    const point_import b = import_dxf(with_preview);
    ASSERT_EQ(a.status, IMPORT_OK) << a.message;
    ASSERT_EQ(b.status, IMPORT_OK) << b.message;
    // Compared exactly, not within a tolerance: the preview must not disturb a single bit of the
    // imported points.
    EXPECT_EQ(b.points, a.points);
    EXPECT_EQ(b.types, a.types);
    EXPECT_EQ(a.message.find("aperçu"), std::string::npos);
    EXPECT_NE(b.message.find("d'aperçu ignorée"), std::string::npos) << b.message;
}

#endif

}  // namespace
