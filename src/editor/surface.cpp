/*
 * Records drawing calls by appending them to ops in order, without drawing anything.
 */
#include "editor/editor.h"

void move_to(surface& s, int x, int y)
{
    s.ops.push_back({SURF_MOVE, x, y});
}

void line_to(surface& s, int x, int y)
{
    s.ops.push_back({SURF_LINE, x, y});
}

void select_pen(surface& s, int pen)
{
    s.ops.push_back({SURF_PEN, pen, 0});
}
