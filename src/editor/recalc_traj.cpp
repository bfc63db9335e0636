#include "compute/compute.h"
#include "editor/editor.h"
#include "eval/eval.h"

void recalc_traj(editor_state& ed)
{
    const calc_settings& s = ed.settings;
    calc_trajlist(ed.traj, s.start_code, s.end_code, s.cont_type, s.bi_option, s.tri_option, s.n_option, s.c1n1,
                  s.cmuc, s.cliss);
    if (ed.traj->count >= 2) {
        // The end tangent shown by the end handle, and imposed under "Tangente".
        const segtraj* last = ed.traj->tail->prev;
        d1Mdu_segtraj(ed.traj->tail->row(1), last->len, last);
    }
}
