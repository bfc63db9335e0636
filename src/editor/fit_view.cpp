#include <algorithm>
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

// The node box is drawn onto this many pixels to measure the whole drawing:
// fine enough that truncation is lost in the margin, far enough from the
// renderer's range that the curve may bulge well beyond the nodes.
constexpr double MEASURE_PIXELS = 1e6;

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

}  // namespace

bool fit_view(editor_state& ed, int width, int height)
{
    if (width <= 0 || height <= 0 || ed.traj == nullptr)
        return false;
    const node_box nodes = bound_nodes(ed.traj);
    if (nodes.empty)
        return false;
    // One point has no extent: its cross alone must not set the scale.
    const node_box b = ed.traj->count >= 2 ? bound_drawing(ed, nodes) : nodes;
    const double bw = b.x1 - b.x0;
    const double bh = b.y1 - b.y0;
    const double room = 1.0 - 2.0 * VIEW_FIT_MARGIN;
    double scale = ed.view.scale;
    if (bw > 0.0 || bh > 0.0) {
        scale = VIEW_MAX_SCALE;
        if (bw > 0.0)
            scale = std::min(scale, room * width / bw);
        if (bh > 0.0)
            scale = std::min(scale, room * height / bh);
        scale = std::max(scale, VIEW_MIN_SCALE);
    }
    view_xf v;
    v.scale = scale;
    v.off_x = 0.5 * width - scale * 0.5 * (b.x0 + b.x1);
    v.off_y = 0.5 * height - scale * 0.5 * (b.y0 + b.y1);
    if (!view_allowed(ed, v))
        return false;
    ed.view = v;
    return true;
}

bool fit_view_if_outside(editor_state& ed, int width, int height)
{
    reset_view(ed);
    const node_box b = bound_nodes(ed.traj);
    const bool inside = b.x0 >= 0.0 && b.y0 >= 0.0 && b.x1 < width && b.y1 < height;
    if (!b.empty && !inside)
        fit_view(ed, width, height);
    return true;
}
