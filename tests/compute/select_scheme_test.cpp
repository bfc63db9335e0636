/*
 * Checks that select_scheme picks the right scheme for a continuity type, segment count and set of
 * options, and feeds it the right data. For each table entry a fixture builds a linked run, and a
 * copy of its coefficients is completed at the ends and given to the expected scheme directly.
 * select_scheme then works on the run itself, and the node types and all coefficients must match
 * exactly. The copy has to be taken before select_scheme runs, since that call writes into the
 * nodes. A last test covers a system that cannot be solved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compute/compute.h"
#include "model/trajlist.h"
#include "schemes/schemes.h"
#include "support/stdout_redirect.h"

namespace {

const double kPts[][2] = {{10.0, 20.0},  {60.0, 35.0},  {95.0, 90.0}, {180.0, 100.0},
                          {210.0, 40.0}, {300.0, 10.0}, {320.0, 80.0}};
// No radius is zero, so a smoothing scheme may move any node unless call_scheme clears its radius.
const double kPrec[] = {4.0, 1.0, 6.0, 3.0, 2.0, 8.0, 5.0};
// The three parameters have different values, so passing one in place of another changes the
// result of a scheme that uses it.
constexpr double kC1N1 = 0.35;
constexpr double kCmuc = 0.7;
constexpr double kCliss = 0.25;

// A run of m segments as the driver leaves it: rows 0 at the points, chord
// lengths, derivative data at both ends, the start node's type as given.
struct run_fixture {
    // Must be declared before traj, which is initialised from it. The nodes vector only gives
    // indexed access to the nodes of this list.
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();
    std::vector<segtraj*> nodes;
    run_fixture(int m, int start_type)
    {
        for (int k = 0; k <= m; ++k) {
            nodes.push_back(append_segtraj(kPts[k], traj));
            nodes[k]->prec = kPrec[k];
            for (int j = 0; j < 2; ++j)
                nodes[k]->row(0)[j] = kPts[k][j];
        }
        for (int k = 0; k < m; ++k)
            nodes[k]->len = std::hypot(kPts[k + 1][0] - kPts[k][0], kPts[k + 1][1] - kPts[k][1]);
        const double start[3][2] = {{0.6, 0.8}, {-0.002, 0.004}, {1e-5, -2e-5}};
        const double end[3][2] = {{0.96, -0.28}, {0.003, 0.001}, {-3e-5, 1e-5}};
        // Rows 1 to 3 are filled at both ends whatever the end codes will be. Data that a code
        // does not impose are therefore stale on purpose, and the C3 path has to replace them for
        // the results to agree.
        for (int r = 1; r <= 3; ++r)
            for (int j = 0; j < 2; ++j) {
                nodes[0]->row(r)[j] = start[r - 1][j];
                nodes[m]->row(r)[j] = end[r - 1][j];
            }
        nodes[0]->type = start_type;
    }
    std::vector<std::vector<double>> blocks() const
    {
        std::vector<std::vector<double>> b;
        for (const segtraj* n : nodes)
            b.push_back(n->coef);
        return b;
    }
};

enum scheme {
    TRISPLIN,
    LISPLINE,
    BI56,
    BI65,
    TRI546,
    TRI555,
    TRI645,
    N6445,
    N5446,
    MIN6C,
    MIN5C,
    MIN656C,
    MIN6L,
    MIN5L,
    MIN656L,
    MIN6LC,
    MIN5LC,
    MIN656LC,
    LISS6,
    LISS5,
    LISS656,
};

// The scheme called directly, with the arguments of its family.
void call_scheme(scheme sc, std::vector<std::vector<double>>& data, int m, int s, int e)
{
    // The pointers refer to the caller's blocks, so the scheme leaves its result in data.
    std::vector<double*> B;
    for (auto& d : data)
        B.push_back(d.data());
    std::vector<double> L;
    for (int k = 0; k < m; ++k)
        L.push_back(std::hypot(kPts[k + 1][0] - kPts[k][0], kPts[k + 1][1] - kPts[k][1]));
    // An end joined to a fixed segment (code 2 or 3) is not smoothed.
    std::vector<double> P(kPrec, kPrec + m + 1);
    // For s = e = 3 and two segments the radii become {0, 1, 0}, leaving only the middle node free
    // to move.
    if (s >= 2)
        P.front() = 0.0;
    if (e >= 2)
        P.back() = 0.0;
    // The bi and tri schemes take a fixed number of blocks and ignore m, so their table entries
    // must have exactly two or three segments. A failing ASSERT_EQ returns from this helper only;
    // the calling test carries on to its comparisons.
    switch (sc) {
    case TRISPLIN: trisplin(B.data(), L.data(), s, e, m, 2); break;
    case LISPLINE: lispline(B.data(), L.data(), s, e, m, 2, P.data(), kCliss); break;
    case BI56: calc_bi56(B[0], L[0], B[1], L[1], B[2], 2); break;
    case BI65: calc_bi65(B[0], L[0], B[1], L[1], B[2], 2); break;
    case TRI546: calc_tri546(B[0], L[0], B[1], L[1], B[2], L[2], B[3], 2); break;
    case TRI555: calc_tri555(B[0], L[0], B[1], L[1], B[2], L[2], B[3], 2); break;
    case TRI645: calc_tri645(B[0], L[0], B[1], L[1], B[2], L[2], B[3], 2); break;
    case N6445: ASSERT_EQ(calc_n6445(B.data(), L.data(), m, 2), 0); break;
    case N5446: ASSERT_EQ(calc_n5446(B.data(), L.data(), m, 2), 0); break;
    case MIN6C: ASSERT_EQ(nseg_6minC(B.data(), L.data(), m, 2), 0); break;
    case MIN5C: ASSERT_EQ(nseg_5minC(B.data(), L.data(), m, 2), 0); break;
    case MIN656C: ASSERT_EQ(nseg_656minC(B.data(), L.data(), m, 2, kC1N1), 0); break;
    case MIN6L: ASSERT_EQ(nseg_6minL(B.data(), L.data(), m, 2), 0); break;
    case MIN5L: ASSERT_EQ(nseg_5minL(B.data(), L.data(), m, 2), 0); break;
    case MIN656L: ASSERT_EQ(nseg_656minL(B.data(), L.data(), m, 2, kC1N1), 0); break;
    case MIN6LC: ASSERT_EQ(nseg_6minLC(B.data(), L.data(), m, 2, kCmuc), 0); break;
    case MIN5LC: ASSERT_EQ(nseg_5minLC(B.data(), L.data(), m, 2, kCmuc), 0); break;
    case MIN656LC: ASSERT_EQ(nseg_656minLC(B.data(), L.data(), m, 2, kCmuc), 0); break;
    case LISS6: ASSERT_EQ(nseg_6minLC_liss(B.data(), L.data(), m, 2, P.data(), kCliss, kCmuc), 0); break;
    case LISS5: ASSERT_EQ(nseg_5minLC_liss(B.data(), L.data(), m, 2, P.data(), kCliss, kCmuc), 0); break;
    case LISS656: ASSERT_EQ(nseg_656minLC_liss(B.data(), L.data(), m, 2, P.data(), kCliss, kCmuc), 0); break;
    }
}

// End data the C3 schemes expect: a free end gets the unit chord (at the
// start only on a node never computed) and zero higher rows; a tangent end
// zero higher rows.
void complete_ends(std::vector<std::vector<double>>& b, int m, int s, int e, int start_type)
{
    // Codes below 1 and code 1 both clear rows 2 and 3, while code 3 starts the loop at 4 and
    // keeps every imposed row. Row r of a planar block begins at index 2 * r.
    for (int r = s < 1 ? 2 : s + 1; r <= 3; ++r)
        b[0][2 * r] = b[0][2 * r + 1] = 0.0;
    for (int r = e < 1 ? 2 : e + 1; r <= 3; ++r)
        b[m][2 * r] = b[m][2 * r + 1] = 0.0;
    const double L0 = std::hypot(kPts[1][0] - kPts[0][0], kPts[1][1] - kPts[0][1]);
    const double Lm = std::hypot(kPts[m][0] - kPts[m - 1][0], kPts[m][1] - kPts[m - 1][1]);
    for (int j = 0; j < 2; ++j) {
        // A free start whose type is not SEG_POLY keeps the tangent already in row 1, here (0.6,
        // 0.8). Otherwise it gets the first unit chord: from (10, 20) to (60, 35) that is about
        // (0.958, 0.287). A free end gets its last chord regardless of type.
        if (s < 1 && start_type == SEG_POLY)
            b[0][2 + j] = (b[1][j] - b[0][j]) / L0;
        if (e < 1)
            b[m][2 + j] = (b[m][j] - b[m - 1][j]) / Lm;
    }
}

// One line of the table: the arguments for select_scheme, then the scheme and the m segment
// degrees they should lead to. Types below 2 are the C2 family. In the other entries a nonzero bi
// decides for two segments and a nonzero tri for three; with 0 there, or from four segments on,
// nopt decides. Some options change on short runs: option 3 gives MIN5C for four segments, MIN656C
// for three and MIN6C for two. Type 3 differs from type 2 only in options 8 to 10, which become
// the smoothing schemes.
struct selection_case {
    int cont, m, bi, tri, nopt;
    scheme expected;
    std::vector<int> degrees;
};

// Every continuity type and option reaches the scheme and degrees of the
// option tables, with the short-run replacements of the N-segment options.
const selection_case kCases[] = {
    // C2 types: the options do not matter.
    {0, 2, 1, 2, 8, TRISPLIN, {3, 3}},
    {0, 5, 0, 0, 3, TRISPLIN, {3, 3, 3, 3, 3}},
    {1, 3, 2, 1, 9, LISPLINE, {3, 3, 3}},
    {1, 6, 1, 2, 8, LISPLINE, {3, 3, 3, 3, 3, 3}},
    // Two segments.
    {2, 2, 1, 2, 8, BI56, {5, 6}},
    {2, 2, 2, 2, 8, BI65, {6, 5}},
    {3, 2, 1, 0, 8, BI56, {5, 6}},
    {3, 2, 2, 0, 0, BI65, {6, 5}},
    {2, 2, 0, 2, 0, MIN6C, {6, 6}},
    {2, 2, 0, 2, 1, MIN6C, {6, 6}},
    {2, 2, 0, 2, 2, MIN6C, {6, 6}},
    {2, 2, 0, 2, 3, MIN6C, {6, 6}},
    {2, 2, 0, 2, 4, MIN6C, {6, 6}},
    {2, 2, 0, 2, 5, MIN6L, {6, 6}},
    {2, 2, 0, 2, 6, MIN6L, {6, 6}},
    {2, 2, 0, 2, 7, MIN6L, {6, 6}},
    {2, 2, 0, 2, 8, MIN6LC, {6, 6}},
    {2, 2, 0, 2, 9, MIN6LC, {6, 6}},
    {2, 2, 0, 2, 10, MIN6LC, {6, 6}},
    {3, 2, 0, 2, 8, LISS6, {6, 6}},
    {3, 2, 0, 2, 9, LISS6, {6, 6}},
    {3, 2, 0, 2, 10, LISS6, {6, 6}},
    {3, 2, 0, 2, 3, MIN6C, {6, 6}},
    // Three segments.
    {2, 3, 1, 1, 8, TRI546, {5, 4, 6}},
    {2, 3, 1, 2, 8, TRI555, {5, 5, 5}},
    {2, 3, 1, 3, 8, TRI645, {6, 4, 5}},
    {3, 3, 0, 3, 9, TRI645, {6, 4, 5}},
    {2, 3, 1, 0, 0, N6445, {6, 4, 5}},
    {2, 3, 1, 0, 1, N5446, {5, 4, 6}},
    {2, 3, 1, 0, 2, MIN6C, {6, 6, 6}},
    {2, 3, 1, 0, 3, MIN656C, {6, 5, 6}},
    {2, 3, 1, 0, 4, MIN656C, {6, 5, 6}},
    {2, 3, 1, 0, 5, MIN6L, {6, 6, 6}},
    {2, 3, 1, 0, 6, MIN656L, {6, 5, 6}},
    {2, 3, 1, 0, 7, MIN656L, {6, 5, 6}},
    {2, 3, 1, 0, 8, MIN6LC, {6, 6, 6}},
    {2, 3, 1, 0, 9, MIN656LC, {6, 5, 6}},
    {2, 3, 1, 0, 10, MIN656LC, {6, 5, 6}},
    {3, 3, 1, 0, 8, LISS6, {6, 6, 6}},
    {3, 3, 1, 0, 9, LISS656, {6, 5, 6}},
    {3, 3, 1, 0, 10, LISS656, {6, 5, 6}},
    {3, 3, 1, 0, 6, MIN656L, {6, 5, 6}},
    // Four segments and more: every option as it is.
    {2, 4, 1, 2, 0, N6445, {6, 4, 4, 5}},
    {2, 4, 1, 2, 1, N5446, {5, 4, 4, 6}},
    {2, 4, 1, 2, 2, MIN6C, {6, 6, 6, 6}},
    {2, 4, 1, 2, 3, MIN5C, {5, 5, 5, 5}},
    {2, 4, 1, 2, 4, MIN656C, {6, 5, 5, 6}},
    {2, 4, 1, 2, 5, MIN6L, {6, 6, 6, 6}},
    {2, 4, 1, 2, 6, MIN5L, {5, 5, 5, 5}},
    {2, 4, 1, 2, 7, MIN656L, {6, 5, 5, 6}},
    {2, 4, 1, 2, 8, MIN6LC, {6, 6, 6, 6}},
    {2, 4, 1, 2, 9, MIN5LC, {5, 5, 5, 5}},
    {2, 4, 1, 2, 10, MIN656LC, {6, 5, 5, 6}},
    {3, 4, 1, 2, 8, LISS6, {6, 6, 6, 6}},
    {3, 4, 1, 2, 9, LISS5, {5, 5, 5, 5}},
    {3, 4, 1, 2, 10, LISS656, {6, 5, 5, 6}},
    {3, 5, 1, 2, 0, N6445, {6, 4, 4, 4, 5}},
    {3, 6, 1, 2, 3, MIN5C, {5, 5, 5, 5, 5, 5}},
    {2, 6, 1, 2, 10, MIN656LC, {6, 5, 5, 5, 5, 6}},
};

TEST(SelectScheme, ReachesTheSchemeAndDegreesOfTheOptionTables)
{
    // End codes the driver hands over, per continuity family.
    const std::pair<int, int> c2_ends[] = {{0, 0}, {-1, 2}, {2, 1}, {1, -1}, {2, 2}};
    const std::pair<int, int> c3_ends[] = {{0, 0}, {-1, 3}, {3, 1}, {1, -1}, {3, 3}, {0, 1}};
    // Steps through end codes and start types across the whole table, so inserting an entry
    // changes the combination used by every later one. As the six C3 pairs are taken in step with
    // the alternating start type, (0, 0) always meets SEG_POLY, and (-1, 3) and (0, 1) always meet
    // type 6.
    int variant = 0;
    for (const auto& c : kCases) {
        const bool c2 = c.cont < 2;
        const auto [s, e] = c2 ? c2_ends[variant % 5] : c3_ends[variant % 6];
        const int start_type = variant % 2 == 0 ? SEG_POLY : 6;
        ++variant;
        SCOPED_TRACE(testing::Message() << "type " << c.cont << " m=" << c.m << " bi " << c.bi << " tri " << c.tri
                                        << " n " << c.nopt << " s=" << s << " e=" << e << " start type " << start_type);
        run_fixture run(c.m, start_type);
        std::vector<std::vector<double>> expected = run.blocks();
        // Only the C3 schemes need completed end data; the C2 ones receive the end codes and
        // handle the ends themselves.
        if (!c2)
            complete_ends(expected, c.m, s, e, start_type);
        call_scheme(c.expected, expected, c.m, s, e);

        // Segments at ends of code 2 or 3 are left out of the count, although the scheme still
        // computes all m of them. The first C3 entry has two segments and s = e = 3, so it passes
        // 0.
        const int nbseg = c.m - (s >= 2 ? 1 : 0) - (e >= 2 ? 1 : 0);
        select_scheme(run.nodes[0], s, e, nbseg, c.cont, c.bi, c.tri, c.nopt, kC1N1, kCmuc, kCliss);

        std::vector<int> degrees;
        for (int k = 0; k < c.m; ++k)
            degrees.push_back(run.nodes[k]->type);
        // The table lists degrees for ends below code 2. The second entry runs with s = -1 and e =
        // 2, so its five cubics become {3, 3, 3, 3, 4}.
        std::vector<int> want = c.degrees;
        if (c2) {  // a code-2 end makes its segment a quartic
            if (s == 2)
                want.front() = 4;
            if (e == 2)
                want.back() = 4;
        }
        EXPECT_EQ(degrees, want);
        // Exact equality is intended: both sides run the same scheme on the same input, so any
        // difference points to a different scheme, parameter or end row.
        EXPECT_EQ(run.blocks(), expected);
    }
}

// A scheme that cannot solve its system ends the process.
TEST(SelectSchemeDeathTest, FailedSchemeIsFatal)
{
    run_fixture run(4, SEG_POLY);
    run.nodes[1]->len = 0.0;  // a zero chord makes the system singular
    // Option 0 on four segments leads to N6445, one of the schemes that return a status. The
    // statement runs in a child process and the pattern is matched against its stderr, hence the
    // redirection of stdout first. The anchors require the message to be the only output.
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            select_scheme(run.nodes[0], 0, 0, 4, CONT_C3, 1, 2, 0, kC1N1, kCmuc, kCliss);
        },
        testing::ExitedWithCode(1), "^Erreur calcul trajectoire\n$");
}

}  // namespace
