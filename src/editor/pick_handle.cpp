#include "editor/editor.h"

pick_result pick_handle(editor_state& ed, double& x, double& y)
{
    const double x0 = x;
    const double y0 = y;
    if (pick_point(ed, x, y) != EDIT_OK)
        return PICK_NONE;
    const trajlist* traj = ed.traj;
    if (traj->count < 2)
        return PICK_POINT;
    auto dist2 = [&](double px, double py) { return (px - x0) * (px - x0) + (py - y0) * (py - y0); };
    double best = dist2(x, y);
    pick_result result = PICK_POINT;
    // A handle is picked where it is drawn: at its pixel under the view. A
    // handle on the pixel of the nearest point is hidden under that point's
    // cross (a handle shorter than a pixel when zoomed out): the point wins,
    // as it already does on a tie at equal distances.
    int nx = 0;
    int ny = 0;
    const bool point_drawn = view_pixel(ed.view, x, y, nx, ny);
    auto handle_at = [&](const segtraj* node, double& hx, double& hy) {
        int px = 0;
        int py = 0;
        if (!handle_pos(ed.view, node, px, py) || (point_drawn && px == nx && py == ny))
            return false;
        to_traj(ed.view, px, py, hx, hy);
        return true;
    };
    double hx = 0.0;
    double hy = 0.0;
    if (handle_at(traj->head, hx, hy) && dist2(hx, hy) < best) {
        best = dist2(hx, hy);
        result = PICK_START_TGT;
        x = hx;
        y = hy;
    }
    if (handle_at(traj->tail, hx, hy) && dist2(hx, hy) < best) {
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
