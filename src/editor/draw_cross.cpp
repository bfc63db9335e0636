/*
 * Draws two small markers centred on a pixel: a cross with four-pixel arms and a closed two-pixel
 * square.
 */
#include "editor/editor.h"

void draw_cross(surface& s, int x, int y)
{
    move_to(s, x - 4, y);
    line_to(s, x + 4, y);
    move_to(s, x, y - 4);
    line_to(s, x, y + 4);
}

void draw_dot(surface& s, int x, int y)
{
    move_to(s, x - 1, y - 1);
    line_to(s, x + 1, y - 1);
    line_to(s, x + 1, y + 1);
    line_to(s, x - 1, y + 1);
    line_to(s, x - 1, y - 1);
}
