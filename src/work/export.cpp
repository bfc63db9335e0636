// Exported files: the drawing as SVG, samples along arc length as CSV.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "work/export.h"

#include "eval/eval.h"
#include "request/calc_request.h"
#include "work/pen_colour.h"
#include "work/speed_colour.h"
#include "work/work_document.h"

namespace {

// The shortest text that reads back to the same double, with a dot.
std::string number_text(double v)
{
    if (!std::isfinite(v))
        return "nan";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

namespace {

// The box of what the picture holds, in trajectory units.
struct svg_box {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool empty = true;
    void add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

std::string xy_text(double x, double y)
{
    return number_text(x) + " " + number_text(y);
}

std::string colour_text(int pen)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", pen_rgb(pen) & 0xffffffu);
    return colour;
}

// One path in the colour of a pen; its lines keep one pixel's width at any
// size of the picture.
std::string svg_path(const std::string& d, int pen)
{
    return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour_text(pen) +
           "\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"/>\n";
}

// A polyline through the samples in trajectory coordinates; a sample that
// is no number breaks it.
std::string samples_path(const std::vector<curve_sample>& samples)
{
    std::string d;
    bool down = false;
    for (const curve_sample& c : samples) {
        const bool drawable = std::isfinite(c.p[0]) && std::isfinite(c.p[1]);
        if (drawable)
            d += (d.empty() ? "M " : down ? " L " : " M ") + xy_text(c.p[0], c.p[1]);
        down = drawable;
    }
    return d;
}

}  // namespace

std::string svg_of_work(editor_state& ed)
{
    return svg_of_work(ed, nullptr);
}

std::string svg_of_work(editor_state& ed, const motion_plan* plan)
{
    const trajlist* t = ed.traj;
    std::vector<curve_sample> samples;
    if (t != nullptr && t->count >= 2)
        collect_curve_samples(ed.traj, samples);
    // the reference under the curve while comparing, in its own colour
    std::vector<curve_sample> reference;
    if (ed.reference_on && ed.reference_ok && ed.reference != nullptr && ed.reference->count >= 2)
        collect_curve_samples(ed.reference, reference);
    svg_box box;
    for (const curve_sample& c : samples)
        box.add(c.p[0], c.p[1]);
    for (const curve_sample& c : reference)
        box.add(c.p[0], c.p[1]);
    if (t != nullptr)
        for (const segtraj* n = t->head; n != nullptr; n = n->next)
            box.add(n->pt[0], n->pt[1]);
    if (box.empty)
        box.add(0.0, 0.0);
    // what keeps its size in pixels (crosses, comb teeth) is drawn at the
    // scale of a picture SVG_PICTURE_SIZE pixels across
    const double extent = std::max(box.x1 - box.x0, box.y1 - box.y0);
    const double unit = extent > 0.0 ? extent / SVG_PICTURE_SIZE : 1.0;  // trajectory units per pixel
    std::vector<comb_tooth> teeth;
    const bool comb = ed.comb && samples.size() >= 2 && calc_comb(samples, teeth) > 0.0;
    if (comb)
        for (const comb_tooth& k : teeth)
            if (k.defined)
                box.add(k.x0 + unit * k.dx, k.y0 + unit * k.dy);
    const double cross = SVG_CROSS_PIXELS * unit;
    if (ed.markers && t != nullptr && t->count > 0) {
        box.x0 -= cross;
        box.y0 -= cross;
        box.x1 += cross;
        box.y1 += cross;
    }
    const double margin = SVG_MARGIN_PIXELS * unit;
    box.x0 -= margin;
    box.y0 -= margin;
    box.x1 += margin;
    box.y1 += margin;
    const double w = box.x1 - box.x0;
    const double h = box.y1 - box.y0;
    const double px = SVG_PICTURE_SIZE / std::max(w, h);  // pixels of the picture per unit

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + number_text(std::ceil(w * px)) +
           "\" height=\"" + number_text(std::ceil(h * px)) + "\" viewBox=\"" + xy_text(box.x0, box.y0) + " " +
           xy_text(w, h) + "\">\n";
    out += "<rect x=\"" + number_text(box.x0) + "\" y=\"" + number_text(box.y0) + "\" width=\"" + number_text(w) +
           "\" height=\"" + number_text(h) + "\" fill=\"#ffffff\"/>\n";
    if (comb) {
        std::string d;
        for (const comb_tooth& k : teeth)
            if (k.defined)
                d += (d.empty() ? "M " : " M ") + xy_text(k.x0, k.y0) + " l " + xy_text(unit * k.dx, unit * k.dy);
        out += svg_path(d, PEN_COMB);
    }
    if (const std::string r = samples_path(reference); !r.empty()) {
        out += svg_path(r, PEN_REFERENCE);
        // where the two curves are farthest apart
        const curve_distance& gap = ed.reference_distance;
        if (gap.defined && gap.distance > 0.0)
            out += svg_path("M " + xy_text(gap.at_a.p[0], gap.at_a.p[1]) + " L " +
                                xy_text(gap.at_b.p[0], gap.at_b.p[1]),
                            PEN_REFERENCE);
    }
    // the curve through its samples, in trajectory coordinates
    if (const std::string d = samples_path(samples); !d.empty())
        out += svg_path(d, PEN_CURVE);
    if (plan != nullptr) {
        // The coloured path and the stops' marks, drawn as the window draws
        // them on the picture's pixels (so the marks keep their size) and
        // mapped back to trajectory units, one path per pen.
        const double fine = px;
        const view_xf grid{fine, -fine * box.x0, -fine * box.y0};
        surface over;
        draw_speed_colours(*plan, grid, over);
        int pen = PEN_CURVE;
        std::string d;
        auto flush = [&] {
            if (!d.empty())
                out += svg_path(d, pen);
            d.clear();
        };
        const auto at = [&](const surface_op& op) { return xy_text(box.x0 + op.x / fine, box.y0 + op.y / fine); };
        for (const surface_op& op : over.ops) {
            if (op.op == SURF_PEN) {
                if (op.x != pen) {
                    flush();
                    pen = op.x;
                }
            } else {
                d += (op.op == SURF_MOVE ? (d.empty() ? "M " : " M ") : " L ") + at(op);
            }
        }
        flush();
    }
    if (ed.markers && t != nullptr && t->count > 0) {
        std::string m;
        for (const segtraj* n = t->head; n != nullptr; n = n->next)
            m += (m.empty() ? "M " : " M ") + xy_text(n->pt[0] - cross, n->pt[1]) + " h " + number_text(2 * cross) +
                 " M " + xy_text(n->pt[0], n->pt[1] - cross) + " v " + number_text(2 * cross);
        out += svg_path(m, PEN_CURVE);
    }
    out += "</svg>\n";
    return out;
}

int csv_sample_count(int segments)
{
    return std::max(CSV_MIN_SAMPLES, CSV_SAMPLES_PER_SEGMENT * segments);
}

std::string csv_of_samples(const calc_document& doc)
{
    editor_state ed;
    load_document(ed, doc);
    trajlist* t = ed.traj;
    std::string out = "s,x,y,u,kappa\n";
    if (t->count < 2)
        return out;
    gens_trajlist(t);
    const int n = csv_sample_count(t->count - 1);
    std::vector<curv_sample> curv;
    curvs_trajlist(t, n, curv);
    // one walk along the curve gives each sample's parameter and point
    inits_trajlist(t);
    for (const curv_sample& c : curv) {
        const double u_local = s2u_walk_trajlist(c.s, t);
        double p[2];
        ptu_segtraj(p, u_local, t->cursor);
        const double u = t->cursor->u0 + std::clamp(u_local, 0.0, t->cursor->len);
        out += number_text(c.s) + "," + number_text(p[0]) + "," + number_text(p[1]) + "," + number_text(u) + "," +
               (c.c.defined ? number_text(c.c.kappa) : std::string("nan")) + "\n";
    }
    return out;
}
