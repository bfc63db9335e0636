/*
 * Opens and closes the editor's state record and selects the Cliss weight of the continuity family
 * in force. Opening closes first, so a record can be reopened without leaking its trajectories.
 * Closing nulls the pointers it frees, so the destructor may follow an explicit close, which needs
 * free_trajlist to accept null.
 */
#include "editor/editor.h"
#include "schemes/band_twist.h"
#include "schemes/tol_system.h"

editor_state::~editor_state()
{
    close_editor(*this);
}

motion_limits default_motion_limits()
{
    motion_limits m;
    m.feed = 100.0;
    m.vmax[0] = m.vmax[1] = 150.0;
    m.amax[0] = m.amax[1] = 2000.0;
    m.jmax[0] = m.jmax[1] = 50000.0;
    m.jerk_limited = false;
    m.scale = 1.0;
    m.period = 0.001;
    return m;
}

void open_editor(editor_state& ed)
{
    close_editor(ed);
    // what a drag in progress kept is not for the new work
    if (ed.warm_drag) {
        // These switches live outside the record, so clearing warm_drag alone would leave them on.
        tol_set_warm_start(false);
        band_set_drag(false);
    }
    ed.warm_drag = false;
    ed.traj = new_trajlist(2);
    ed.cur = nullptr;
    ed.pending = PEND_IDLE;
    ed.cont_cmd = CMD_C2;
    ed.n_radio = N_RADIO_6MINLC;
    ed.c1n1 = 1.0;
    ed.cmuc = 0.5;
    ed.cliss_c2 = 0.5;
    ed.cliss_c3 = 0.5;
    ed.settings = calc_settings{};
    ed.motion = default_motion_limits();
    ed.last_input = calc_input{};
    ed.comb = false;
    ed.markers = true;
    ed.comb_scale = 0.0;
    ed.view = view_xf{};
    ed.panning = false;
    ed.refusal.clear();
    ed.reference_on = false;
    ed.reference_settings = calc_settings{};
    ed.reference_ok = false;
    ed.reference_distance = curve_distance{};
    ed.reference_due = false;
}

void close_editor(editor_state& ed)
{
    free_trajlist(ed.traj);
    ed.traj = nullptr;
    ed.cur = nullptr;
    // The samples hold pointers to the nodes just freed.
    ed.samples_walked = false;
    free_trajlist(ed.reference);
    ed.reference = nullptr;
    ed.reference_ok = false;
}

// The result refers to the field chosen at the call; a later change of cont_cmd does not redirect
// it.
double& family_cliss(editor_state& ed)
{
    return command_is_c2(ed.cont_cmd) ? ed.cliss_c2 : ed.cliss_c3;
}

double family_cliss(const editor_state& ed)
{
    return command_is_c2(ed.cont_cmd) ? ed.cliss_c2 : ed.cliss_c3;
}
