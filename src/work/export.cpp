// Exported files: the drawing as SVG, samples along arc length as CSV.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "work/export.h"

#include "eval/eval.h"
#include "request/calc_request.h"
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

std::string svg_of_drawing(const surface& s, int width, int height)
{
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // the lines through pixel centres, from the current position as on a
    // device context (the origin at first); a move starts a subpath only
    // where a line follows it, a change of pen starts a new path
    std::string d;
    int pen = PEN_CURVE;
    auto flush = [&] {
        if (d.empty())
            return;
        const unsigned rgb = pen_rgb(pen);
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", rgb & 0xffffffu);
        out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"1\" stroke-linecap=\"butt\"/>\n";
        d.clear();
    };
    bool moved = true;
    int cx = 0, cy = 0;
    auto xy = [](int x, int y) { return number_text(x + 0.5) + " " + number_text(y + 0.5); };
    for (const surface_op& op : s.ops) {
        switch (op.op) {
        case SURF_LINE:
            if (moved || d.empty())
                d += (d.empty() ? "M " : " M ") + xy(cx, cy);
            d += " L " + xy(op.x, op.y);
            moved = false;
            cx = op.x;
            cy = op.y;
            break;
        case SURF_MOVE:
            moved = true;
            cx = op.x;
            cy = op.y;
            break;
        default:  // SURF_PEN: the position stays
            if (op.x != pen) {
                flush();
                pen = op.x;
            }
            break;
        }
    }
    flush();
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
