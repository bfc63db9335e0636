/*
 * Writes a trajectory as an ASCII DXF drawing into the caller's string. After the refusal check
 * and a pass for the extents, export_dxf emits the header, tables, blocks, entities and objects in
 * that order, through a dxf_writer that appends group codes and hands out entity handles. Lines,
 * arcs and polynomial segments become LINE, ARC and SPLINE entities, with optional polyline
 * previews on their own layer. The y axis is flipped on the way out. The handle seed in the header
 * is known only at the end, so a placeholder is written first and replaced last.
 */
#include "exchange/dxf_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>
#include <vector>

#include "eval/eval.h"
#include "exchange/bezier_form.h"
#include "exchange/chord_split.h"
#include "exchange/export_check.h"
#include "exchange/number_text.h"

namespace {

// Writes group codes and values, one per line.
struct dxf_writer {
    std::string& out;
    unsigned handle = 0x20;  // handles below are the fixed objects of the file

    void str(int code, const char* value)
    {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    }
    void str(int code, const std::string& value) { str(code, value.c_str()); }
    void integer(int code, long value) { str(code, std::to_string(value)); }
    void real(int code, double value)
    {
        out += std::to_string(code);
        out += '\n';
        append_exact(out, value);
        out += '\n';
    }
    void point(int code, double x, double y)
    {
        // The y and z codes follow from the x code: 11 gives 11, 21 and 31. The drawing is flat,
        // so z is 0.
        real(code, x);
        real(code + 10, y);
        real(code + 20, 0.0);
    }
    std::string hex(unsigned h)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%X", h);
        return buf;
    }
    // The increment comes after the use, so handle is at any time the next free one; export_dxf
    // relies on this for the seed.
    std::string next_handle() { return hex(handle++); }
};

// Fixed handles of the tables, blocks and objects.
constexpr const char* H_VPORT_TABLE = "8";
// These handles are hexadecimal text and must differ from one another and stay below 20, where the
// writer's numbering of drawing entities starts. A new fixed object needs an unused value in that
// range, or the start must be raised.
constexpr const char* H_VPORT = "9";
constexpr const char* H_LTYPE_TABLE = "5";
constexpr const char* H_BYBLOCK = "14";
constexpr const char* H_BYLAYER = "15";
constexpr const char* H_CONTINUOUS = "16";
constexpr const char* H_LAYER_TABLE = "2";
constexpr const char* H_LAYER0 = "10";
constexpr const char* H_LAYER_PREVIEW = "17";
constexpr const char* H_STYLE_TABLE = "3";
constexpr const char* H_STANDARD = "11";
constexpr const char* H_VIEW_TABLE = "6";
constexpr const char* H_UCS_TABLE = "7";
constexpr const char* H_APPID_TABLE = "A";
constexpr const char* H_ACAD = "12";
constexpr const char* H_DIMSTYLE_TABLE = "B";
constexpr const char* H_BLOCK_RECORD_TABLE = "1";
constexpr const char* H_MODEL_RECORD = "1F";
constexpr const char* H_PAPER_RECORD = "1B";
constexpr const char* H_MODEL_BLOCK = "1C";
constexpr const char* H_MODEL_END = "1D";
constexpr const char* H_PAPER_BLOCK = "1E";
constexpr const char* H_PAPER_END = "1A";
constexpr const char* H_ROOT_DICT = "C";
constexpr const char* H_GROUP_DICT = "D";

void table_head(dxf_writer& w, const char* name, const char* handle, int count)
{
    w.str(0, "TABLE");
    w.str(2, name);
    w.str(5, handle);
    w.str(330, "0");
    w.str(100, "AcDbSymbolTable");
    // The count is written before the records, so the caller must pass the number it is going to
    // write and update it when a record is added.
    w.integer(70, count);
}

void record_head(dxf_writer& w, const char* type, const char* handle, const char* owner, const char* subclass)
{
    w.str(0, type);
    w.str(5, handle);
    w.str(330, owner);
    w.str(100, "AcDbSymbolTableRecord");
    w.str(100, subclass);
}

void linetype(dxf_writer& w, const char* handle, const char* name, const char* text)
{
    record_head(w, "LTYPE", handle, H_LTYPE_TABLE, "AcDbLinetypeTableRecord");
    w.str(2, name);
    w.integer(70, 0);
    w.str(3, text);
    w.integer(72, 65);
    // No dash elements and a pattern length of 0 make the line unbroken.
    w.integer(73, 0);
    w.real(40, 0.0);
}

// A table of one record, up to the record's flags; the caller adds the
// record's other groups and ends the table.
void single_record_table(dxf_writer& w, const char* table, const char* table_handle, const char* handle,
                         const char* subclass, const char* name)
{
    table_head(w, table, table_handle, 1);
    record_head(w, table, handle, table_handle, subclass);
    w.str(2, name);
    w.integer(70, 0);
}

