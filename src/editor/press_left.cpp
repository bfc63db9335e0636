/*
 * Turns a left press into an edit, the start of a drag or a refusal, and reports it as a
 * gesture_outcome. An armed segment toggle is tried first, then Ctrl + Shift, Ctrl alone, Shift
 * alone and the plain press, each branch returning. A press that picks something leaves its drag
 * state in pending, which pointer_move reads on later moves. The warp functions share one
 * conversion to pixels, which falls back to a redraw.
 */
#include "editor/edit_guards.h"
#include "editor/gestures.h"

namespace {

constexpr double WARP_MIN = -32768.0;
constexpr double WARP_MAX = 65535.0;

// The warp onto a handle goes to the pixel where it is drawn.
gesture_outcome handle_warp(const editor_state& ed, const segtraj* node)
{
    int px = 0;
    int py = 0;
    // A handle without a drawable position only loses its warp: the drag state set by press_left
    // stays in pending.
    if (!handle_pos(ed.view, node, px, py))
        return gesture_outcome{GESTURE_REDRAW, 0, 0};
    return warp_to_pixel(px, py);
}

}  // namespace

gesture_outcome warp_to_pixel(double px, double py)
{
    gesture_outcome out;
    // The upper bound is open at WARP_MAX + 1, so 65535.7 passes and 65536.0 does not. A NaN fails
    // each comparison, and to_pixel is then not called.
    const bool in_range = px >= WARP_MIN && px < WARP_MAX + 1.0 && py >= WARP_MIN && py < WARP_MAX + 1.0;
    if (in_range && to_pixel(px, out.x) && to_pixel(py, out.y))
        out.kind = GESTURE_WARP;
    else
        out = gesture_outcome{GESTURE_REDRAW, 0, 0};
    return out;
}

gesture_outcome warp_outcome(const view_xf& v, double x, double y)
{
    double px = 0.0;
    double py = 0.0;
    to_screen(v, x, y, px, py);
    return warp_to_pixel(px, py);
}

gesture_outcome fail_outcome()
{
    return gesture_outcome{GESTURE_FAIL, 0, 0};
}

gesture_outcome press_left(editor_state& ed, double px, double py, bool ctrl_shift, bool ctrl, bool shift)
{
    // A warm drag still open is closed before anything is picked, so the press works on the
    // recomputed trajectory.
    end_warm_drag(ed);
    double x = 0.0;
    double y = 0.0;
    to_traj(ed.view, px, py, x, y);
    // An armed segment toggle takes the press whatever the modifiers, and
    // stays armed after a refusal.
    if (ed.pending == PEND_LINE || ed.pending == PEND_CIRCLE) {
        const edit_status r = ed.pending == PEND_LINE ? toggle_line(ed, x, y) : toggle_circle(ed, x, y);
        return r == EDIT_OK ? gesture_outcome{GESTURE_REDRAW, 0, 0} : fail_outcome();
    }
    if (ctrl_shift) {
        const edit_status r = delete_point(ed, x, y);
        if (r == EDIT_OK)
            return warp_outcome(ed.view, x, y);
        // A refused recomputation has put pending back with the rest.
        if (r == EDIT_REFUSED)
            ed.pending = PEND_IDLE;
        return fail_outcome();
    }
    if (ctrl) {
        ed.pending = PEND_IDLE;
        refuse(ed, "Ctrl + clic gauche n'a pas d'effet (Ctrl + Shift + clic gauche supprime un point)");
        return fail_outcome();
    }
    if (shift) {
        // The command is tested first: pick_handle does not run under a command that does not move
        // points. A start or end handle found here is refused like an empty spot.
        if (command_moves_points(ed.cont_cmd) && pick_handle(ed, x, y) == PICK_POINT) {
            ed.pending = PEND_PREC;
            ed.refusal.clear();
            return gesture_outcome{};
        }
        ed.pending = PEND_IDLE;
        refuse(ed, command_moves_points(ed.cont_cmd)
                       ? "aucun point sous le pointeur"
                       : "le rayon de précision ne se règle qu'en « C2 lissante », « C3 lissante » et en tolérance");
        return fail_outcome();
    }
    const int picked = pick_handle(ed, x, y);
    if (picked != PICK_NONE)
        ed.refusal.clear();
    switch (picked) {
    case PICK_START_TGT:
        ed.pending = PEND_START_TGT;
        set_start_code(ed, CMD_START_TANGENT);
        return handle_warp(ed, ed.traj->head);
    case PICK_POINT: ed.pending = PEND_POINT; return warp_outcome(ed.view, x, y);
    case PICK_END_TGT:
        ed.pending = PEND_END_TGT;
        set_end_code(ed, CMD_END_TANGENT);
        return handle_warp(ed, ed.traj->tail);
    default:
        ed.pending = PEND_IDLE;
        refuse(ed, "aucun point ni poignée sous le pointeur");
        return fail_outcome();
    }
}
