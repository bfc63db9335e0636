#include "compute/compute.h"
#include "editor/editor.h"
#include "model/fatal.h"

void recalc_traj(editor_state& ed)
{
    const calc_report r = recalc_trajlist(ed.traj, ed.settings);
    if (r.message != nullptr)
        fatal_exit(r.message);
}
