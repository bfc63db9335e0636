#pragma once

// The Hausdorff distance between two computed trajectories: the largest,
// over the points of either curve, of the distance to the nearest point of
// the other.

#include <vector>

#include "model/trajlist.h"

// Samples per segment with which each curve is searched, unless the caller
// asks for others.
constexpr int CURVE_DISTANCE_SAMPLES = 8;

// A place on a curve: the global parameter and the point there.
struct curve_place {
    double u = 0.0;
    double p[2] = {0.0, 0.0};
};

struct curve_distance {
    bool defined = false;  // both curves have at least two nodes
    double distance = 0.0;
    // Where the largest distance is reached: at_a on the first curve, at_b
    // on the second, |at_a - at_b| = distance; one of them is the point
    // farthest from the other curve, the other its nearest point there.
    curve_place at_a;
    curve_place at_b;
};

// Storage of the search, kept from one call to the next so that a caller
// that measures again and again does not allocate.
struct curve_distance_work {
    struct sample {
        double u = 0.0;  // global parameter
        double p[2] = {0.0, 0.0};
        const segtraj* seg = nullptr;
    };
    std::vector<sample> a;
    std::vector<sample> b;
    std::vector<int> cell_start;  // the chords of a curve bucketed on a grid
    std::vector<int> cell_chords;
    std::vector<double> gaps;  // distance of every sample to the other curve
};

// The Hausdorff distance of two planar trajectories (dim 2) that have their
// parameters and coefficients computed. Each curve is sampled at `samples`
// equal parameter steps per segment (at least 1); for every sample the
// nearest point of the other curve is found among the chords of its samples,
// a spatial grid keeping the search local, and refined by a minimisation of
// the distance along the other curve's parameter around that chord. The
// largest of those distances, and the next largest local maxima, are then
// refined by a maximisation along the sampled curve's parameter between the
// neighbouring samples. Undefined (distance 0) when a curve has fewer than
// two nodes.
curve_distance hausdorff_trajlist(const trajlist* a, const trajlist* b, curve_distance_work& work,
                                  int samples = CURVE_DISTANCE_SAMPLES);
