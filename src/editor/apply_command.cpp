/*
 * Runs one editor command and tells the caller whether to redraw. Continuity commands leave for
 * select_continuity first; every other id passes through begin_edit and is kept in pending.
 * Constraint changes count only if finish_edit returns EDIT_OK, while comb, marker and comparison
 * commands return without calling it.
 */
#include "editor/edit_guards.h"
#include "editor/editor.h"

command_outcome apply_command(editor_state& ed, int id)
{
    if (is_continuity_command(id))
        return select_continuity(ed, id);
    begin_edit(ed);
    ed.pending = id;
    switch (id) {
    case CMD_START_TANGENT:
    case CMD_START_ZEROCURV:
    case CMD_START_NONE: set_start_code(ed, id); return finish_edit(ed) == EDIT_OK ? COMMAND_REDRAW : COMMAND_REFUSED;
    case CMD_END_TANGENT:
    case CMD_END_ZEROCURV:
    case CMD_END_NONE: set_end_code(ed, id); return finish_edit(ed) == EDIT_OK ? COMMAND_REDRAW : COMMAND_REFUSED;
    case CMD_COMB: ed.comb = !ed.comb; return COMMAND_REDRAW;
    case CMD_MARKERS: ed.markers = !ed.markers; return COMMAND_REDRAW;
    case CMD_COMPARE: set_reference(ed, settings_in_force(ed)); return COMMAND_REDRAW;
    case CMD_NO_COMPARE:
        // With no reference on, nothing changes, so no redraw is asked for.
        if (!ed.reference_on)
            return COMMAND_NONE;
        clear_reference(ed);
        return COMMAND_REDRAW;
    default:
        // Quit, help, copy and the segment-type commands are left to the shell
        // or only arm the next left press through pending.
        return COMMAND_NONE;
    }
}

// Does what CMD_COMPARE does, with the caller's settings in place of those in force.
command_outcome compare_with(editor_state& ed, const calc_settings& s)
{
    begin_edit(ed);
    ed.pending = CMD_COMPARE;
    set_reference(ed, s);
    return COMMAND_REDRAW;
}
