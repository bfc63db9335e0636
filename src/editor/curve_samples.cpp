#include "editor/editor.h"
#include "eval/eval.h"

int count_curve_samples(const trajlist* traj)
{
    const int segments = traj->count - 1;
    if (segments <= CURVE_SAMPLE_SEGMENTS)
        return CURVE_SAMPLES;
    return SAMPLES_PER_SEGMENT * segments;
}

curve_walk start_curve_walk(trajlist* traj, int first)
{
    initu_trajlist(traj);
    curve_walk walk;
    walk.traj = traj;
    walk.count = count_curve_samples(traj);
    walk.next = first;
    walk.step = traj->ulen / static_cast<double>(walk.count);
    return walk;
}

bool next_curve_sample(curve_walk& walk, curve_sample& out)
{
    if (walk.next > walk.count)
        return false;
    out.i = walk.next++;
    out.u = out.i * walk.step;
    // The sequential evaluator leaves its cursor on the sample's segment: the
    // first node whose segment ends at or after u, or the last one.
    double p[MAXDIM];
    ptu_trajlist(p, out.u, walk.traj);
    out.p[0] = p[0];
    out.p[1] = p[1];
    out.seg = walk.traj->cursor;
    return true;
}

void collect_curve_samples(trajlist* traj, std::vector<curve_sample>& out)
{
    out.clear();
    curve_walk walk = start_curve_walk(traj, 0);
    curve_sample sample;
    while (next_curve_sample(walk, sample))
        out.push_back(sample);
}
