#include "compute/compute.h"
#include "editor/edit_guards.h"
#include "editor/editor.h"

edit_status recalc_traj(editor_state& ed)
{
    if (recalc_trajlist(ed.traj, ed.settings).status != CALC_OK)
        return EDIT_CALC_FAILED;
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
