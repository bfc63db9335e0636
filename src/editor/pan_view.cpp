/*
 * Shifts the view by pixel steps and tracks the pan drag.
 */
#include "editor/editor.h"

view_outcome pan_view(editor_state& ed, double dx, double dy)
{
    // Works on a copy, so a refused shift leaves the view untouched.
    view_xf v = ed.view;
    v.off_x += dx;
    v.off_y += dy;
    if (!view_allowed(ed, v))
        return VIEW_KEPT;
    ed.view = v;
    return VIEW_SET;
}

void begin_pan(editor_state& ed, double x, double y)
{
    ed.panning = true;
    ed.pan_x = x;
    ed.pan_y = y;
}

void end_pan(editor_state& ed)
{
    ed.panning = false;
}
