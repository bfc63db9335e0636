/*
 * Draws the curvature comb in two passes over the teeth: first each tooth as a line of its own,
 * then the envelope through their tips, broken wherever a tooth is undefined or one of its ends is
 * no pixel.
 */
#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

// The pixels of a tooth's two ends under the view.
bool tooth_pixels(const comb_tooth& t, const view_xf& v, int& x0, int& y0, int& x1, int& y1)
{
    if (!t.defined)
        return false;
    double sx = 0.0;
    double sy = 0.0;
    to_screen(v, t.x0, t.y0, sx, sy);
    // dx and dy are already in pixels, so they are added after the view transform and zooming
    // leaves them unscaled.
    return to_pixel(sx, x0) && to_pixel(sy, y0) && to_pixel(sx + t.dx, x1) && to_pixel(sy + t.dy, y1);
}

}  // namespace

void draw_comb(surface& s, const std::vector<comb_tooth>& teeth, const view_xf& v)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    for (const comb_tooth& t : teeth) {
        if (tooth_pixels(t, v, x0, y0, x1, y1)) {
            move_to(s, x0, y0);
            line_to(s, x1, y1);
        }
    }
    bool pen_down = false;
    for (const comb_tooth& t : teeth) {
        const bool drawable = tooth_pixels(t, v, x0, y0, x1, y1);
        if (drawable) {
            if (pen_down)
                line_to(s, x1, y1);
            else
                move_to(s, x1, y1);
        }
        pen_down = drawable;
    }
}
