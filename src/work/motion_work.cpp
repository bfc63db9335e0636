// The motion of the work, planned off the interface thread.
#include "work/motion_work.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "eval/eval.h"
#include "motion/stations.h"

namespace {

// The comparison is exact, so the smallest change of a limit asks for a new plan.
bool same_limits(const motion_limits& a, const motion_limits& b)
{
    return a.feed == b.feed && a.vmax[0] == b.vmax[0] && a.vmax[1] == b.vmax[1] && a.amax[0] == b.amax[0] &&
           a.amax[1] == b.amax[1] && a.jmax[0] == b.jmax[0] && a.jmax[1] == b.jmax[1] &&
           a.jerk_limited == b.jerk_limited && a.scale == b.scale && a.period == b.period;
}

// The trajectory and the limits are those of the last submission: a redraw
// of the view alone plans nothing.
bool same_geometry(const editor_snapshot& a, const editor_snapshot& b)
{
    // The sizes are compared first, so that memcmp reads equal lengths. It compares bits: 0.0
    // against -0.0 counts as a change, which costs only one more plan. The reference settings and
    // types count only while comparing.
    return a.nodes.size() == b.nodes.size() && a.coefs.size() == b.coefs.size() &&
           (a.coefs.empty() || std::memcmp(a.coefs.data(), b.coefs.data(), a.coefs.size() * sizeof(double)) == 0) &&
           same_limits(a.motion, b.motion) && a.reference_on == b.reference_on &&
           (!a.reference_on || (same_settings(a.reference_settings, b.reference_settings) &&
                                a.input.types == b.input.types));
}

std::string time_text(double t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}

}  // namespace

void motion_bounds(trajlist* traj, const motion_limits& lim, const motion_result& plan, std::vector<motion_bound>& out)
{
    out.clear();
    motion_stations geom;
    // The stations are rebuilt from the trajectory, so lim must be the limits the plan was made
    // with. If the counts differ, index k would pair unrelated stations, and out stays empty.
    if (make_stations(traj, lim, geom) != MOTION_OK || geom.st.size() != plan.stations.size())
        return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < geom.st.size(); ++k) {
        const motion_station_geom& g = geom.st[k];
        motion_bound b{plan.stations[k].t, inf, inf, inf};
        for (int i = 0; i < 2; ++i) {
            // At path speed v an axis moves at v·|d1|: a limit of 100 with d1 = 0.5 allows 200. A
            // zero component sets no bound and would divide by zero.
            if (std::fabs(g.d1[i]) > 0.0)
                b.vel = std::min(b.vel, lim.vmax[i] / std::fabs(g.d1[i]));
            // At constant speed an axis accelerates by v²·|d2|, hence the root: a limit of 1000
            // with d2 = 0.1 allows 100. The jerk grows with v³, hence the cube root below.
            if (std::fabs(g.d2[i]) > 0.0)
                b.acc = std::min(b.acc, std::sqrt(lim.amax[i] / std::fabs(g.d2[i])));
            if (lim.jerk_limited && std::fabs(g.d3[i]) > 0.0)
                b.jerk = std::min(b.jerk, std::cbrt(lim.jmax[i] / std::fabs(g.d3[i])));
        }
        out.push_back(b);
    }
}

const char* binding_limit(const motion_limits& lim, const motion_result& plan)
{
    static const char* const names[] = {"avance",         "vitesse x", "vitesse y", "accélération x",
                                        "accélération y", "jerk x",    "jerk y"};
    long count[7] = {};
    for (const motion_sample& q : plan.samples) {
        // The order must match names. A velocity of (30, 40) with a feed of 50 gives hypot 50 and
        // a first ratio of 1; without jerk limits the last two stay 0.
        const double r[7] = {std::hypot(q.vel[0], q.vel[1]) / lim.feed,
                             std::fabs(q.vel[0]) / lim.vmax[0],
                             std::fabs(q.vel[1]) / lim.vmax[1],
                             std::fabs(q.acc[0]) / lim.amax[0],
                             std::fabs(q.acc[1]) / lim.amax[1],
                             lim.jerk_limited ? std::fabs(q.jerk[0]) / lim.jmax[0] : 0.0,
                             lim.jerk_limited ? std::fabs(q.jerk[1]) / lim.jmax[1] : 0.0};
        // max_element returns the first of equal values, so a tie, including a sample at rest with
        // all ratios 0, counts for the earlier name.
        ++count[std::max_element(r, r + 7) - r];
    }
    // Without this test the all-zero counts would name "avance".
    if (plan.samples.empty())
        return "aucune";
    return names[std::max_element(count, count + 7) - count];
}

std::string motion_summary(const motion_limits& lim, const motion_result& plan)
{
    return "durée " + time_text(plan.time) + " s · arrêts " + std::to_string(plan.stops.size()) +
           " · limite la plus contraignante : " + binding_limit(lim, plan);
}

std::string plan_summary(const motion_plan& p)
{
    // A refusal without a message is worded as too few points, which also keeps a null message out
    // of the string built below.
    if (!p.made || (p.report.status != MOTION_OK && p.report.message == nullptr))
        return "Aucun mouvement : placer au moins deux points";
    if (p.report.status != MOTION_OK)
        return std::string("Aucun mouvement : ") + p.report.message;
    if (!p.reference.on)
        return motion_summary(p.limits, p.result);
    const motion_reference_plan& r = p.reference;
    if (r.report.status != MOTION_OK)
        return motion_summary(p.limits, p.result) + " · référence : " +
               (r.report.message != nullptr ? r.report.message : "aucun mouvement");
    return "durée " + time_text(p.result.time) + " s / " + time_text(r.result.time) + " s · arrêts " +
           std::to_string(p.result.stops.size()) + " / " + std::to_string(r.result.stops.size()) +
           " · limite la plus contraignante : " + binding_limit(p.limits, p.result) + " / " +
           binding_limit(p.limits, r.result);
}

