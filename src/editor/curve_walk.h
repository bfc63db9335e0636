#pragma once

// Samples along the trajectory, as the renderer draws it and picking
// searches it.

#include <vector>

#include "model/trajlist.h"

// A sample of the curve walk below (count_curve_samples): its index, the
// global parameter, the point, and the node that starts its segment.
struct curve_sample {
    int i = 0;
    double u = 0.0;
    double p[2] = {0.0, 0.0};  // the point at u (plane trajectories)
    segtraj* seg = nullptr;    // the node that starts the sample's segment
};

// --- Samples along the trajectory, as the renderer draws it and pick_curve
// searches it: u = i * ulen / count for i = 0..count, where count is 200 up
// to 20 segments and 10 per segment beyond (so that a long trajectory is
// drawn as a curve, not as chords that miss its points). The walk carries
// the segment of the previous sample forward, so a whole walk is linear in
// segments plus samples. The trajectory needs at least 2 nodes.
constexpr int CURVE_SAMPLES = 200;
constexpr int CURVE_SAMPLE_SEGMENTS = 20;  // up to this many: CURVE_SAMPLES in all
constexpr int SAMPLES_PER_SEGMENT = 10;    // beyond it: this many per segment

struct curve_walk {
    trajlist* traj = nullptr;
    int count = 0;  // index of the last sample
    int next = 0;   // index of the next sample
    double step = 0.0;
};

int count_curve_samples(const trajlist* traj);
// Rewinds the sequential evaluator; the walk starts at sample first.
curve_walk start_curve_walk(trajlist* traj, int first);
// The next sample, or false when the walk has passed sample count.
bool next_curve_sample(curve_walk& walk, curve_sample& out);
// Every sample of a whole walk, 0 to count, into out (cleared first).
void collect_curve_samples(trajlist* traj, std::vector<curve_sample>& out);
