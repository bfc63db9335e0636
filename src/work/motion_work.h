#pragma once

// The motion of the work, planned off the interface thread: the interface
// hands over a copy of the trajectory after each recomputation and goes on;
// one worker thread plans the newest copy it was given (a copy that arrives
// while one is being planned replaces any copy still waiting), and says when
// a plan is finished; the interface then takes the last finished plan.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "motion/plan_motion.h"

// Timed samples of a plan drawn in a window: at most about this many per
// traversal at the feed, at the work's period when that gives fewer.
constexpr double SHOWN_SAMPLES_PER_TRAVERSAL = 2000.0;

// The path speed each limit alone would allow at a station, mm/s (infinite
// where the limit does not bind the speed): the per-axis speeds
// (min V_i / |p'_i|), the per-axis accelerations at constant speed
// (min sqrt(A_i / |p''_i|)), the per-axis jerks at constant speed
// (min cbrt(J_i / |p'''_i|), infinite without jerk limits).
struct motion_bound {
    double t = 0.0;
    double vel = 0.0;
    double acc = 0.0;
    double jerk = 0.0;
};

// The bounds at the plan's stations, from their geometry (motion/stations.h).
void motion_bounds(trajlist* traj, const motion_limits& lim, const motion_result& plan, std::vector<motion_bound>& out);

// The limit that binds the feed the longest: at each timed sample the one
// nearest to its bound (the largest of speed / feed and of each axis's
// |v| / V, |a| / A and, with jerk limits, |j| / J), counted over the
// samples. Its French name ("avance", "vitesse x", "accélération y",
// "jerk x" ...), or "aucune" without samples.
const char* binding_limit(const motion_limits& lim, const motion_result& plan);
// "durée 12.345 s · arrêts 2 · limite la plus contraignante : accélération x"
std::string motion_summary(const motion_limits& lim, const motion_result& plan);

// The plan of the reference while comparing: the same limits and period
// on the reference's trajectory.
struct motion_reference_plan {
    bool on = false;        // the work was compared and its reference computed
    motion_report report;   // MOTION_OK, or why there is no plan
    motion_result result;   // empty unless report is MOTION_OK
    double slen = 0.0;      // the reference's length, document units
};

// A finished plan, with what it was made from.
struct motion_plan {
    bool made = false;                 // a plan was finished (a refused one counts)
    std::uint64_t serial = 0;          // the submission it answers, from 1
    motion_report report;              // MOTION_OK, or why there is no plan
    motion_limits limits;              // the limits planned with
    motion_result result;              // empty unless report is MOTION_OK
    std::vector<motion_bound> bounds;  // per station of result
    double slen = 0.0;                 // the trajectory's length, document units
    double lag = 0.0;                  // seconds from the submission to the end of the plan
    motion_reference_plan reference;   // made in the same turn, superseded with it
};

// The summary line of a plan: motion_summary, or while comparing both
// values, the trajectory's first ("durée 12.345 s / 12.910 s · arrêts 2 / 3
// · limite la plus contraignante : accélération x / jerk x"); why there is
// no plan ("Aucun mouvement : …") when there is none.
std::string plan_summary(const motion_plan& p);

// Period of the samples a window shows for a trajectory of length slen:
// the limits' period, or longer so that the traversal at the feed gives
// about SHOWN_SAMPLES_PER_TRAVERSAL samples.
double shown_period(const motion_limits& lim, double slen);

class motion_worker {
public:
    // done is called on the worker thread after every finished plan (it
    // only posts a message: the plan is taken by take_plan).
    explicit motion_worker(std::function<void()> done = {});
    ~motion_worker();
    motion_worker(const motion_worker&) = delete;
    motion_worker& operator=(const motion_worker&) = delete;

    // Hands over a copy of ed's trajectory, limits and reference settings,
    // unless they are those of the last submission; returns at once, starting the thread the first
    // time. Interface thread only. No allocation once the copies have grown
    // to the trajectory's size.
    void submit(const editor_state& ed);
    // Swaps the last finished plan into out when there is one newer than
    // out's; false otherwise.
    bool take_plan(motion_plan& out);
    // Waits until nothing is waiting or being planned (tests, the end).
    void wait_idle();
    // Ends the thread after the plan in progress; a later submit starts it
    // again.
    void stop();

private:
    void run();

    std::function<void()> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
    bool quit_ = false;
    bool busy_ = false;
    // interface side: the last copy handed over, to tell a new one
    editor_snapshot sent_;
    editor_snapshot scratch_;
    std::uint64_t submitted_ = 0;
    // shared, under mutex_
    bool waiting_ = false;
    editor_snapshot pending_;
    std::uint64_t pending_serial_ = 0;
    std::chrono::steady_clock::time_point pending_time_;
    motion_plan finished_;
    // worker side
    editor_snapshot planning_;
};
