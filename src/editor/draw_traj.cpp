#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

// Cross at the passage point, and in the smoothing modes the hexagon of its
// precision radius; nothing while the markers are hidden.
static void draw_marker(surface& s, const segtraj* node, bool smoothing, const view_xf& v, bool shown)
{
    if (!shown)
        return;
    int x = 0;
    int y = 0;
    if (!view_pixel(v, node->pt[0], node->pt[1], x, y))
        return;
    draw_cross(s, x, y);
    int r = 0;
    if (smoothing && to_pixel(node->prec * v.scale, r))
        draw_hexagon(s, x, y, r);
}

void draw_traj(editor_state& ed, surface& s)
{
    draw_traj(ed, ed.view, s);
}

void draw_traj(editor_state& ed, const view_xf& v, surface& s)
{
    trajlist* traj = ed.traj;
    if (traj == nullptr || traj->count == 0)
        return;
    const bool smoothing = ed.cont_cmd == CMD_C2_SMOOTH || ed.cont_cmd == CMD_C3_SMOOTH;
    // One walk of the curve per drawing: its samples serve the comb and the
    // polyline alike.
    ed.comb_scale = 0.0;
    if (traj->count >= 2)
        collect_curve_samples(traj, ed.samples);
    if (ed.comb && traj->count >= 2)
        ed.comb_scale = calc_comb(ed.samples, ed.teeth);
    // Before the curve, so that the curve stays on top; a straight curve has
    // no comb.
    if (ed.comb_scale > 0.0) {
        select_pen(s, PEN_COMB);
        draw_comb(s, ed.teeth, v);
        select_pen(s, PEN_CURVE);
    }
    draw_marker(s, traj->head, smoothing, v, ed.markers);
    if (traj->count < 2)
        return;
    draw_handle(s, traj->head, v);

    // pen_down: the current position is the last drawn sample. A sample that
    // is no pixel lifts the pen; the next one starts a new piece.
    int qx = 0;
    int qy = 0;
    bool pen_down = view_pixel(v, traj->head->row(0)[0], traj->head->row(0)[1], qx, qy);
    if (pen_down)
        move_to(s, qx, qy);
    const segtraj* current = traj->head;
    for (std::size_t i = 1; i < ed.samples.size(); ++i) {
        const curve_sample& sample = ed.samples[i];
        const bool drawable = view_pixel(v, sample.p[0], sample.p[1], qx, qy);
        if (drawable) {
            if (pen_down)
                line_to(s, qx, qy);
            else
                move_to(s, qx, qy);
        }
        pen_down = drawable;
        if (sample.seg != current) {
            current = sample.seg;
            draw_marker(s, sample.seg, smoothing, v, ed.markers);
            if (drawable)
                move_to(s, qx, qy);
        }
    }
    draw_marker(s, traj->tail, smoothing, v, ed.markers);
    draw_handle(s, traj->tail, v);
}
