/*
 * Switches the trajectory to another continuity command and recomputes it, as one edit that is
 * undone on failure.
 */
#include "editor/edit_guards.h"
#include "editor/editor.h"

void prepare_continuity(editor_state& ed, int id)
{
    ed.pending = id;
    ed.cont_cmd = id;
    set_cont_type(ed, continuity_type_of(id));
    set_c1n1(ed, ed.c1n1);
    // Needs cont_cmd already set, since family_cliss chooses the weight by the command in force.
    set_cliss(ed, family_cliss(ed));
    set_cmuc(ed, ed.cmuc);
    // Only the three mixed schemes work in C3 smoothing and C3 tolerance.
    if (command_takes_mixed_only(id) && (ed.n_radio < N_RADIO_6MINLC || ed.n_radio > N_RADIO_LAST))
        ed.n_radio = N_RADIO_6MINLC;
}

command_outcome select_continuity(editor_state& ed, int id)
{
    if (!is_continuity_command(id))
        return COMMAND_NONE;
    begin_edit(ed);
    prepare_continuity(ed, id);
    // Runs after prepare_continuity, which may have moved n_radio; the option counts from 0 at
    // N_RADIO_FIRST.
    if (!command_is_c2(id))
        set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
    return finish_edit(ed) == EDIT_OK ? COMMAND_REDRAW : COMMAND_REFUSED;
}
