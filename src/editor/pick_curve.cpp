/*
 * Finds the curve sample nearest to a position by walking the whole curve.
 */
#include "editor/editor.h"

edit_status pick_curve(editor_state& ed, double& x, double& y)
{
    trajlist* traj = ed.traj;
    ed.cur = traj->head;
    if (traj->count == 0)
        return EDIT_REFUSED;
    if (traj->count == 1) {
        x = traj->head->pt[0];
        y = traj->head->pt[1];
        return EDIT_OK;
    }
    // Saved because x and y are overwritten during the search.
    const double x0 = x;
    const double y0 = y;
    double best = 1e100;
    curve_walk walk = start_curve_walk(traj, 0);
    curve_sample sample;
    while (next_curve_sample(walk, sample)) {
        const double* p = sample.p;
        const double d = (p[0] - x0) * (p[0] - x0) + (p[1] - y0) * (p[1] - y0);
        // The strict test keeps the earlier sample on a tie, as where two segments meet.
        if (d < best) {
            best = d;
            ed.cur = sample.seg;
            x = p[0];
            y = p[1];
        }
    }
    return EDIT_OK;
}
