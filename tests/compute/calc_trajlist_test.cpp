#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"

namespace {

struct traj_fixture {
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    std::vector<segtraj*> nodes;
    traj_fixture(const std::vector<std::vector<double>>& pts, const std::vector<int>& types)
    {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            nodes.push_back(append_segtraj(pts[i].data(), traj));
            nodes.back()->type = types[i];
        }
    }
    std::vector<int> types() const
    {
        std::vector<int> t;
        for (const segtraj* n : nodes)
            t.push_back(n->type);
        return t;
    }
    void calc(int s, int e, int cont) { calc_trajlist(traj, s, e, cont, 1, 2, 8, 1.0, 0.5, 0.5); }
};

TEST(CalcTrajlist, FewerThanTwoNodesChangeNothing)
{
    traj_fixture f({{4.0, 5.0}}, {SEG_POLY});
    f.nodes[0]->row(0)[0] = -1.0;
    f.traj->ulen = 3.0;
    f.calc(1, 1, CONT_C3);
    EXPECT_EQ(f.nodes[0]->row(0)[0], -1.0);
    EXPECT_EQ(f.traj->ulen, 3.0);
    EXPECT_EQ(f.nodes[0]->type, SEG_POLY);
}

// An unknown negative type is reported and left alone; it ends the run before
// it, and the run after it starts free.
TEST(CalcTrajlist, UnknownNegativeTypeIsReportedAndLeftAlone)
{
    traj_fixture f({{0.0, 0.0}, {30.0, 10.0}, {60.0, 40.0}, {90.0, 30.0}, {120.0, 60.0}},
                   {SEG_POLY, -5, SEG_POLY, SEG_POLY, SEG_POLY});
    for (int r = 1; r < 8; ++r)
        f.nodes[1]->row(r)[0] = r;
    testing::internal::CaptureStdout();
    f.calc(0, 0, CONT_C2);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Type d'arc de trajectoire non traite par calc_trajlist !\n");
    EXPECT_EQ(f.types(), (std::vector<int>{1, -5, 3, 3, SEG_POLY}));
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(f.nodes[1]->row(r)[0], r);
    EXPECT_DOUBLE_EQ(f.nodes[1]->len, std::hypot(30.0, 30.0));
    EXPECT_EQ(f.nodes[2]->u0, f.nodes[1]->u0 + f.nodes[1]->len);
}

// Three points with an imposed tangent are a two-segment run computed by a
// scheme, not the parabola.
TEST(CalcTrajlist, ThreePointsWithATangentGoToTheSchemes)
{
    struct tangent_case {
        int s, e, cont;
        std::vector<int> types;
    };
    const tangent_case cases[] = {
        {1, 0, CONT_C2, {3, 3, SEG_POLY}},
        {0, 1, CONT_C2_SMOOTH, {3, 3, SEG_POLY}},
        {1, -1, CONT_C3, {5, 6, SEG_POLY}},
        {-1, 1, CONT_C3_SMOOTH, {5, 6, SEG_POLY}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "s=" << c.s << " e=" << c.e << " type " << c.cont);
        traj_fixture f({{0.0, 0.0}, {30.0, 40.0}, {90.0, 40.0}}, {SEG_POLY, SEG_POLY, SEG_POLY});
        segtraj* tangent_node = c.s == 1 ? f.nodes[0] : f.nodes[2];
        tangent_node->row(1)[0] = 0.0;
        tangent_node->row(1)[1] = -1.0;
        f.calc(c.s, c.e, c.cont);
        EXPECT_EQ(f.types(), c.types);
        // The imposed tangent is met.
        double d[2];
        if (c.s == 1)
            d1Mdu_segtraj(d, 0.0, f.nodes[0]);
        else
            d1Mdu_segtraj(d, f.nodes[1]->len, f.nodes[1]);
        EXPECT_NEAR(d[0], 0.0, 1e-12);
        EXPECT_NEAR(d[1], -1.0, 1e-12);
    }
}

