#include <cmath>

#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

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
    // The samples the renderer draws, kept for it: the walk of
    // next_curve_sample with its cursor held here, so that each sample costs
    // one evaluation of its segment (the same operations, the same bits).
    const int count = count_curve_samples(traj);
    const double step = traj->ulen / static_cast<double>(count);
    samples.reserve(static_cast<std::size_t>(count) + 1);
    segtraj* node = traj->head;
    edit_status status = EDIT_OK;
    for (int i = 0; i <= count; ++i) {
        const double u = i * step;
        while (node->u0 + node->len < u && !is_last_segment(node, traj))
            node = node->next;
        double p[MAXDIM];
        ptu_segtraj(p, u - node->u0, node);
        if (!drawable(p)) {
            status = EDIT_OUT_OF_RANGE;
            break;
        }
        samples.push_back(curve_sample{i, u, {p[0], p[1]}, node});
    }
    traj->cursor = node;
    return status;
}
