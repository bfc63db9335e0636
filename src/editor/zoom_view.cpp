#include <cmath>

#include "editor/editor.h"

view_outcome zoom_view(editor_state& ed, double sx, double sy, double factor)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return VIEW_KEPT;
    // The trajectory point under (sx, sy) is (s - off) / scale before and
    // after: the offset's distance to the pointer scales with the zoom.
    view_xf v;
    v.scale = ed.view.scale * factor;
    v.off_x = sx - factor * (sx - ed.view.off_x);
    v.off_y = sy - factor * (sy - ed.view.off_y);
    if (!view_allowed(ed, v))
        return VIEW_KEPT;
    ed.view = v;
    return VIEW_SET;
}

view_outcome wheel_view(editor_state& ed, double sx, double sy, double notches)
{
    return zoom_view(ed, sx, sy, std::pow(VIEW_ZOOM_STEP, notches));
}
