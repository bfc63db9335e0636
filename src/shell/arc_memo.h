#pragma once

// The arc-length table of the work, built again after every change that is
// shown, reusing what the last build integrated.

#include <vector>

#include "model/trajlist.h"

// What one segment's table was built from, and the table.
struct arc_memo_segment {
    bool built = false;
    int type = 0;
    int dim = 0;
    double len = 0.0;
    std::vector<double> coef;
    double slen = 0.0;
    std::vector<arc_panel> arc;
};

// The segments of the last build, in order.
struct arc_memo {
    std::vector<arc_memo_segment> segments;
};

// gens_trajlist, bit for bit: the table of every segment and the length
// before it, and the total. A segment whose type, parameter length and
// coefficients are bit for bit those of the segment at its place in the
// last build takes that table back instead of being integrated again: a
// drag moves one point, and the segments far from it keep their
// coefficients to the last bit. The memo keeps its storage from one build
// to the next.
double gens_trajlist_memo(trajlist* traj, arc_memo& memo);