double shown_period(const motion_limits& lim, double slen)
{
    // The length times scale is in millimetres. With length 100, scale 1 and feed 10 the traversal
    // takes 10 s, so a period of 0.001 is raised to 0.005, while one of 0.01 stays.
    const double traversal = slen * lim.scale / lim.feed;
    return std::max(lim.period, traversal / SHOWN_SAMPLES_PER_TRAVERSAL);
}

motion_worker::motion_worker(std::function<void()> done) : done_(std::move(done)) {}

motion_worker::~motion_worker()
{
    // A std::thread destroyed while still joinable would terminate the program.
    stop();
}

void motion_worker::submit(const editor_state& ed)
{
    if (ed.traj == nullptr)
        return;
    take_snapshot(ed, scratch_);
    // Before the first submission sent_ holds no work to compare with, hence the count.
    if (submitted_ > 0 && same_geometry(scratch_, sent_))
        return;
    std::swap(scratch_, sent_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, not a swap: sent_ must stay here for the next comparison while the worker takes
        // pending_ away.
        pending_ = sent_;
        pending_serial_ = ++submitted_;
        pending_time_ = std::chrono::steady_clock::now();
        waiting_ = true;
        // True at the first submission and again after stop() has joined the thread; quit_ must be
        // cleared before the new thread reads it.
        if (!thread_.joinable()) {
            quit_ = false;
            thread_ = std::thread(&motion_worker::run, this);
        }
    }
    wake_.notify_one();
}

bool motion_worker::take_plan(motion_plan& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A plan already taken has made cleared, so it is not handed out twice.
    if (!finished_.made || finished_.serial <= out.serial)
        return false;
    std::swap(out, finished_);
    // the swapped-out record keeps its storage for the next plan
    finished_.made = false;
    finished_.serial = out.serial;
    return true;
}

void motion_worker::wait_idle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The worker clears waiting_ and sets busy_ under one lock, so no gap between them looks idle.
    idle_.wait(lock, [this] { return !waiting_ && !busy_; });
}

void motion_worker::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void motion_worker::run()
{
    // The worker plans in an editor state of its own and never touches the interface's.
    editor_state ed;
    open_editor(ed);
    motion_plan plan;
    for (;;) {
        std::uint64_t serial = 0;
        std::chrono::steady_clock::time_point submitted;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || waiting_; });
            if (quit_ && !waiting_)
                break;
            // A copy still waiting at the stop is dropped unplanned; idle_ is notified so that
            // wait_idle() does not hang on it.
            if (quit_) {
                waiting_ = false;
                idle_.notify_all();
                break;
            }
            // Swapping keeps the time under the lock short and lets both snapshots reuse their
            // storage.
            std::swap(pending_, planning_);
            serial = pending_serial_;
            submitted = pending_time_;
            waiting_ = false;
            busy_ = true;
        }
        // the reference's trajectory is computed below, without the distance
        // that restoring it would measure
        const bool compare = planning_.reference_on;
        planning_.reference_on = false;
        restore_snapshot(ed, planning_);
        planning_.reference_on = compare;
        // the arc-length table, which the interface builds only when it needs it
        if (ed.traj->count >= 2)
            gens_trajlist(ed.traj);
        plan.made = true;
        plan.serial = serial;
        plan.limits = ed.motion;
        plan.slen = ed.traj->slen;
        motion_limits lim = ed.motion;
        // shown_period divides by the feed, so limits found bad go to plan_motion unaltered.
        // plan.limits keeps the work's own period, while lim may carry a longer one.
        if (bad_motion_limit(lim) == nullptr)
            lim.period = shown_period(lim, ed.traj->slen);
        plan.report = plan_motion(ed.traj, lim, true, plan.result);
        // After the swap at the end of a turn, plan holds an older record, so the bounds and the
        // reference are reset each time.
        plan.bounds.clear();
        if (plan.report.status == MOTION_OK)
            motion_bounds(ed.traj, lim, plan.result, plan.bounds);
        motion_reference_plan& ref = plan.reference;
        ref.on = false;
        ref.report = motion_report{};
        ref.result = motion_result{};
        ref.slen = 0.0;
        if (compare) {
            ed.reference_on = true;
            ed.reference_settings = planning_.reference_settings;
            ref.on = compute_reference(ed);
        }
        if (ref.on) {
            ref.slen = gens_trajlist(ed.reference);
            // the same period as the trajectory's, so that both are sampled alike
            ref.report = plan_motion(ed.reference, lim, true, ref.result);
        }
        // Counted from the submission, so the lag includes any wait behind an earlier plan.
        plan.lag = std::chrono::duration<double>(std::chrono::steady_clock::now() - submitted).count();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A finished plan that nobody took is replaced by this newer one.
            std::swap(finished_, plan);
        }
        // said before the worker counts as idle: a waiter finds the news sent
        if (done_)
            done_();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Changed under the mutex, so that a waiter cannot test busy_ and then miss the
            // notification.
            busy_ = false;
        }
        idle_.notify_all();
    }
    close_editor(ed);
}
