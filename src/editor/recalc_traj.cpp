#include "compute/compute.h"
#include "editor/editor.h"
#include "eval/eval.h"

namespace {

void record_input(editor_state& ed)
{
    calc_input& in = ed.last_input;
    const trajlist* t = ed.traj;
    in.recorded = true;
    in.start_code = ed.settings.start_code;
    in.end_code = ed.settings.end_code;
    in.types.clear();  // keeps its storage: no allocation per drag step
    for (const segtraj* n = t->head; n != nullptr; n = n->next)
        in.types.push_back(n->type);
    if (t->head == nullptr)
        return;
    for (int j = 0; j < 2; ++j) {
        in.start_tangent[j] = t->head->row(1)[j];
        in.end_tangent[j] = t->tail->row(1)[j];
    }
}

}  // namespace

void recalc_traj(editor_state& ed)
{
    record_input(ed);
    const calc_settings& s = ed.settings;
    calc_trajlist(ed.traj, s.start_code, s.end_code, s.cont_type, s.bi_option, s.tri_option, s.n_option, s.c1n1,
                  s.cmuc, s.cliss);
    if (ed.traj->count >= 2) {
        // The end tangent shown by the end handle, and imposed under "Tangente".
        const segtraj* last = ed.traj->tail->prev;
        d1Mdu_segtraj(ed.traj->tail->row(1), last->len, last);
    }
}