void write_tables(dxf_writer& w)
{
    w.str(0, "SECTION");
    w.str(2, "TABLES");

    single_record_table(w, "VPORT", H_VPORT_TABLE, H_VPORT, "AcDbViewportTableRecord", "*Active");
    w.str(0, "ENDTAB");

    table_head(w, "LTYPE", H_LTYPE_TABLE, 3);
    linetype(w, H_BYBLOCK, "ByBlock", "");
    linetype(w, H_BYLAYER, "ByLayer", "");
    linetype(w, H_CONTINUOUS, "Continuous", "Solid line");
    w.str(0, "ENDTAB");

    table_head(w, "LAYER", H_LAYER_TABLE, 2);
    // The "2" given to table_head above is the length of this list. Preview polylines refer to
    // their layer by name, so its record has to be here.
    for (const auto& [handle, name, color] : {std::tuple{H_LAYER0, "0", 7}, {H_LAYER_PREVIEW, DXF_PREVIEW_LAYER, 8}}) {
        record_head(w, "LAYER", handle, H_LAYER_TABLE, "AcDbLayerTableRecord");
        w.str(2, name);
        w.integer(70, 0);
        w.integer(62, color);
        w.str(6, "Continuous");
    }
    w.str(0, "ENDTAB");

    single_record_table(w, "STYLE", H_STYLE_TABLE, H_STANDARD, "AcDbTextStyleTableRecord", "Standard");
    w.real(40, 0.0);
    w.real(41, 1.0);
    w.real(50, 0.0);
    w.integer(71, 0);
    w.real(42, 2.5);
    w.str(3, "txt");
    w.str(4, "");
    w.str(0, "ENDTAB");

    table_head(w, "VIEW", H_VIEW_TABLE, 0);
    w.str(0, "ENDTAB");
    table_head(w, "UCS", H_UCS_TABLE, 0);
    w.str(0, "ENDTAB");

    single_record_table(w, "APPID", H_APPID_TABLE, H_ACAD, "AcDbRegAppTableRecord", "ACAD");
    w.str(0, "ENDTAB");

    table_head(w, "DIMSTYLE", H_DIMSTYLE_TABLE, 0);
    w.str(100, "AcDbDimStyleTable");
    w.str(0, "ENDTAB");

    table_head(w, "BLOCK_RECORD", H_BLOCK_RECORD_TABLE, 2);
    // The handles of these two records are the owners named by the BLOCK and ENDBLK pairs, and the
    // model space record also owns the drawn entities.
    record_head(w, "BLOCK_RECORD", H_MODEL_RECORD, H_BLOCK_RECORD_TABLE, "AcDbBlockTableRecord");
    w.str(2, "*Model_Space");
    record_head(w, "BLOCK_RECORD", H_PAPER_RECORD, H_BLOCK_RECORD_TABLE, "AcDbBlockTableRecord");
    w.str(2, "*Paper_Space");
    w.str(0, "ENDTAB");

    w.str(0, "ENDSEC");
}

// The groups every entity starts with.
void entity_head(dxf_writer& w, const char* type, const std::string& handle, const char* owner,
                 const char* layer = "0")
{
    w.str(0, type);
    w.str(5, handle);
    w.str(330, owner);
    w.str(100, "AcDbEntity");
    w.str(8, layer);
}

void block(dxf_writer& w, const char* name, const char* handle, const char* end_handle, const char* record)
{
    // The block is left empty: its contents go to the ENTITIES section and are tied to it by their
    // owner handle. BLOCK and ENDBLK name the same record as owner.
    entity_head(w, "BLOCK", handle, record);
    w.str(100, "AcDbBlockBegin");
    w.str(2, name);
    w.integer(70, 0);
    w.point(10, 0.0, 0.0);
    w.str(3, name);
    w.str(1, "");
    entity_head(w, "ENDBLK", end_handle, record);
    w.str(100, "AcDbBlockEnd");
}

void write_objects(dxf_writer& w)
{
    w.str(0, "SECTION");
    w.str(2, "OBJECTS");
    w.str(0, "DICTIONARY");
    w.str(5, H_ROOT_DICT);
    w.str(330, "0");
    w.str(100, "AcDbDictionary");
    w.integer(281, 1);
    // The root dictionary, whose owner is 0, has one entry, which points to the group dictionary;
    // that one names the root as its owner and is empty.
    w.str(3, "ACAD_GROUP");
    w.str(350, H_GROUP_DICT);
    w.str(0, "DICTIONARY");
    w.str(5, H_GROUP_DICT);
    w.str(330, H_ROOT_DICT);
    w.str(100, "AcDbDictionary");
    w.integer(281, 1);
    w.str(0, "ENDSEC");
}

