#pragma once

// Menu commands and the continuity selection.

#include "editor/command_ids.h"
#include "editor/editor_state.h"

// Outcome of apply_command and select_continuity. COMMAND_NONE and
// COMMAND_REDRAW read as false and true.
enum command_outcome {
    COMMAND_NONE = 0,     // nothing changed that shows
    COMMAND_REDRAW = 1,   // a redraw is due
    COMMAND_REFUSED = 2,  // the recomputation was refused: error sound; state as before the command
};

// Menu commands and the commands forwarded by the scheme dialog. Stores the
// id in pending first. The continuity commands (13..16, 20, 21) run
// select_continuity; CMD_COMB switches the comb on or off, CMD_MARKERS the
// point markers (COMMAND_REDRAW); CMD_COMPARE compares with the settings
// the trajectory was computed with (set_reference, COMMAND_REDRAW) and
// CMD_NO_COMPARE ends it (COMMAND_REDRAW, COMMAND_NONE when off).
command_outcome apply_command(editor_state& ed, int id);
// CMD_COMPARE with the settings s instead of those in force.
command_outcome compare_with(editor_state& ed, const calc_settings& s);

// Continuity selection, id 13..16, 20, 21: prepare_continuity, then for the
// C3 ones (15, 16, 21) set_n_option (n_radio - 1007), then recalc_traj. COMMAND_REDRAW, or
// COMMAND_REFUSED with the state as before (cont_cmd and settings included).
command_outcome select_continuity(editor_state& ed, int id);

// The setting steps of a continuity selection, for a shell that runs the
// remaining steps itself (the N-scheme choice in its dialog, then one
// recalc_traj): pending := id, cont_cmd := id, cont_type, c1n1, family Cliss
// and cmuc into the settings, and for 16 and 21 n_radio moved to 1015 when it lies
// outside 1015..1017. Neither sets n_option nor recomputes. Such a shell calls
// it in place of apply_command for the continuity ids, so that the trajectory is
// recomputed once.
void prepare_continuity(editor_state& ed, int id);
