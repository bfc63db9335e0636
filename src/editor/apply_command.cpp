#include "editor/editor.h"

bool apply_command(editor_state& ed, int id)
{
    ed.pending = id;
    switch (id) {
    case CMD_START_TANGENT:
    case CMD_START_ZEROCURV:
    case CMD_START_NONE:
        set_start_code(ed, id);
        recalc_traj(ed);
        return true;
    case CMD_END_TANGENT:
    case CMD_END_ZEROCURV:
    case CMD_END_NONE:
        set_end_code(ed, id);
        recalc_traj(ed);
        return true;
    case CMD_C2:
    case CMD_C2_SMOOTH:
    case CMD_C3:
    case CMD_C3_SMOOTH:
        return select_continuity(ed, id);
    case CMD_COMB:
        ed.comb = !ed.comb;
        return true;
    default:
        // Quit, help, copy and the segment-type commands are left to the shell
        // or only arm the next left press through pending.
        return false;
    }
}