// An entity of the drawing, owned by the model space.
void drawing_entity(dxf_writer& w, const char* type, const char* layer = "0")
{
    entity_head(w, type, w.next_handle(), H_MODEL_RECORD, layer);
}

// The preview of a polynomial segment: its chords as a LWPOLYLINE.
void preview_polyline(dxf_writer& w, const segtraj* seg, double tolerance, std::vector<double>& ends)
{
    split_into_chords(seg, tolerance, ends);
    drawing_entity(w, "LWPOLYLINE", DXF_PREVIEW_LAYER);
    w.str(100, "AcDbPolyline");
    // The vertex count precedes the vertices. ends lacks the start of the segment, hence the extra
    // one: ends of 2 and 5 give three vertices, at u = 0, 2 and 5.
    w.integer(90, static_cast<long>(ends.size() + 1));
    w.integer(70, 0);
    double p[2];
    ptu_segtraj(p, 0.0, seg);
    for (std::size_t i = 0; i <= ends.size(); ++i) {
        if (i > 0)
            ptu_segtraj(p, ends[i - 1], seg);
        w.real(10, p[0]);
        w.real(20, -p[1]);
    }
}

// A point of the document in the drawing's frame.
void to_drawing(double* p)
{
    // Document y runs downwards and DXF y upwards. The map is linear, so it serves for direction
    // vectors as well as for points.
    p[1] = -p[1];
}

struct arc_form {
    double cx, cy, r, start_deg, end_deg;
};

double degrees_of(double y, double x)
{
    double a = std::atan2(y, x) * (180.0 / std::numbers::pi);
    // std::atan2 gives -180 to 180 degrees, and negative angles move up a turn: -90 becomes 270.
    if (a < 0.0)
        a += 360.0;
    return a;
}

// The ARC of an arc half: its centre row 0 + (2 / w^2) row 2 (the point's
// formula M(u) = row 0 + (sin wu / w) row 1 + (2 (1 - cos wu) / w^2) row 2
// turns around it), drawn counter-clockwise in the drawing's frame.
arc_form arc_of(const segtraj* seg)
{
    // w is the angle turned per unit of u, so row(4)[1] is the turn over the whole segment. It
    // must not be 0, because the centre is found by dividing by w squared.
    const double w = seg->row(4)[1] / seg->len;
    const double* p0 = seg->row(0);
    const double* v = seg->row(1);
    const double* a = seg->row(2);
    double c[2] = {p0[0] + 2.0 * a[0] / (w * w), p0[1] + 2.0 * a[1] / (w * w)};
    double s[2] = {p0[0], p0[1]};
    double e[2];
    ptu_segtraj(e, seg->len, seg);
    // Row 1 is the derivative of the formula at u = 0, that is, the direction of travel at the
    // start.
    double t[2] = {v[0], v[1]};
    // The flip reverses the sense of rotation, so centre, ends and direction are all converted
    // before the sense is tested.
    to_drawing(c);
    to_drawing(s);
    to_drawing(e);
    to_drawing(t);
    const double r = std::hypot(s[0] - c[0], s[1] - c[1]);
    // Counter-clockwise when the centre lies to the left of the direction of travel.
    const bool ccw = t[0] * (c[1] - s[1]) - t[1] * (c[0] - s[0]) > 0.0;
    const double as = degrees_of(s[1] - c[1], s[0] - c[0]);
    const double ae = degrees_of(e[1] - c[1], e[0] - c[0]);
    // A DXF ARC runs counter-clockwise from its start angle to its end angle, so a clockwise arc
    // has its ends swapped. Going from (1, 0) to (0, -1) around the origin starts in direction (0,
    // -1); the test gives -1, and the arc is written from 270 to 0 degrees.
    return ccw ? arc_form{c[0], c[1], r, as, ae} : arc_form{c[0], c[1], r, ae, as};
}


}  // namespace

