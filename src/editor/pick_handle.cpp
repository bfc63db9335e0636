#include "editor/editor.h"

int pick_handle(editor_state& ed, double& x, double& y)
{
    const double x0 = x;
    const double y0 = y;
    if (pick_point(ed, x, y) != 0)
        return PICK_NONE;
    const trajlist* traj = ed.traj;
    if (traj->count < 2)
        return PICK_POINT;
    auto dist2 = [&](double px, double py) { return (px - x0) * (px - x0) + (py - y0) * (py - y0); };
    double best = dist2(x, y);
    int result = PICK_POINT;
    int hx = 0;
    int hy = 0;
    if (handle_pos(traj->head, hx, hy) && dist2(hx, hy) < best) {
        best = dist2(hx, hy);
        result = PICK_START_TGT;
        x = hx;
        y = hy;
    }
    if (handle_pos(traj->tail, hx, hy) && dist2(hx, hy) < best) {
        result = PICK_END_TGT;
        x = hx;
        y = hy;
    }
    // A handle of a line or arc end segment is fixed by that segment.
    if (result == PICK_START_TGT && traj->head->type < 0)
        return PICK_NONE;
    if (result == PICK_END_TGT && traj->tail->prev->type < 0)
        return PICK_NONE;
    return result;
}
