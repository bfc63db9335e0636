#include "editor/edit_guards.h"
#include "editor/editor.h"

bool handle_pos(const segtraj* node, int& hx, int& hy)
{
    const double* r0 = node->row(0);
    const double* r1 = node->row(1);
    int x = 0;
    int y = 0;
    if (!to_pixel(30 * r1[0] + r0[0], x) || !to_pixel(30 * r1[1] + r0[1], y))
        return false;
    hx = x;
    hy = y;
    return true;
}