export_report export_dxf(const trajlist* traj, std::string& out, const dxf_options& options)
{
    const int insunits = options.insunits;
    // Cleared before the check, so a refused export leaves an empty string and not the previous
    // content.
    out.clear();
    export_report rep;
    rep.message = export_refusal(traj, "Export DXF");
    if (!rep.message.empty())
        return rep;

    // Extents of the drawing, from points along every segment.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    constexpr int EXTENT_SAMPLES = 32;
    // The tail node only marks the end of the list and is not drawn; the loops over segments below
    // stop at it too.
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        for (int i = 0; i <= EXTENT_SAMPLES; ++i) {
            double p[2];
            ptu_segtraj(p, seg->len * i / EXTENT_SAMPLES, seg);
            // The flip must come before the comparison, since it turns the smallest y into the
            // largest.
            to_drawing(p);
            for (int j = 0; j < 2; ++j) {
                lo[j] = std::min(lo[j], p[j]);
                hi[j] = std::max(hi[j], p[j]);
            }
        }
    }

    dxf_writer w{out};
    w.str(999, "Orvanel : trajectoire exacte en splines de Bezier avec droites et arcs");
    w.str(0, "SECTION");
    w.str(2, "HEADER");
    w.str(9, "$ACADVER");
    w.str(1, "AC1015");
    w.str(9, "$HANDSEED");
    // Offsets are kept instead of pointers because the string may reallocate as it grows.
    const std::size_t handseed_at = out.size();
    w.str(5, "FFFFFFFF");  // replaced once the entities are numbered
    const std::size_t handseed_end = out.size();
    w.str(9, "$INSBASE");
    w.point(10, 0.0, 0.0);
    w.str(9, "$EXTMIN");
    w.point(10, lo[0], lo[1]);
    w.str(9, "$EXTMAX");
    w.point(10, hi[0], hi[1]);
    w.str(9, "$INSUNITS");
    w.integer(70, insunits);
    w.str(9, "$MEASUREMENT");
    // $MEASUREMENT is 0 for imperial drawings and 1 for metric ones, so units other than inches
    // count as metric.
    w.integer(70, insunits == DXF_UNITS_INCH ? 0 : 1);
    w.str(0, "ENDSEC");

    write_tables(w);

    w.str(0, "SECTION");
    w.str(2, "BLOCKS");
    block(w, "*Model_Space", H_MODEL_BLOCK, H_MODEL_END, H_MODEL_RECORD);
    block(w, "*Paper_Space", H_PAPER_BLOCK, H_PAPER_END, H_PAPER_RECORD);
    w.str(0, "ENDSEC");

    w.str(0, "SECTION");
    w.str(2, "ENTITIES");
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        if (seg->type == SEG_LINE) {
            double a[2], b[2];
            ptu_segtraj(a, 0.0, seg);
            ptu_segtraj(b, seg->len, seg);
            to_drawing(a);
            to_drawing(b);
            drawing_entity(w, "LINE");
            w.str(100, "AcDbLine");
            w.point(10, a[0], a[1]);
            w.point(11, b[0], b[1]);
        } else if (seg->type == SEG_CIRCLE) {
            const arc_form a = arc_of(seg);
            drawing_entity(w, "ARC");
            w.str(100, "AcDbCircle");
            w.point(10, a.cx, a.cy);
            w.real(40, a.r);
            w.str(100, "AcDbArc");
            w.real(50, a.start_deg);
            w.real(51, a.end_deg);
        } else {
            // In this branch the type value is itself the degree of the polynomial.
            const int deg = seg->type;
            double ctrl[(MAXDEG + 1) * 2];
            bezier_of_trajpol(ctrl, seg->coef.data(), 2, deg, seg->len);
            drawing_entity(w, "SPLINE");
            w.str(100, "AcDbSpline");
            w.real(210, 0.0);
            w.real(220, 0.0);
            w.real(230, 1.0);
            w.integer(70, 8);  // planar, not rational, not closed
            w.integer(71, deg);
            // deg + 1 knots at 0 and as many at 1 make the spline a single Bézier curve through
            // its first and last control points. Degree 3 has 4 control points and the 8 knots 0 0
            // 0 0 1 1 1 1.
            w.integer(72, 2 * (deg + 1));
            w.integer(73, deg + 1);
            w.integer(74, 0);
            w.real(42, 1e-10);
            w.real(43, 1e-10);
            for (int k = 0; k < 2 * (deg + 1); ++k)
                w.real(40, k <= deg ? 0.0 : 1.0);
            for (int k = 0; k <= deg; ++k) {
                double p[2] = {ctrl[2 * k], ctrl[2 * k + 1]};
                // Flipping the control points flips the curve exactly, because a Bézier curve
                // follows any affine map of its control points.
                to_drawing(p);
                w.point(10, p[0], p[1]);
            }
        }
    }
    // A tolerance of 0 or less, or NaN, means no previews. They come after the exact entities, and
    // one vector is reused for the chord ends of successive segments.
    if (options.preview_tolerance > 0.0) {
        std::vector<double> ends;
        for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next)
            if (seg->type >= 1)
                preview_polyline(w, seg, options.preview_tolerance, ends);
    }
    w.str(0, "ENDSEC");
    write_objects(w);
    w.str(0, "EOF");

    // The whole group is replaced, code included, and its length may change because no later
    // offset is used. With three entities, numbered 20 to 22, the seed is 23. This must stay after
    // the last next_handle call, or the seed would repeat a handle in use.
    std::string seed = "5\n" + w.hex(w.handle) + "\n";
    out.replace(handseed_at, handseed_end - handseed_at, seed);
    rep.ok = true;
    return rep;
}
