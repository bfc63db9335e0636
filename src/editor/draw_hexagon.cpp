/*
 * Draws a closed hexagon with corners r above and below the centre; for r = 10, c is 8 and h is 5.
 */
#include "editor/editor.h"

void draw_hexagon(surface& s, int x, int y, int r)
{
    if (r < 2)
        return;
    const int c = static_cast<int>(0.867 * r);
    const int h = r / 2;
    move_to(s, x + c, y - h);
    line_to(s, x + c, y + h);
    line_to(s, x, y + r);
    line_to(s, x - c, y + h);
    line_to(s, x - c, y - h);
    line_to(s, x, y - r);
    line_to(s, x + c, y - h);
}
