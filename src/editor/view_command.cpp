/*
 * Routes a menu command id to its view operation, with both zooms centred on the client area.
 */
#include "editor/editor.h"

view_outcome view_command(editor_state& ed, int id, int width, int height)
{
    switch (id) {
    case CMD_VIEW_FIT: return fit_view(ed, width, height);
    case CMD_ZOOM_IN: return zoom_view(ed, 0.5 * width, 0.5 * height, VIEW_ZOOM_STEP);
    case CMD_ZOOM_OUT: return zoom_view(ed, 0.5 * width, 0.5 * height, 1.0 / VIEW_ZOOM_STEP);
    case CMD_VIEW_ACTUAL: {
        const view_xf one;
        // Compared before the reset, which overwrites the view and reports nothing itself.
        const bool changed = ed.view.scale != one.scale || ed.view.off_x != one.off_x || ed.view.off_y != one.off_y;
        reset_view(ed);
        return changed ? VIEW_SET : VIEW_KEPT;
    }
    default: return VIEW_KEPT;
    }
}
