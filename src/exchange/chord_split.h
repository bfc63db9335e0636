#pragma once

#include <vector>

#include "model/trajlist.h"

// The chords that follow a segment within a distance: parameters
// 0 < u_1 < ... < u_n = len such that on every [u_(i-1), u_i] the curve stays
// within max_error (document units) of the chord between its ends. Each
// chord is the longest that holds from its start (found by growing it, then
// bisection), so the number of chords is near the least the segment's
// curvature allows: few on flat parts, many in tight turns. The distance of
// a stretch is the largest distance of the curve from its chord, on 32
// samples and refined around the largest by golden-section search. ends is
// cleared first. For any segment type; a line gives one chord.
void split_into_chords(const segtraj* seg, double max_error, std::vector<double>& ends);
