#include <algorithm>
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

// The node box is drawn onto this many pixels to measure the whole drawing:
// fine enough that truncation is lost in the margin, far enough from the
// renderer's range that the curve may bulge well beyond the nodes.
constexpr double MEASURE_PIXELS = 1e6;
// Rounds of fitting the overhang of what keeps its size in pixels.
constexpr int FIT_ROUNDS = 4;

// The box of the whole drawing in trajectory coordinates: the nodes, and
// everything the renderer draws (curve samples, hexagons), measured with its
// own sample sequence.
node_box bound_drawing(editor_state& ed, const node_box& nodes)
{
    const double extent = std::max(nodes.x1 - nodes.x0, nodes.y1 - nodes.y0);
    view_xf m;
    m.scale = extent > 0.0 ? MEASURE_PIXELS / extent : 1.0;
    m.off_x = -m.scale * nodes.x0;
    m.off_y = -m.scale * nodes.y0;
    surface s;
    draw_traj(ed, m, s);
    node_box b = nodes;
    for (const surface_op& op : s.ops) {
        if (op.op == SURF_PEN)
            continue;
        double x = 0.0;
        double y = 0.0;
        to_traj(m, op.x, op.y, x, y);
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

// How far the drawing at a view reaches beyond its trajectory box, in
// pixels: the crosses, arrow heads and comb teeth keep their size in pixels
// whatever the zoom.
struct overhang {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

overhang measure_overhang(editor_state& ed, const view_xf& v, const node_box& b)
{
    double sx0 = 0.0, sy0 = 0.0, sx1 = 0.0, sy1 = 0.0;
    to_screen(v, b.x0, b.y0, sx0, sy0);
    to_screen(v, b.x1, b.y1, sx1, sy1);
    surface s;
    draw_traj(ed, v, s);
    overhang o;
    for (const surface_op& op : s.ops) {
        if (op.op == SURF_PEN)
            continue;
        o.left = std::max(o.left, sx0 - op.x);
        o.top = std::max(o.top, sy0 - op.y);
        o.right = std::max(o.right, op.x - sx1);
        o.bottom = std::max(o.bottom, op.y - sy1);
    }
    return o;
}

// The view that shows the trajectory box b, plus the overhang, centred in the
// client area within the margin. A box without extent keeps the scale.
view_xf centre_box(const node_box& b, const overhang& o, double scale, int width, int height)
{
    const double bw = b.x1 - b.x0;
    const double bh = b.y1 - b.y0;
    const double room = 1.0 - 2.0 * VIEW_FIT_MARGIN;
    // The overhang takes its pixels first, but never more than half the room.
    const double room_w = std::max(room * width - o.left - o.right, 0.5 * room * width);
    const double room_h = std::max(room * height - o.top - o.bottom, 0.5 * room * height);
    if (bw > 0.0 || bh > 0.0) {
        scale = VIEW_MAX_SCALE;
        if (bw > 0.0)
            scale = std::min(scale, room_w / bw);
        if (bh > 0.0)
            scale = std::min(scale, room_h / bh);
        scale = std::max(scale, VIEW_MIN_SCALE);
    }
    view_xf v;
    v.scale = scale;
    v.off_x = 0.5 * width - scale * 0.5 * (b.x0 + b.x1) + 0.5 * (o.left - o.right);
    v.off_y = 0.5 * height - scale * 0.5 * (b.y0 + b.y1) + 0.5 * (o.top - o.bottom);
    return v;
}

}  // namespace

view_outcome fit_view(editor_state& ed, int width, int height)
{
    if (width <= 0 || height <= 0 || ed.traj == nullptr)
        return VIEW_KEPT;
    const node_box nodes = bound_nodes(ed.traj);
    if (nodes.empty)
        return VIEW_KEPT;
    // One point has no extent: its cross alone must not set the scale.
    const node_box b = ed.traj->count >= 2 ? bound_drawing(ed, nodes) : nodes;
    // Fit the box alone, then make room for the overhang measured at that
    // view. A tooth or an arrow sticks out of the box by its pixel length
    // less its anchor's distance to the box edge, which shrinks with the
    // scale: a few rounds settle it.
    view_xf v = centre_box(b, overhang{}, ed.view.scale, width, height);
    for (int round = 0; round < FIT_ROUNDS; ++round) {
        const view_xf next = centre_box(b, measure_overhang(ed, v, b), ed.view.scale, width, height);
        const bool settled = std::fabs(next.scale - v.scale) * std::max(b.x1 - b.x0, b.y1 - b.y0) < 0.5;
        v = next;
        if (settled)
            break;
    }
    if (!view_allowed(ed, v))
        return VIEW_KEPT;
    ed.view = v;
    return VIEW_SET;
}

view_outcome fit_view_if_outside(editor_state& ed, int width, int height)
{
    reset_view(ed);
    const node_box b = bound_nodes(ed.traj);
    const bool inside = b.x0 >= 0.0 && b.y0 >= 0.0 && b.x1 < width && b.y1 < height;
    if (!b.empty && !inside)
        fit_view(ed, width, height);
    return VIEW_SET;
}
