// The motion of the work, planned off the interface thread.
#include "work/motion_work.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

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
    return a.nodes.size() == b.nodes.size() && a.coefs.size() == b.coefs.size() &&
           (a.coefs.empty() || std::memcmp(a.coefs.data(), b.coefs.data(), a.coefs.size() * sizeof(double)) == 0) &&
           same_limits(a.motion, b.motion) && a.slen == b.slen;
}

}  // namespace

double shown_period(const motion_limits& lim, double slen)
{
    const double traversal = slen * lim.scale / lim.feed;
    return std::max(lim.period, traversal / SHOWN_SAMPLES_PER_TRAVERSAL);
}

motion_worker::motion_worker(std::function<void()> done) : done_(std::move(done)) {}

motion_worker::~motion_worker()
{
    stop();
}

void motion_worker::submit(const editor_state& ed)
{
    if (ed.traj == nullptr)
        return;
    take_snapshot(ed, scratch_);
    if (submitted_ > 0 && same_geometry(scratch_, sent_))
        return;
    std::swap(scratch_, sent_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = sent_;
        pending_serial_ = ++submitted_;
        pending_time_ = std::chrono::steady_clock::now();
        waiting_ = true;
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
            if (quit_) {
                waiting_ = false;
                idle_.notify_all();
                break;
            }
            std::swap(pending_, planning_);
            serial = pending_serial_;
            submitted = pending_time_;
            waiting_ = false;
            busy_ = true;
        }
        restore_snapshot(ed, planning_);
        plan.made = true;
        plan.serial = serial;
        plan.limits = ed.motion;
        plan.slen = ed.traj->slen;
        motion_limits lim = ed.motion;
        if (bad_motion_limit(lim) == nullptr)
            lim.period = shown_period(lim, ed.traj->slen);
        plan.report = plan_motion(ed.traj, lim, true, plan.result);
        plan.lag = std::chrono::duration<double>(std::chrono::steady_clock::now() - submitted).count();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(finished_, plan);
            busy_ = false;
        }
        idle_.notify_all();
        if (done_)
            done_();
    }
    close_editor(ed);
}