// A single polynomial segment between fixed segments or next to one under C3
// continues them with degree 7; a free tail takes the mirrored tangent.
TEST(CalcTrajlist, IsolatedSegmentNextToFixedOnesUnderC3)
{
    {
        SCOPED_TRACE("between two lines");
        traj_fixture f({{0.0, 0.0}, {40.0, 0.0}, {80.0, 30.0}, {80.0, 70.0}}, {SEG_LINE, SEG_POLY, SEG_LINE, 0});
        f.calc(0, 0, CONT_C3);
        EXPECT_EQ(f.types(), (std::vector<int>{SEG_LINE, 7, SEG_LINE, 0}));
        const double L = f.nodes[1]->len;
        double d[2];
        for (const auto& [u, dir] : {std::pair{0.0, std::vector<double>{1.0, 0.0}}, {L, {0.0, 1.0}}}) {
            d1Mdu_segtraj(d, u, f.nodes[1]);
            EXPECT_NEAR(d[0], dir[0], 1e-12);
            EXPECT_NEAR(d[1], dir[1], 1e-12);
            d2Mdu_segtraj(d, u, f.nodes[1]);
            EXPECT_NEAR(std::hypot(d[0], d[1]), 0.0, 1e-13);
            d3Mdu_segtraj(d, u, f.nodes[1]);
            EXPECT_NEAR(std::hypot(d[0], d[1]), 0.0, 1e-14);
        }
    }
    {
        SCOPED_TRACE("after a circle pair, free tail");
        traj_fixture f({{0.0, 0.0}, {30.0, 20.0}, {70.0, 20.0}, {120.0, 60.0}},
                       {SEG_CIRCLE, SEG_CIRCLE, SEG_POLY, SEG_POLY});
        f.calc(0, 0, CONT_C3_SMOOTH);
        EXPECT_EQ(f.types(), (std::vector<int>{SEG_CIRCLE, SEG_CIRCLE, 7, SEG_POLY}));
        segtraj* C = f.nodes[2];
        segtraj* T = f.nodes[3];
        const double dx[2] = {T->row(0)[0] - C->row(0)[0], T->row(0)[1] - C->row(0)[1]};
        const double* t = C->row(1);
        const double k = 2 * (dx[0] * t[0] + dx[1] * t[1]) / (dx[0] * dx[0] + dx[1] * dx[1]);
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(T->row(1)[j], k * dx[j] - t[j], 1e-15);
            EXPECT_EQ(T->row(2)[j], 0.0);
            EXPECT_EQ(T->row(3)[j], 0.0);
        }
    }
}

// A circle pair followed directly by a line: the node between them starts
// no run, and every segment is fixed.
TEST(CalcTrajlist, CirclePairFollowedByALine)
{
    for (int cont : {CONT_C2, CONT_C3}) {
        traj_fixture f({{0.0, 0.0}, {30.0, 20.0}, {70.0, 20.0}, {120.0, 60.0}},
                       {SEG_CIRCLE, SEG_CIRCLE, SEG_LINE, SEG_POLY});
        testing::internal::CaptureStdout();
        f.calc(1, 1, cont);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(f.types(), (std::vector<int>{SEG_CIRCLE, SEG_CIRCLE, SEG_LINE, SEG_POLY}));
        EXPECT_EQ(f.traj->ulen, f.nodes[0]->len + f.nodes[1]->len + f.nodes[2]->len);
        // The arc ends at the line's start.
        double p[2];
        ptu_segtraj(p, f.nodes[1]->len, f.nodes[1]);
        EXPECT_NEAR(p[0], 70.0, 1e-9);
        EXPECT_NEAR(p[1], 20.0, 1e-9);
    }
}

// Under both smoothing types the ends of a run that join a line keep their
// position, so the trajectory stays continuous there, while an inner point
// with a radius still moves.
TEST(CalcTrajlist, SmoothedRunStaysJoinedToItsFixedNeighbours)
{
    for (const int cont : {CONT_C2_SMOOTH, CONT_C3_SMOOTH}) {
        SCOPED_TRACE(testing::Message() << "continuity " << cont);
        traj_fixture f(
            {{0.0, 0.0}, {40.0, 10.0}, {80.0, 60.0}, {130.0, 40.0}, {170.0, 90.0}, {210.0, 70.0}, {260.0, 80.0}},
            {SEG_LINE, SEG_POLY, SEG_POLY, SEG_POLY, SEG_POLY, SEG_LINE, SEG_POLY});
        for (segtraj* n : f.nodes)
            n->prec = 15.0;
        f.calc(0, 0, cont);
        for (const int k : {1, 5}) {
            const segtraj* before = f.nodes[k - 1];
            double end[2];
            ptu_segtraj(end, before->len, before);
            EXPECT_NEAR(end[0], f.nodes[k]->row(0)[0], 1e-9) << "node " << k;
            EXPECT_NEAR(end[1], f.nodes[k]->row(0)[1], 1e-9) << "node " << k;
            EXPECT_EQ(f.nodes[k]->row(0)[0], f.nodes[k]->pt[0]);
            EXPECT_EQ(f.nodes[k]->row(0)[1], f.nodes[k]->pt[1]);
        }
        const double moved = std::hypot(f.nodes[2]->row(0)[0] - f.nodes[2]->pt[0],
                                        f.nodes[2]->row(0)[1] - f.nodes[2]->pt[1]);
        EXPECT_GT(moved, 1e-3);
    }
}

