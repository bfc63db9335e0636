#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

// Cross at the passage point, and in the smoothing modes the hexagon of its
// precision radius.
static void draw_marker(surface& s, const segtraj* node, bool smoothing)
{
    int x = 0;
    int y = 0;
    if (!to_pixel(node->pt[0], x) || !to_pixel(node->pt[1], y))
        return;
    draw_cross(s, x, y);
    int r = 0;
    if (smoothing && to_pixel(node->prec, r))
        draw_hexagon(s, x, y, r);
}

void draw_traj(editor_state& ed, surface& s)
{
    trajlist* traj = ed.traj;
    if (traj == nullptr || traj->count == 0)
        return;
    const bool smoothing = ed.cont_cmd == CMD_C2_SMOOTH || ed.cont_cmd == CMD_C3_SMOOTH;
    if (traj->count >= 2) {
        sample_traj(traj, ed.samples);
        ed.comb_scale = ed.comb ? calc_comb(ed.samples, ed.teeth) : 0.0;
        // Before the curve, so that the curve stays on top; a straight curve
        // has no comb.
        if (ed.comb_scale > 0.0) {
            select_pen(s, PEN_COMB);
            draw_comb(s, ed.teeth);
            select_pen(s, PEN_CURVE);
        }
    }
    draw_marker(s, traj->head, smoothing);
    if (traj->count < 2)
        return;
    draw_handle(s, traj->head);

    // pen_down: the current position is the last drawn sample. A sample that
    // is no pixel lifts the pen; the next one starts a new piece.
    int qx = 0;
    int qy = 0;
    bool pen_down = to_pixel(ed.samples[0].x, qx) && to_pixel(ed.samples[0].y, qy);
    if (pen_down)
        move_to(s, qx, qy);
    const segtraj* current = traj->head;
    for (std::size_t i = 1; i < ed.samples.size(); ++i) {
        const traj_sample& p = ed.samples[i];
        const bool drawable = to_pixel(p.x, qx) && to_pixel(p.y, qy);
        if (drawable) {
            if (pen_down)
                line_to(s, qx, qy);
            else
                move_to(s, qx, qy);
        }
        pen_down = drawable;
        if (p.seg != current) {
            current = p.seg;
            draw_marker(s, p.seg, smoothing);
            if (drawable)
                move_to(s, qx, qy);
        }
    }
    draw_marker(s, traj->tail, smoothing);
    draw_handle(s, traj->tail);
}
