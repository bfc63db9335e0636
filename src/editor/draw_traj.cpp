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
    draw_marker(s, traj->head, smoothing);
    if (traj->count < 2)
        return;
    curve_walk walk = start_curve_walk(traj, 1);
    draw_handle(s, traj->head);

    // pen_down: the current position is the last drawn sample. A sample that
    // is no pixel lifts the pen; the next one starts a new piece.
    int qx = 0;
    int qy = 0;
    bool pen_down = to_pixel(traj->head->row(0)[0], qx) && to_pixel(traj->head->row(0)[1], qy);
    if (pen_down)
        move_to(s, qx, qy);
    const segtraj* current = traj->head;
    curve_sample sample;
    while (next_curve_sample(walk, sample)) {
        const bool drawable = to_pixel(sample.p[0], qx) && to_pixel(sample.p[1], qy);
        if (drawable) {
            if (pen_down)
                line_to(s, qx, qy);
            else
                move_to(s, qx, qy);
        }
        pen_down = drawable;
        if (sample.seg != current) {
            current = sample.seg;
            draw_marker(s, sample.seg, smoothing);
            if (drawable)
                move_to(s, qx, qy);
        }
    }
    draw_marker(s, traj->tail, smoothing);
    draw_handle(s, traj->tail);
}
