#include "editor/clip_surface.h"

#include <cmath>

namespace {

// Liang-Barsky: the parameter range [t0, t1] of the line from (x0, y0) by
// (dx, dy) inside the box; false when it misses the box.
bool clip_range(double x0, double y0, double dx, double dy, const clip_box& b, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - b.left, b.right - x0, y0 - b.top, b.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;  // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    return true;
}

int round_pixel(double v)
{
    return static_cast<int>(std::lround(v));
}

bool inside(int x, int y, const clip_box& b)
{
    return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

}  // namespace

namespace {

// Whether every position of the drawing lies inside the box, the device's
// start at the origin too when a line leaves from it: then clipping gives
// the drawing back unchanged. One pass without branches on the positions.
bool wholly_inside(const surface& in, const clip_box& b)
{
    bool in_box = true;
    for (const surface_op& op : in.ops) {
        const bool position = op.op != SURF_PEN;
        in_box &= !position || (op.x >= b.left && op.x <= b.right && op.y >= b.top && op.y <= b.bottom);
    }
    for (const surface_op& op : in.ops) {
        if (op.op == SURF_LINE)
            return in_box && inside(0, 0, b);
        if (op.op == SURF_MOVE)
            break;
    }
    return in_box;
}

}  // namespace

void clip_surface(const surface& in, const clip_box& box, surface& out)
{
    if (wholly_inside(in, box)) {
        out.ops.assign(in.ops.begin(), in.ops.end());
        return;
    }
    out.ops.clear();
    // the device's position in the input, and the last one written
    int cx = 0;
    int cy = 0;
    int wx = 0;
    int wy = 0;
    for (const surface_op& op : in.ops) {
        if (op.op == SURF_PEN) {
            out.ops.push_back(op);
            continue;
        }
        if (op.op == SURF_MOVE) {
            cx = op.x;
            cy = op.y;
            // kept as it is inside the box, so that a drawing wholly inside
            // comes out unchanged
            if (inside(op.x, op.y, box)) {
                out.ops.push_back(op);
                wx = op.x;
                wy = op.y;
            }
            continue;
        }
        if (inside(cx, cy, box) && inside(op.x, op.y, box)) {
            // wholly inside: the line as it is (what clipping it would give)
            if (cx != wx || cy != wy)
                out.ops.push_back({SURF_MOVE, cx, cy});
            out.ops.push_back(op);
            cx = wx = op.x;
            cy = wy = op.y;
            continue;
        }
        const double x0 = cx;
        const double y0 = cy;
        const double dx = double(op.x) - x0;
        const double dy = double(op.y) - y0;
        cx = op.x;
        cy = op.y;
        double t0 = 0.0;
        double t1 = 0.0;
        if (!clip_range(x0, y0, dx, dy, box, t0, t1))
            continue;
        // an end inside the box keeps its exact pixel
        const int sx = t0 == 0.0 ? int(x0) : round_pixel(x0 + t0 * dx);
        const int sy = t0 == 0.0 ? int(y0) : round_pixel(y0 + t0 * dy);
        const int ex = t1 == 1.0 ? op.x : round_pixel(x0 + t1 * dx);
        const int ey = t1 == 1.0 ? op.y : round_pixel(y0 + t1 * dy);
        if (sx != wx || sy != wy)
            out.ops.push_back({SURF_MOVE, sx, sy});
        out.ops.push_back({SURF_LINE, ex, ey});
        wx = ex;
        wy = ey;
    }
}
