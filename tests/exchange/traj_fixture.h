/*
 * Supplies trajectories for tests and a measure of their extent. A case from traj_cases() holds
 * points, segment types and settings, which computed_traj() turns into a linked list and computes.
 * drawing_size() then walks that list, and needs it computed because it samples each segment over
 * its length.
 */
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"

// A trajectory computed from its points, segment types and settings, as the
// editor computes it.
inline trajlist_ptr computed_traj(const std::vector<std::array<double, 2>>& points, const std::vector<int>& types,
                                  const calc_settings& s)
{
    trajlist_ptr traj = make_trajlist(2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        segtraj* node = append_segtraj(points[i].data(), traj.get());
        // Types may be shorter than points: the nodes left over become polynomials, so an empty
        // list gives polynomials throughout.
        node->type = i < types.size() ? types[i] : SEG_POLY;
    }
    // Row 1 of both end nodes is filled whatever the settings, and before the computation: (1, 0)
    // at the head and (0, 1) at the tail.
    traj->head->row(1)[0] = 1.0;
    traj->head->row(1)[1] = 0.0;
    traj->tail->row(1)[0] = 0.0;
    traj->tail->row(1)[1] = 1.0;
    // An ASSERT would not compile here, as it returns without a value. After a failure the list is
    // still returned to the caller.
    EXPECT_EQ(recalc_trajlist(traj.get(), s).status, CALC_OK);
    return traj;
}

struct traj_case {
    const char* name;
    std::vector<std::array<double, 2>> points;
    std::vector<int> types;
    calc_settings settings;
};

// Fields not set here keep the defaults of calc_settings. Two cases below share their points and
// differ only in n_option, 8 against 0.
inline calc_settings with_continuity(int cont, int n_option = 8)
{
    calc_settings s;
    s.cont_type = cont;
    s.n_option = n_option;
    return s;
}

inline calc_settings with_tangents(int cont)
{
    calc_settings s;
    s.cont_type = cont;
    s.start_code = CONS_TANGENT;
    s.end_code = CONS_TANGENT;
    return s;
}

// Trajectories with every kind of segment: cubics (C2), the degrees 4 to 7
// of the C3 schemes, lines and arc pairs between polynomial runs, a smoothed
// run whose curve leaves its points, and large coordinates.
inline std::vector<traj_case> traj_cases()
{
    constexpr int L = SEG_LINE;
    constexpr int C = SEG_CIRCLE;
    constexpr int P = SEG_POLY;
    // Types go with points by index. In "lines and arcs" the 8 points make 7 segments, and the
    // last type sits on the tail, which starts none. Tests pick cases by position, so new ones
    // belong at the end.
    return {
        {"C2 cubics", {{0, 0}, {30, 40}, {90, 40}, {120, 0}, {160, 30}, {170, 90}}, {}, with_continuity(CONT_C2)},
        {"C3 N segments", {{0, 0}, {40, 60}, {100, 50}, {130, 10}, {200, 20}, {230, 80}}, {},
         with_continuity(CONT_C3, 8)},
        {"two points with tangents", {{10, 10}, {200, 120}}, {}, with_tangents(CONT_C3)},
        {"C3 degrees 4 to 6", {{0, 0}, {40, 60}, {100, 50}, {130, 10}, {200, 20}, {230, 80}}, {},
         with_continuity(CONT_C3, 0)},
        {"C3 three segments", {{0, 0}, {50, 80}, {120, 60}, {160, 140}}, {}, with_tangents(CONT_C3)},
        {"lines and arcs", {{0, 0}, {50, 0}, {100, 30}, {120, 80}, {100, 130}, {160, 170}, {220, 150}, {260, 200}},
         {L, P, C, C, P, L, P, P}, with_continuity(CONT_C3)},
        {"C2 smoothing", {{0, 0}, {30, 45}, {60, 35}, {100, 60}, {130, 10}}, {}, with_continuity(CONT_C2_SMOOTH)},
        {"large coordinates", {{-9e6, 5e6}, {-3e6, 9e6}, {4e6, 2e6}, {9.5e6, 8e6}}, {}, with_continuity(CONT_C3)},
    };
}

// Diagonal of the box of points along every segment.
inline double drawing_size(const trajlist* traj)
{
    // Starting from infinities lets the first sample set both corners. If the head is also the
    // tail nothing is sampled and the result is infinite.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        // 65 samples per segment include both ends, with i = 32 at half the length. An extreme
        // between two samples is missed, so the box can be slightly small.
        for (int i = 0; i <= 64; ++i) {
            double p[2];
            ptu_segtraj(p, seg->len * i / 64, seg);
            for (int j = 0; j < 2; ++j) {
                lo[j] = std::min(lo[j], p[j]);
                hi[j] = std::max(hi[j], p[j]);
            }
        }
    }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
}