// A failed run is reported with its status, its place and the French line of
// the process-ending entry; only the singular two- or three-segment system
// lets the computation go on (its run keeps what it held).
TEST(CalcTrajlist, FailedRunIsReportedWithItsPlace)
{
    // Run of three segments, a line, then a run of four segments with a
    // zero chord between nodes 6 and 7.
    const std::vector<std::vector<double>> pts = {{0, 0},    {30, 10},  {60, 40},  {90, 30}, {120, 60},
                                                  {150, 50}, {180, 80}, {180, 80}, {210, 70}};
    const std::vector<int> types = {SEG_POLY, SEG_POLY, SEG_POLY, SEG_LINE, SEG_POLY,
                                    SEG_POLY, SEG_POLY, SEG_POLY, SEG_POLY};
    traj_fixture f(pts, types);
    const calc_report r = try_calc_trajlist(f.traj, 0, 0, CONT_C3, 1, 0, 2, 1.0, 0.5, 0.5);
    EXPECT_EQ(r.status, CALC_SINGULAR);
    EXPECT_STREQ(r.message, CALC_ERROR_MESSAGE);
    EXPECT_EQ(r.first, 4);
    EXPECT_EQ(r.nbseg, 4);
    // Computed before the failure: the first run (three segments through the
    // N-segment path: degrees 6 / 6 / 6 under option 2).
    const std::vector<int> t = f.types();
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 4), (std::vector<int>{6, 6, 6, SEG_LINE}));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            calc_trajlist(f.traj, 0, 0, CONT_C3, 1, 0, 2, 1.0, 0.5, 0.5);
        },
        testing::ExitedWithCode(1), "^Erreur calcul trajectoire\n$");

    // The same zero chord in a two-segment run (bi 5-6): recorded, the run
    // after it is computed all the same, and the process-ending entry goes on.
    traj_fixture g({{0, 0}, {0, 0}, {30, 10}, {60, 40}, {90, 30}, {120, 60}},
                   {SEG_POLY, SEG_POLY, SEG_LINE, SEG_POLY, SEG_POLY, SEG_POLY});
    const calc_report q = try_calc_trajlist(g.traj, 0, 0, CONT_C3, 1, 2, 8, 1.0, 0.5, 0.5);
    EXPECT_EQ(q.status, CALC_SINGULAR);
    EXPECT_EQ(q.message, nullptr);
    EXPECT_EQ(q.first, 0);
    EXPECT_EQ(q.nbseg, 2);
    EXPECT_EQ(g.types(), (std::vector<int>{5, 6, SEG_LINE, 5, 6, SEG_POLY}));
    g.nodes[4]->type = SEG_POLY;
    calc_trajlist(g.traj, 0, 0, CONT_C3, 1, 2, 8, 1.0, 0.5, 0.5);
    EXPECT_EQ(g.types(), (std::vector<int>{5, 6, SEG_LINE, 5, 6, SEG_POLY}));
}

// An arc node without a third point, or whose second node has a type that
// evaluation does not treat, is a failed computation, not a crash or an exit
// from inside the evaluation; the process-ending entry ends with the line the
// evaluation would have written.
TEST(CalcTrajlist, ArcThatCannotBeEvaluatedIsReported)
{
    const struct {
        std::vector<int> types;
        const char* message;
    } cases[] = {
        {{SEG_POLY, SEG_POLY, SEG_CIRCLE, SEG_CIRCLE}, "Erreur calcul trajectoire"},
        {{SEG_CIRCLE, SEG_POLY, SEG_POLY, SEG_POLY}, "Type de trajectoire inconnu dans d1Mdu_segtraj"},
        {{SEG_CIRCLE, -7, SEG_POLY, SEG_POLY}, "Type de trajectoire inconnu dans d1Mdu_segtraj"},
    };
    for (const auto& c : cases) {
        traj_fixture f({{0, 0}, {30, 10}, {60, 40}, {90, 30}}, c.types);
        const calc_report r = try_calc_trajlist(f.traj, 0, 0, CONT_C2, 1, 2, 8, 1.0, 0.5, 0.5);
        EXPECT_EQ(r.status, CALC_BAD_ARC);
        EXPECT_STREQ(r.message, c.message);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                calc_trajlist(f.traj, 0, 0, CONT_C2, 1, 2, 8, 1.0, 0.5, 0.5);
            },
            testing::ExitedWithCode(1), std::string("^") + c.message + "\n$");
    }
}

}  // namespace
