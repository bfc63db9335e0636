/*
 * Samples a trajectory at evenly spaced parameters, from its start to ulen.
 */
#include "editor/editor.h"
#include "eval/eval.h"

constexpr int DRAW_SAMPLES = 200;

void sample_traj(trajlist* traj, std::vector<traj_sample>& out)
{
    out.clear();
    const segtraj* head = traj->head;
    out.push_back({0.0, head, head->row(0)[0], head->row(0)[1]});
    initu_trajlist(traj);
    // The divisor has to equal DRAW_SAMPLES for the last sample to fall on ulen: ulen 50 gives
    // steps of 0.25, and 200 of them make 50.
    const double step = traj->ulen / 200.0;
    for (int i = 1; i <= DRAW_SAMPLES; ++i) {
        const double u = i * step;
        double p[2];
        ptu_trajlist(p, u, traj);
        out.push_back({u, locu_trajlist(u, traj), p[0], p[1]});
    }
}
