#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "model/trajlist.h"
#include "schemes/c3_system.h"

// Work storage of the recomputation, kept per thread and reused: recomputing
// a trajectory no longer than the last one allocates nothing, and two threads
// can compute different trajectories at the same time. Each run grows the
// storage to what it needs (grow_work); a recomputation first releases what is
// far larger than its trajectory needs (trim_calc_work), so that one long
// trajectory does not keep its storage for good.
struct calc_work {
    std::vector<int, work_allocator<int>> code;  // end code of every node (try_calc_trajlist)
    // One run of try_select_scheme: its nodes, coefficient blocks, lengths
    // and precision radii.
    std::vector<segtraj*, work_allocator<segtraj*>> nodes;
    std::vector<double*, work_allocator<double*>> blocks;
    work_vector lens;
    work_vector precs;
    work_vector spline;  // the bands and vectors of try_trisplin and try_lispline
    work_vector point;   // dim coordinates (an arc's centre direction, a chord)
};

// The calling thread's work storage.
calc_work& thread_calc_work();

// Releases the storage that is far larger than a trajectory of count nodes
// needs, the calling thread's band storage included: the storage of the
// last trajectory stays while the work goes on with about as many points.
void trim_calc_work(calc_work& w, std::size_t count);

// Makes v hold at least count elements, keeping its storage when it does
// (the values are then those left by the last use); false when the storage
// cannot be had.
template <class V>
bool grow_work(V& v, std::size_t count)
{
    return v.size() >= count || try_resize(v, count);
}

// count zeros at the start of v, grown as grow_work does; null when the
// storage cannot be had.
inline double* zeroed_work(work_vector& v, std::size_t count)
{
    if (!grow_work(v, count))
        return nullptr;
    std::fill_n(v.begin(), count, 0.0);
    return v.data();
}
