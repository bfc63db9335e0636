#include "exchange/dxf_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "exchange/dxf_export.h"
#include "exchange/import_checks.h"
#include "model/trajlist.h"

#ifdef ORVANEL_HAVE_DXFLIB
#include <locale>
#include <sstream>

#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

#ifdef ORVANEL_HAVE_DXFLIB

// Longest line dxflib reads whole (DL_DXF_MAXLINE); a longer one would be
// cut and the groups after it misread.
constexpr std::size_t MAX_LINE = 1000;
// Group codes of DXF run from 0 to 1071.
constexpr int MAX_GROUP_CODE = 1071;

point_import bad_file(const std::string& why)
{
    return refused_import(IMPORT_BAD_FILE, "Importation refusée : " + why);
}

std::string_view strip(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool to_long(std::string_view s, long& v)
{
    s = strip(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Checks the group structure of the text before dxflib reads it: code lines
// that are integers, lines dxflib reads whole, an EOF group at the end, and
// the counts from which dxflib sizes its arrays (vertices of a LWPOLYLINE,
// knots, control and fit points of a SPLINE, vertices of a LEADER) no
// larger than the number of groups in the file. Returns the reason of a
// refusal, or an empty string.
std::string check_groups(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos || text.substr(0, 18) == "AutoCAD Binary DXF")
        return "le fichier est binaire (seul le DXF texte est lu).";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return "le fichier est vide.";
    // Read line by line, keeping nothing but the current group: a large file
    // costs no memory here.
    const long groups = static_cast<long>((std::count(text.begin(), text.end(), '\n') + 1) / 2);
    std::string_view entity, code_line, value;
    std::size_t number = 0;  // of the line read last
    std::size_t pos = 0;
    const auto next_line = [&](std::string_view& line) {
        if (pos > text.size())
            return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        return true;
    };
    while (next_line(code_line)) {
        if (code_line.size() > MAX_LINE)
            return "ligne " + std::to_string(number) + " trop longue pour un fichier DXF.";
        long code = 0;
        if (!to_long(code_line, code) || code < 0 || code > MAX_GROUP_CODE)
            return "ligne " + std::to_string(number) + " : code de groupe attendu, ce n'est pas un fichier DXF lisible.";
        if (!next_line(value))
            return "le fichier DXF est tronqué (un code de groupe sans valeur à la fin).";
        if (value.size() > MAX_LINE)
            return "ligne " + std::to_string(number) + " trop longue pour un fichier DXF.";
        value = strip(value);
        if (code == 0) {
            entity = value;
            continue;
        }
        const bool count = (entity == "LWPOLYLINE" && code == 90) ||
                           (entity == "SPLINE" && (code == 72 || code == 73 || code == 74)) ||
                           (entity == "LEADER" && code == 76);
        long n = 0;
        if (count && (!to_long(value, n) || n > groups))
            return "ligne " + std::to_string(number) + " : nombre de points « " + std::string(value.substr(0, 20)) +
                   " » impossible pour ce fichier.";
    }
    if (strip(code_line) != "0" || value != "EOF")
        return "le fichier DXF est tronqué (il ne finit pas par EOF).";
    return {};
}

// A point of the drawing in the document's frame.
std::array<double, 2> doc_point(double x, double y)
{
    return {x, -y};
}

// The midpoint of the arc from p to q (drawing frame) whose bulge is b: the
// tangent of a quarter of the swept angle, positive counter-clockwise. It
// lies at the sagitta b |pq| / 2 from the chord's midpoint, to the right of
// the chord for a counter-clockwise arc.
std::array<double, 2> bulge_midpoint(const double* p, const double* q, double b)
{
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double h = 0.5 * b;
    return {0.5 * (p[0] + q[0]) + h * dy, 0.5 * (p[1] + q[1]) - h * dx};
}

struct vertex {
    double x, y, bulge;
};

// Collects the points of the drawing as dxflib reads it. A polyline or a
// spline is complete when the next entity starts, its sequence ends or the
// reading ends (dxflib reports section ends at other places too).
struct point_collector : DL_CreationAdapter {
    point_import r;
    std::vector<std::string> sources;  // the entity of every point, for messages
    int in_block = 0;

    int polylines = 0, points = 0, splines = 0, skipped_meshes = 0, ignored = 0, previews = 0;
    std::vector<int> control_splines;  // splines read by their control points

    bool poly_open = false;
    bool poly_closed = false;
    bool poly_mesh = false;
    std::vector<vertex> poly;

    bool spline_open = false;
    std::vector<std::array<double, 2>> spline_control, spline_fit;

    void push(std::array<double, 2> p, int type, const std::string& source)
    {
        r.points.push_back(p);
        r.prec.push_back(0.0);
        r.types.push_back(type);
        sources.push_back(source);
    }

    void flush()
    {
        if (poly_open) {
            poly_open = false;
            if (poly_mesh) {
                ++skipped_meshes;
            } else if (!poly.empty()) {
                ++polylines;
                const std::string source = "la polyligne n° " + std::to_string(polylines);
                if (poly_closed && poly.size() > 1)
                    poly.push_back({poly.front().x, poly.front().y, 0.0});
                for (std::size_t i = 0; i < poly.size(); ++i) {
                    const vertex& v = poly[i];
                    const bool arc = i + 1 < poly.size() && v.bulge != 0.0 && std::isfinite(v.bulge);
                    push(doc_point(v.x, v.y), arc ? SEG_CIRCLE : SEG_POLY, source);
                    if (arc) {
                        const double p[2] = {v.x, v.y};
                        const double q[2] = {poly[i + 1].x, poly[i + 1].y};
                        const std::array<double, 2> m = bulge_midpoint(p, q, v.bulge);
                        push(doc_point(m[0], m[1]), SEG_CIRCLE, source);
                    }
                }
            }
            poly.clear();
        }
        if (spline_open) {
            spline_open = false;
            ++splines;
            const bool fit = !spline_fit.empty();
            if (!fit && !spline_control.empty())
                control_splines.push_back(splines);
            const std::string source = "la spline n° " + std::to_string(splines);
            for (const auto& p : fit ? spline_fit : spline_control)
                push(doc_point(p[0], p[1]), SEG_POLY, source);
            spline_control.clear();
            spline_fit.clear();
        }
    }

    void addBlock(const DL_BlockData&) override
    {
        flush();
        ++in_block;
    }
    void endBlock() override
    {
        flush();
        if (in_block > 0)
            --in_block;
    }
    void endSequence() override { flush(); }

    void addPoint(const DL_PointData& d) override
    {
        flush();
        if (in_block)
            return;
        ++points;
        push(doc_point(d.x, d.y), SEG_POLY, "le point n° " + std::to_string(points));
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        flush();
        if (in_block)
            return;
        // the chords an export draws for viewers without splines
        if (getAttributes().getLayer() == DXF_PREVIEW_LAYER) {
            ++previews;
            return;
        }
        poly_open = true;
        poly_closed = (d.flags & 1) != 0;
        poly_mesh = (d.flags & (16 | 64)) != 0;
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (poly_open)
            poly.push_back({d.x, d.y, d.bulge});
    }
    void addSpline(const DL_SplineData&) override
    {
        flush();
        if (!in_block)
            spline_open = true;
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        if (spline_open)
            spline_control.push_back({d.x, d.y});
    }
    void addFitPoint(const DL_FitPointData& d) override
    {
        if (spline_open)
            spline_fit.push_back({d.x, d.y});
    }

    void ignore()
    {
        flush();
        if (!in_block)
            ++ignored;
    }
    void addLine(const DL_LineData&) override { ignore(); }
    void addArc(const DL_ArcData&) override { ignore(); }
    void addCircle(const DL_CircleData&) override { ignore(); }
    void addEllipse(const DL_EllipseData&) override { ignore(); }
    void addInsert(const DL_InsertData&) override { ignore(); }
    void addText(const DL_TextData&) override { ignore(); }
    void addMText(const DL_MTextData&) override { ignore(); }
    void addHatch(const DL_HatchData&) override { ignore(); }
    void addSolid(const DL_SolidData&) override { ignore(); }
    void addTrace(const DL_TraceData&) override { ignore(); }
    void add3dFace(const DL_3dFaceData&) override { ignore(); }
    void addXLine(const DL_XLineData&) override { ignore(); }
    void addRay(const DL_RayData&) override { ignore(); }
};

// dxflib reads its numbers with streams made in the global C++ locale: the
// classic one is put in place for the reading (and the caller's restored),
// so that a locale with a decimal comma does not cut "1.5" to 1.
struct classic_locale_scope {
    std::locale saved = std::locale::global(std::locale::classic());
    ~classic_locale_scope() { std::locale::global(saved); }
    classic_locale_scope() = default;
    classic_locale_scope(const classic_locale_scope&) = delete;
    classic_locale_scope& operator=(const classic_locale_scope&) = delete;
};

std::string list_of(const std::vector<int>& v)
{
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i)
        s += (i == 0 ? "" : ", ") + std::to_string(v[i]);
    return s;
}

std::string plural(int n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

#endif

}  // namespace

bool dxf_import_available()
{
#ifdef ORVANEL_HAVE_DXFLIB
    return true;
#else
    return false;
#endif
}

point_import import_dxf(std::string_view text)
{
#ifdef ORVANEL_HAVE_DXFLIB
    const std::string why = check_groups(text);
    if (!why.empty())
        return bad_file(why);
    point_collector c;
    try {
        const classic_locale_scope classic;
        std::istringstream in{std::string(text)};
        DL_Dxf dxf;
        if (!dxf.in(in, &c))
            return bad_file("le fichier DXF n'a pas pu être lu.");
        c.flush();
    } catch (const std::exception&) {
        return bad_file("le fichier DXF n'a pas pu être lu (mémoire ou contenu).");
    }
    std::string& notes = c.r.message;
    notes = "Lu : " + plural(c.polylines, "polyligne", "polylignes") + ", " + plural(c.splines, "spline", "splines") +
            ", " + plural(c.points, "point isolé", "points isolés") + '.';
    if (!c.control_splines.empty())
        notes += (c.control_splines.size() == 1 ? " Spline " : " Splines ") + list_of(c.control_splines) +
                 " sans points d'ajustement : leurs points de contrôle sont pris comme points de passage.";
    if (c.previews > 0)
        notes += ' ' + plural(c.previews, "polyligne d'aperçu ignorée", "polylignes d'aperçu ignorées") + " (calque " +
                 DXF_PREVIEW_LAYER + ").";
    if (c.skipped_meshes > 0)
        notes += ' ' + plural(c.skipped_meshes, "maillage ignoré.", "maillages ignorés.");
    if (c.ignored > 0)
        notes += ' ' + plural(c.ignored, "autre entité ignorée", "autres entités ignorées") +
                 " (lignes, arcs, cercles, textes…).";
    finish_import(c.r, [&c](std::size_t i) { return c.sources[i]; });
    if (c.r.status == IMPORT_EMPTY)
        c.r.message += " Le dessin n'a ni polyligne, ni spline, ni point.";
    return std::move(c.r);
#else
    (void)text;
    return refused_import(IMPORT_NO_DXF, "DXF non disponible dans cette version.");
#endif
}
