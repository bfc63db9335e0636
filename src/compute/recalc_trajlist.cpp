/*
 * Runs the computation, then derives the tail's tangent from the finished last segment.
 */
#include "compute/compute.h"
#include "eval/eval.h"

calc_report recalc_trajlist(trajlist* traj, const calc_settings& s)
{
    const calc_report r = try_calc_trajlist(traj, s.start_code, s.end_code, s.cont_type, s.bi_option, s.tri_option,
                                            s.n_option, s.c1n1, s.cmuc, s.cliss);
    // Fewer than two nodes also yields CALC_OK, but leaves no last segment to evaluate.
    if (r.status == CALC_OK && traj->count >= 2) {
        const segtraj* last = traj->tail->prev;
        d1Mdu_segtraj(traj->tail->row(1), last->len, last);
    }
    return r;
}
