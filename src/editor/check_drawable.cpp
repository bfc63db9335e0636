#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"

namespace {

bool drawable(const double* p)
{
    return std::fabs(p[0]) < PIXEL_LIMIT && std::fabs(p[1]) < PIXEL_LIMIT;
}

}  // namespace

edit_status check_drawable_trajlist(trajlist* traj, std::vector<curve_sample>& samples)
{
    samples.clear();
    if (!std::isfinite(traj->ulen))
        return EDIT_NOT_FINITE;
    for (const segtraj* n = traj->head; n != nullptr; n = n->next) {
        if (!finite_segtraj(n))
            return EDIT_NOT_FINITE;
        if (!drawable(n->pt) || !drawable(n->row(0)))
            return EDIT_OUT_OF_RANGE;
    }
    if (traj->count < 2)
        return EDIT_OK;
    int hx = 0;
    int hy = 0;
    if (!handle_pos(traj->head, hx, hy) || !handle_pos(traj->tail, hx, hy))
        return EDIT_OUT_OF_RANGE;
    // The samples the renderer draws, kept for it.
    curve_walk walk = start_curve_walk(traj, 0);
    curve_sample sample;
    while (next_curve_sample(walk, sample)) {
        if (!drawable(sample.p))
            return EDIT_OUT_OF_RANGE;
        samples.push_back(sample);
    }
    return EDIT_OK;
}
