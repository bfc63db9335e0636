#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

bool tooth_end(const comb_tooth& t, int& x, int& y)
{
    return t.defined && to_pixel(t.x1, x) && to_pixel(t.y1, y);
}

}  // namespace

void draw_comb(surface& s, const std::vector<comb_tooth>& teeth)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    for (const comb_tooth& t : teeth) {
        if (tooth_end(t, x1, y1) && to_pixel(t.x0, x0) && to_pixel(t.y0, y0)) {
            move_to(s, x0, y0);
            line_to(s, x1, y1);
        }
    }
    bool pen_down = false;
    for (const comb_tooth& t : teeth) {
        const bool drawable = tooth_end(t, x1, y1);
        if (drawable) {
            if (pen_down)
                line_to(s, x1, y1);
            else
                move_to(s, x1, y1);
        }
        pen_down = drawable;
    }
}
