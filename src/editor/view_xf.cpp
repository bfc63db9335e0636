/*
 * Maps client pixels back to trajectory coordinates and decides whether a candidate view may be
 * used, by boxing the nodes in trajectory coordinates and checking where the box lands in pixels.
 */
#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

void to_traj(const view_xf& v, double sx, double sy, double& x, double& y)
{
    x = (sx - v.off_x) / v.scale;
    y = (sy - v.off_y) / v.scale;
}

node_box bound_nodes(const trajlist* traj)
{
    node_box b;
    auto add = [&b](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        if (b.empty) {
            b = node_box{false, x, y, x, y};
            return;
        }
        b.x0 = std::fmin(b.x0, x);
        b.y0 = std::fmin(b.y0, y);
        b.x1 = std::fmax(b.x1, x);
        b.y1 = std::fmax(b.y1, y);
    };
    if (traj == nullptr)
        return b;
    // Rows 0 and 1 hold a computation's results only from two nodes on.
    const bool computed = traj->count >= 2;
    for (const segtraj* n = traj->head; n != nullptr; n = n->next) {
        add(n->pt[0], n->pt[1]);
        if (computed)
            add(n->row(0)[0], n->row(0)[1]);
    }
    if (computed) {
        // The handle ends lie 30 times row 1 from row 0: (10, 0) with row 1 = (2, 1) adds (70,
        // 30).
        for (const segtraj* n : {traj->head, traj->tail})
            add(n->row(0)[0] + 30 * n->row(1)[0], n->row(0)[1] + 30 * n->row(1)[1]);
    }
    return b;
}

bool view_allowed(const editor_state& ed, const view_xf& v)
{
    // Negated range tests, here and for the offsets, so that NaN is refused too.
    if (!(v.scale >= VIEW_MIN_SCALE && v.scale <= VIEW_MAX_SCALE))
        return false;
    if (!(std::fabs(v.off_x) < VIEW_MAX_OFFSET && std::fabs(v.off_y) < VIEW_MAX_OFFSET))
        return false;
    const node_box b = bound_nodes(ed.traj);
    if (b.empty)
        return true;
    double sx0 = 0.0, sy0 = 0.0, sx1 = 0.0, sy1 = 0.0;
    // The scale is positive by now, so two opposite corners bound every boxed node on screen.
    to_screen(v, b.x0, b.y0, sx0, sy0);
    to_screen(v, b.x1, b.y1, sx1, sy1);
    auto inside = [](double s) { return std::fabs(s) < VIEW_COORD_LIMIT; };
    return inside(sx0) && inside(sy0) && inside(sx1) && inside(sy1);
}

void reset_view(editor_state& ed)
{
    ed.view = view_xf{};
}
