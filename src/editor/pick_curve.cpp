#include "editor/editor.h"
#include "eval/eval.h"

int pick_curve(editor_state& ed, double& x, double& y)
{
    trajlist* traj = ed.traj;
    ed.cur = traj->head;
    if (traj->count == 0)
        return 1;
    if (traj->count == 1) {
        x = traj->head->pt[0];
        y = traj->head->pt[1];
        return 0;
    }
    const double x0 = x;
    const double y0 = y;
    double best = 1e100;
    initu_trajlist(traj);
    const double step = traj->ulen / CURVE_SAMPLES;
    for (int i = 0; i <= CURVE_SAMPLES; ++i) {
        const double u = i * step;
        double p[2];
        ptu_trajlist(p, u, traj);
        segtraj* node = locu_trajlist(u, traj);
        const double d = (p[0] - x0) * (p[0] - x0) + (p[1] - y0) * (p[1] - y0);
        if (d < best) {
            best = d;
            ed.cur = node;
            x = p[0];
            y = p[1];
        }
    }
    return 0;
}
