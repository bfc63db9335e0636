#include "compute/compute.h"
#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

edit_status recalc_traj(editor_state& ed)
{
    const calc_settings& s = ed.settings;
    const calc_report r = try_calc_trajlist(ed.traj, s.start_code, s.end_code, s.cont_type, s.bi_option,
                                            s.tri_option, s.n_option, s.c1n1, s.cmuc, s.cliss);
    if (r.status != CALC_OK)
        return EDIT_CALC_FAILED;
    if (ed.traj->count >= 2) {
        // The end tangent shown by the end handle, and imposed under "Tangente".
        const segtraj* last = ed.traj->tail->prev;
        d1Mdu_segtraj(ed.traj->tail->row(1), last->len, last);
    }
    return check_drawable_trajlist(ed.traj);
}

void begin_edit(editor_state& ed)
{
    take_snapshot(ed, ed.before_edit);
}

edit_status finish_edit(editor_state& ed)
{
    const edit_status status = recalc_traj(ed);
    if (status != EDIT_OK)
        restore_snapshot(ed, ed.before_edit);
    return status;
}
