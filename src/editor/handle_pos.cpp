/*
 * Computes the pixel at which a node's tangent handle is drawn.
 */
#include "editor/edit_guards.h"
#include "editor/editor.h"

bool handle_pos(const view_xf& v, const segtraj* node, int& hx, int& hy)
{
    const double* r0 = node->row(0);
    const double* r1 = node->row(1);
    // Row 0 (10, 20) with row 1 (2, -1) gives (70, -10) before the view.
    return view_pixel(v, 30 * r1[0] + r0[0], 30 * r1[1] + r0[1], hx, hy);
}

bool handle_pos(const segtraj* node, int& hx, int& hy)
{
    return handle_pos(view_xf{}, node, hx, hy);
}
