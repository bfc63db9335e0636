// The mark a pointer over a plot puts on the main window's curve.
#include "work/plot_mark.h"

void draw_curve_mark(surface& s, const curve_mark& m, const view_xf& v)
{
    int x = 0;
    int y = 0;
    if (!m.on || !view_pixel(v, m.x, m.y, x, y))
        return;
    constexpr int r = CURVE_MARK_SIZE;
    move_to(s, x - r, y);
    line_to(s, x, y - r);
    line_to(s, x + r, y);
    line_to(s, x, y + r);
    line_to(s, x - r, y);
}
