/*
 * Builds a trajectory from a checked request, computes it, and reads samples, curvature, joints or
 * a motion from the result. run_request comes first; the request_result it returns owns the
 * trajectory and carries its arc length to the other functions. Those that sample or read
 * curvature use the computed flag to answer for a single point without evaluating anything.
 * Failures leave as calc_failure with a one-line reason.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "compute/compute.h"
#include "eval/eval.h"
#include "motion/plan_motion.h"
#include "request/calc_request.h"

namespace {

// Every number a node holds, every row of its block included.
bool finite_nodes(const trajlist* traj)
{
    for (const segtraj* n = traj->head; n != nullptr; n = n->next)
        if (!finite_segtraj(n))
            return false;
    return std::isfinite(traj->ulen);
}

// The one line that says why the computation of a document failed.
std::string failure_reason(const calc_report& rep, const calc_request& r)
{
    // A run of three segments from point 2 ends at node 5, and its chords start at points 2, 3 and
    // 4.
    const int last = rep.first + rep.nbseg;  // end node of the failed run
    if (rep.status == CALC_NO_MEMORY)
        return "too large to compute: the run of " + std::to_string(rep.nbseg) + " segments from point " +
               std::to_string(rep.first) + " needs more memory than is available";
    std::string what = rep.status == CALC_SINGULAR ? "computation failed (singular system)" : "computation failed";
    // Guards the indexing below: a report whose run does not lie within the request's points gets
    // the message without a location.
    if (rep.first >= 0 && last < static_cast<int>(r.points.size())) {
        int shortest = rep.first;
        double lmin = HUGE_VAL;
        double lmax = 0.0;
        for (int i = rep.first; i < last; ++i) {
            const double L = std::hypot(r.points[i + 1][0] - r.points[i][0], r.points[i + 1][1] - r.points[i][1]);
            if (L < lmin) {
                lmin = L;
                shortest = i;
            }
            lmax = std::max(lmax, L);
        }
        // Powers of the chords up to the eleventh enter the systems: a chord
        // below a millionth of a pixel, or of the run's longest chord, is
        // the likely cause.
        constexpr double near = 1e-6;
        // The shortest chord must exceed both thresholds to escape blame. With chords of 0.01 and
        // 20000 the relative one is 0.02, so the points of the short chord are named.
        if (rep.status == CALC_SINGULAR && !(lmin > near && lmin > near * lmax))
            return what + ": points " + std::to_string(shortest) + " and " + std::to_string(shortest + 1) +
                   " nearly coincide";
        what += " in the run of points " + std::to_string(rep.first) + " to " + std::to_string(last);
    }
    if (rep.message != nullptr)
        what += std::string(" (\"") + rep.message + "\")";
    return what;
}

// Memory that cannot be had throws bad_alloc, never ends the process.
request_result run_checked_request(const calc_request& r)
{
    request_result res;
    // Held by res from the start, so an exception on the way out releases the partly built list;
    // traj is a borrowed pointer.
    res.traj.reset(try_new_trajlist(2));
    trajlist* traj = res.traj.get();
    if (traj == nullptr)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        segtraj* n = try_append_segtraj(r.points[i].data(), traj);
        if (n == nullptr)
            throw std::bad_alloc();
        n->type = r.types[i];
        n->prec = r.prec[i];
    }
    // Done after the loop, when tail is the last node. head exists because check_request refuses
    // an empty point list.
    for (int j = 0; j < 2; ++j) {
        traj->head->row(1)[j] = r.start_tangent[j];
        traj->tail->row(1)[j] = r.end_tangent[j];
    }

    const calc_report rep = recalc_trajlist(traj, r.settings);
    if (rep.status != CALC_OK)
        throw calc_failure(failure_reason(rep, r));
    res.computed = traj->count >= 2;
    // The arc-length table needs the computed segments, so this follows recalc_trajlist. A single
    // point keeps slen at 0.
    if (res.computed)
        res.slen = gens_trajlist(traj);
    // A status of CALC_OK is not taken as proof of finite numbers; nodes, ulen and slen are tested
    // after everything has been computed.
    if (!finite_nodes(traj) || !std::isfinite(res.slen))
        throw calc_failure(NON_FINITE_MESSAGE);
    return res;
}

}  // namespace

request_result run_request(const calc_request& r)
{
    try {
        return run_checked_request(r);
    } catch (const std::bad_alloc&) {
        // Catches the null returns turned into bad_alloc above as well as those thrown by strings
        // and containers.
        throw calc_failure(NO_MEMORY_MESSAGE);
    }
}

void samples_result(request_result& res, int n, std::vector<std::array<double, 2>>& out)
{
    trajlist* traj = res.traj.get();
    // Fills every entry with the first point, which is already the full answer for a single point;
    // otherwise the loop overwrites them all. The cast comes before the + 1, so the count is
    // formed as size_t.
    out.assign(static_cast<std::size_t>(n) + 1, {traj->head->pt[0], traj->head->pt[1]});
    if (!res.computed)
        return;
    const double step = traj->ulen / n;
    // Runs once before the ptu_trajlist calls, which then go through increasing parameters. Each
    // is i * step, not a running sum, so rounding does not build up: ulen 3 with n = 6 gives 0,
    // 0.5, ... 3.
    initu_trajlist(traj);
    for (int i = 0; i <= n; ++i)
        ptu_trajlist(out[i].data(), i * step, traj);
}

void arc_samples_result(request_result& res, int n, std::vector<std::array<double, 2>>& out)
{
    trajlist* traj = res.traj.get();
    out.assign(static_cast<std::size_t>(n) + 1, {traj->head->pt[0], traj->head->pt[1]});
    if (!res.computed)
        return;
    // Uses the length stored by run_request; inits_trajlist then has to precede the pts_trajlist
    // calls.
    const double step = res.slen / n;
    inits_trajlist(traj);
    for (int i = 0; i <= n; ++i)
        pts_trajlist(out[i].data(), i * step, traj);
}

void curvature_result(const request_result& res, int n, std::vector<curv_sample>& out)
{
    if (res.computed)
        curvs_trajlist(res.traj.get(), n, out);
    else
        out.assign(static_cast<std::size_t>(n) + 1, curv_sample{});
}

void joints_result(const request_result& res, std::vector<curv_joint>& out)
{
    // Cleared first, so a reused vector does not keep old joints when there is a single point.
    out.clear();
    if (res.computed)
        joint_curv_trajlist(res.traj.get(), out);
}

namespace {

// Why a plan could not be made, in the tool's words.
std::string motion_reason(motion_status s)
{
    switch (s) {
    case MOTION_NO_TRAJECTORY: return "motion: no trajectory to follow (a single point, or no length)";
    case MOTION_BAD_TRAJECTORY: return "motion: the trajectory cannot be evaluated";
    case MOTION_NOT_PLANNABLE: return "motion: the feed cannot get along the trajectory (a point of zero speed)";
    case MOTION_SOLVER_FAILED: return "motion: the plan under the jerk limits did not converge";
    case MOTION_TOO_MANY_SAMPLES:
        return "motion: more than " + std::to_string(MOTION_MAX_SAMPLES) +
               " samples (the period is too short for the motion)";
    case MOTION_NO_MEMORY: return NO_MEMORY_MESSAGE;
    // Both leave the switch for the final return; motion_result_of does not ask for a reason when
    // the status is MOTION_OK.
    case MOTION_BAD_LIMITS:
    case MOTION_OK: break;
    }
    return "motion: bad limits";
}

}  // namespace

void motion_result_of(request_result& res, const motion_limits& lim, bool samples, motion_result& out)
{
    // Does not test res.computed: a single point goes to the planner too, and its refusal comes
    // back as a status.
    const motion_report rep = plan_motion(res.traj.get(), lim, samples, out);
    if (rep.status != MOTION_OK)
        throw calc_failure(motion_reason(rep.status));
}
