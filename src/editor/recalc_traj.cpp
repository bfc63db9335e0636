/*
 * Runs the trajectory computation and keeps what is needed to repeat it or undo it. An edit calls
 * begin_edit, changes nodes or settings, then calls finish_edit, which recomputes and puts the
 * snapshot back on failure. recalc_traj records its input before computing, and recalc_recorded
 * loads that record into the nodes and settings to run the same computation again.
 */
#include "compute/compute.h"
#include "editor/edit_guards.h"
#include "editor/editor.h"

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

edit_status recalc_traj(editor_state& ed)
{
    // Must come before the computation, which overwrites row 1 of the tail with the end tangent it
    // finds.
    record_input(ed);
    // Cleared first, so that a failure on either path below leaves the samples marked as not
    // usable.
    ed.samples_walked = false;
    if (recalc_trajlist(ed.traj, ed.settings).status != CALC_OK)
        return EDIT_CALC_FAILED;
    const edit_status status = check_drawable_trajlist(ed.traj, ed.samples);
    ed.samples_walked = status == EDIT_OK;
    // A refused computation is put back by a snapshot, which recomputes the
    // reference itself.
    if (status == EDIT_OK)
        recalc_reference(ed);
    return status;
}

void begin_edit(editor_state& ed)
{
    take_snapshot(ed, ed.before_edit);
}

edit_status finish_edit(editor_state& ed)
{
    const edit_status status = recalc_traj(ed);
    if (status != EDIT_OK) {
        restore_snapshot(ed, ed.before_edit);
        ed.refusal = recalc_refusal(status);
    } else {
        ed.refusal.clear();
    }
    return status;
}

edit_status recalc_recorded(editor_state& ed)
{
    const calc_input& in = ed.last_input;
    trajlist* t = ed.traj;
    // Types are matched to nodes by position, so a record of 5 types cannot serve a list of 6
    // nodes; the current state is computed instead.
    if (!in.recorded || in.types.size() != static_cast<std::size_t>(t->count))
        return recalc_traj(ed);
    std::size_t i = 0;
    for (segtraj* n = t->head; n != nullptr; n = n->next)
        n->type = in.types[i++];
    if (t->head != nullptr)
        for (int j = 0; j < 2; ++j) {
            t->head->row(1)[j] = in.start_tangent[j];
            t->tail->row(1)[j] = in.end_tangent[j];
        }
    // the constraints picked for the next computation stay as they are
    const int next_start = ed.settings.start_code;
    const int next_end = ed.settings.end_code;
    // recalc_traj reads the codes from the settings and records them again, so last_input ends up
    // holding the same codes.
    ed.settings.start_code = in.start_code;
    ed.settings.end_code = in.end_code;
    const edit_status status = recalc_traj(ed);
    // Put back whatever the status, so a failed recomputation does not lose the user's choice.
    ed.settings.start_code = next_start;
    ed.settings.end_code = next_end;
    return status;
}
