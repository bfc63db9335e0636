// What the continuity types promise, seen through the curvature at the
// joints of one computed run: C2 keeps kappa continuous and lets dkappa/ds
// jump, C3 keeps both continuous.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"

namespace {

// A generic set of points: no symmetry, uneven chords, turns both ways.
const std::vector<std::vector<double>> kPoints = {{60, 300},  {140, 180}, {260, 210}, {330, 90},
                                                  {470, 150}, {520, 310}, {650, 260}};

struct run_case {
    int cont;
    int n_option;
};

// max |left - right| over the joints, relative to the largest absolute value
// of the quantity over the samples and the joints.
curv_jump joint_jumps(const run_case& c)
{
    const trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    for (const auto& p : kPoints)
        append_segtraj(p.data(), traj);
    for (segtraj* n = traj->head; n != nullptr; n = n->next)
        n->prec = 12.0;
    calc_trajlist(traj, CONS_NONE, CONS_NONE, c.cont, 1, 2, c.n_option, 1.0, 0.5, 0.5);
    gens_trajlist(traj);
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    curvs_trajlist(traj, 400, samples);
    joint_curv_trajlist(traj, joints);
    EXPECT_EQ(joints.size(), kPoints.size() - 2);
    for (const curv_joint& j : joints)
        EXPECT_TRUE(j.left.defined && j.right.defined) << j.node;
    return max_curv_jump(samples, joints);
}

TEST(CurvatureRuns, C2KeepsKappaAndLetsItsDerivativeJump)
{
    for (int cont : {CONT_C2, CONT_C2_SMOOTH, CONT_C2_TOL}) {
        const curv_jump jump = joint_jumps({cont, 8});
        EXPECT_LT(jump.kappa, 1e-9) << cont;
        EXPECT_GT(jump.dkappa_ds, 1e-3) << cont;
    }
}

TEST(CurvatureRuns, C3KeepsKappaAndItsDerivative)
{
    std::vector<run_case> cases;
    for (int n = 0; n <= 10; ++n)
        cases.push_back({CONT_C3, n});
    for (int n = 8; n <= 10; ++n) {
        cases.push_back({CONT_C3_SMOOTH, n});
        cases.push_back({CONT_C3_TOL, n});
    }
    for (const run_case& c : cases) {
        const curv_jump jump = joint_jumps(c);
        EXPECT_LT(jump.kappa, 1e-7) << c.cont << " option " << c.n_option;
        EXPECT_LT(jump.dkappa_ds, 1e-7) << c.cont << " option " << c.n_option;
    }
}

}  // namespace
