#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

namespace {

// How the markers are drawn under the continuity type in force.
struct marker_style {
    bool radius;  // the hexagon of the precision radius (the types that move points)
    bool moved;   // the moved passage point as a dot (the tolerance types)
};

// Under the tolerance types the hexagon is drawn around the circle (its
// sides touch it), so that every passage point the circle allows lies
// inside; the smoothing types draw it inside the circle.
constexpr double HEXAGON_AROUND_CIRCLE = 1.1547005383792515;  // 2 / sqrt(3)

// Cross at the given point, the hexagon of its precision radius, and the
// dot of the moved passage point (row 0), which lies inside the circle;
// nothing while the markers are hidden.
void draw_marker(surface& s, const segtraj* node, marker_style style, const view_xf& v, bool shown)
{
    if (!shown)
        return;
    int x = 0;
    int y = 0;
    if (!view_pixel(v, node->pt[0], node->pt[1], x, y))
        return;
    draw_cross(s, x, y);
    int r = 0;
    const double hexagon = node->prec * v.scale * (style.moved ? HEXAGON_AROUND_CIRCLE : 1.0);
    if (style.radius && to_pixel(hexagon, r))
        draw_hexagon(s, x, y, r);
    int dx = 0;
    int dy = 0;
    if (style.moved && view_pixel(v, node->row(0)[0], node->row(0)[1], dx, dy))
        draw_dot(s, dx, dy);
}

// The markers drawn along a polyline: at the start of every node's segment.
struct sample_markers {
    const segtraj* head;  // the first node, whose passage point starts the polyline
    marker_style style;
    bool shown;
};

// A polyline through the samples, broken where a sample is no pixel. With
// markers, the polyline starts at the head's passage point, and where a
// sample lies on a new node's segment that node's marker is drawn and the
// pen comes back to the sample.
void draw_samples(surface& s, const std::vector<curve_sample>& samples, const view_xf& v,
                  const sample_markers* markers)
{
    // pen_down: the current position is the last drawn sample. A sample that
    // is no pixel lifts the pen; the next one starts a new piece.
    bool pen_down = false;
    const segtraj* current = markers != nullptr ? markers->head : nullptr;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const curve_sample& sample = samples[i];
        const double* p = i == 0 && markers != nullptr ? markers->head->row(0) : sample.p;
        int x = 0;
        int y = 0;
        const bool drawable = view_pixel(v, p[0], p[1], x, y);
        // the record line_to or move_to makes, written here: one per sample
        if (drawable)
            s.ops.push_back({pen_down ? SURF_LINE : SURF_MOVE, x, y});
        pen_down = drawable;
        if (markers != nullptr && i > 0 && sample.seg != current) {
            current = sample.seg;
            draw_marker(s, sample.seg, markers->style, v, markers->shown);
            if (drawable)
                move_to(s, x, y);
        }
    }
}

}  // namespace

// Every tooth times f.
static void scale_teeth(std::vector<comb_tooth>& teeth, double f)
{
    for (comb_tooth& t : teeth) {
        t.dx *= f;
        t.dy *= f;
    }
}

// The reference under the trajectory: its comb (on the trajectory's comb
// scale, both combs then sharing the smaller of their scales so that equal
// curvatures have equal teeth), its curve, and the segment between the
// places where the two curves are farthest apart. Ends on PEN_CURVE.
static void draw_reference(editor_state& ed, const view_xf& v, surface& s)
{
    // reference_ok: its check left its samples
    if (ed.comb) {
        const double scale = calc_comb(ed.reference_samples, ed.reference_teeth);
        if (scale > 0.0 && ed.comb_scale > 0.0) {
            if (scale < ed.comb_scale) {
                scale_teeth(ed.teeth, scale / ed.comb_scale);
                ed.comb_scale = scale;
            } else {
                scale_teeth(ed.reference_teeth, ed.comb_scale / scale);
            }
        }
        if (scale > 0.0) {
            select_pen(s, PEN_REFERENCE_COMB);
            draw_comb(s, ed.reference_teeth, v);
        }
    }
    select_pen(s, PEN_REFERENCE);
    draw_samples(s, ed.reference_samples, v, nullptr);
    const curve_distance& d = ed.reference_distance;
    int ax = 0, ay = 0, bx = 0, by = 0;
    if (d.defined && view_pixel(v, d.at_a.p[0], d.at_a.p[1], ax, ay) &&
        view_pixel(v, d.at_b.p[0], d.at_b.p[1], bx, by)) {
        move_to(s, ax, ay);
        line_to(s, bx, by);
    }
    select_pen(s, PEN_CURVE);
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
    const marker_style style{command_moves_points(ed.cont_cmd), command_is_tolerance(ed.cont_cmd)};
    // The samples of the last check, or one walk of the curve: its samples
    // serve the comb and the polyline alike.
    ed.comb_scale = 0.0;
    if (traj->count >= 2 && !ed.samples_walked)
        collect_curve_samples(traj, ed.samples);
    if (ed.comb && traj->count >= 2)
        ed.comb_scale = calc_comb(ed.samples, ed.teeth);
    if (ed.reference_on && ed.reference_ok && traj->count >= 2)
        draw_reference(ed, v, s);
    // Before the curve, so that the curve stays on top; a straight curve has
    // no comb.
    if (ed.comb_scale > 0.0) {
        select_pen(s, PEN_COMB);
        draw_comb(s, ed.teeth, v);
        select_pen(s, PEN_CURVE);
    }
    draw_marker(s, traj->head, style, v, ed.markers);
    if (traj->count < 2)
        return;
    draw_handle(s, traj->head, v);

    const sample_markers markers{traj->head, style, ed.markers};
    draw_samples(s, ed.samples, v, &markers);
    draw_marker(s, traj->tail, style, v, ed.markers);
    draw_handle(s, traj->tail, v);
}
