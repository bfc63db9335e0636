// Curvature along the trajectory: the signed curvature and its arc-length
// derivative from the u-derivatives of any segment, samples at equal
// arc-length steps, the one-sided values at the joints and their jumps.
#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace {

// A zero scale gives 0 instead of a division by zero, as when every curvature is 0.
double relative(double jump, double scale)
{
    return scale > 0.0 ? jump / scale : 0.0;
}

}  // namespace

// Takes u local to the segment and uses the first two coordinates only, whatever the dimension.
// Zero speed returns the default value.
curv_value curv_segtraj(double u, const segtraj* seg)
{
    curv_value v;
    if (seg->dim < 2 || seg->dim > MAXDIM)
        return v;
    double d1[MAXDIM];
    double d2[MAXDIM];
    double d3[MAXDIM];
    d1Mdu_segtraj(d1, u, seg);
    d2Mdu_segtraj(d2, u, seg);
    d3Mdu_segtraj(d3, u, seg);
    const double speed2 = d1[0] * d1[0] + d1[1] * d1[1];
    if (!(speed2 > 0.0))
        return v;
    const double speed = std::sqrt(speed2);
    const double speed3 = speed2 * speed;
    const double cross2 = d1[0] * d2[1] - d1[1] * d2[0];
    const double cross3 = d1[0] * d3[1] - d1[1] * d3[0];
    const double dot12 = d1[0] * d2[0] + d1[1] * d2[1];
    v.kappa = cross2 / speed3;
    // The u-derivative of cross2 / speed3, divided by the speed to be per arc length. M' = (2, 0),
    // M'' = (2, 4), M''' = 0 give kappa = 8/8 = 1 and (0 - 3)/2 = -1.5.
    v.dkappa_ds = (cross3 / speed3 - 3.0 * cross2 * dot12 / (speed3 * speed2)) / speed;
    v.defined = std::isfinite(v.kappa) && std::isfinite(v.dkappa_ds);
    if (!v.defined)
        v = curv_value{};
    return v;
}

// Gives n + 1 samples and moves the trajectory's walk cursor. Needs slen and s0 from
// gens_trajlist.
void curvs_trajlist(trajlist* traj, int n, std::vector<curv_sample>& out)
{
    out.clear();
    if (traj->count < 2 || n < 1)
        return;
    out.reserve(static_cast<std::size_t>(n) + 1);
    const double step = traj->slen / n;
    // The walk's cursor only moves forward, so it restarts at the head and s must not decrease.
    inits_trajlist(traj);
    for (int i = 0; i <= n; ++i) {
        // The last sample is the end itself, not a rounded multiple of the step.
        const double s = i == n ? traj->slen : i * step;
        const double u = s2u_walk_trajlist(s, traj);
        // Read after the walk, which may have moved on to the next segment.
        const segtraj* node = traj->cursor;
        out.push_back({s, curv_segtraj(std::clamp(u, 0.0, node->len), node)});
    }
}

// Joints are interior nodes, so at least three nodes are needed; the head's successor has index 1.
void joint_curv_trajlist(const trajlist* traj, std::vector<curv_joint>& out)
{
    out.clear();
    if (traj->count < 3)
        return;
    int index = 1;
    for (const segtraj* node = traj->head->next; node != traj->tail; node = node->next, ++index) {
        const segtraj* before = node->prev;
        out.push_back({index, node->s0, curv_segtraj(before->len, before), curv_segtraj(0.0, node)});
    }
}

curv_jump max_curv_jump(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints)
{
    double kappa_max = 0.0;
    double dkappa_max = 0.0;
    auto widen = [&](const curv_value& v) {
        if (!v.defined)
            return;
        kappa_max = std::max(kappa_max, std::fabs(v.kappa));
        dkappa_max = std::max(dkappa_max, std::fabs(v.dkappa_ds));
    };
    for (const curv_sample& c : samples)
        widen(c.c);
    double kappa_jump = 0.0;
    double dkappa_jump = 0.0;
    for (const curv_joint& j : joints) {
        widen(j.left);
        widen(j.right);
        // A joint with one undefined side has no jump, but its defined side has already widened
        // the maxima.
        if (!j.left.defined || !j.right.defined)
            continue;
        kappa_jump = std::max(kappa_jump, std::fabs(j.left.kappa - j.right.kappa));
        dkappa_jump = std::max(dkappa_jump, std::fabs(j.left.dkappa_ds - j.right.dkappa_ds));
    }
    // Squared curvature has the unit of dkappa_ds and keeps the scale up where the derivative is
    // nearly 0: a jump of 1 with maxima 2 and 1 gives 1/4.
    return {relative(kappa_jump, kappa_max), relative(dkappa_jump, std::max(dkappa_max, kappa_max * kappa_max))};
}
