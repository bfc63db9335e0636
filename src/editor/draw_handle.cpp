#include <cmath>

#include "editor/editor.h"

void draw_handle(surface& s, const segtraj* node, const view_xf& v)
{
    const double* r0 = node->row(0);
    const double* t = node->row(1);
    int x0 = 0;
    int y0 = 0;
    if (!view_pixel(v, r0[0], r0[1], x0, y0))
        return;
    move_to(s, x0, y0);
    int hx = 0;
    int hy = 0;
    if (!handle_pos(v, node, hx, hy))
        return;
    line_to(s, hx, hy);
    // The arrow head keeps its size in pixels; the view's uniform scale
    // leaves the tangent's direction as it is.
    const double n = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    // A zero tangent has no direction for the arrow head.
    if (!(n > 0.0) || !std::isfinite(n))
        return;
    const int ax = static_cast<int>(8 * t[0] / n);
    const int ay = static_cast<int>(8 * t[1] / n);
    line_to(s, hx - ax - ay, hy - ay + ax);
    move_to(s, hx, hy);
    line_to(s, hx - ax + ay, hy - ay - ax);
}

void draw_handle(surface& s, const segtraj* node)
{
    draw_handle(s, node, view_xf{});
}
