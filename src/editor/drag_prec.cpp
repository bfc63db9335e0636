#include <cmath>

#include "editor/editor.h"

void drag_prec(editor_state& ed, double x, double y)
{
    segtraj* cur = ed.cur;
    if (cur == nullptr)
        return;
    const double dx = cur->pt[0] - x;
    const double dy = cur->pt[1] - y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == cur->prec)
        return;
    cur->prec = r;
    recalc_traj(ed);
}
