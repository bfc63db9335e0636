// Clipping a recorded drawing to a device's box: what lies inside is kept
// pixel for pixel, what crosses an edge ends on it, what misses is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/clip_surface.h"

namespace {

surface ops_of(std::vector<surface_op> ops)
{
    surface s;
    s.ops = std::move(ops);
    return s;
}

constexpr int M = SURF_MOVE;
constexpr int L = SURF_LINE;
constexpr int P = SURF_PEN;

}  // namespace

TEST(ClipSurface, KeepsCutsAndDropsLines)
{
    struct row {
        const char* what;
        std::vector<surface_op> in;
        std::vector<surface_op> out;
        clip_box box = {0, 0, 100, 50};
    };
    const std::vector<row> rows = {
        {"inside, unchanged, the lines from the device's start at the origin",
         {{L, 10, 10}, {L, 20, 30}, {P, PEN_COMB, 0}, {M, 5, 5}, {M, 5, 5}, {L, 6, 7}},
         {{L, 10, 10}, {L, 20, 30}, {P, PEN_COMB, 0}, {M, 5, 5}, {M, 5, 5}, {L, 6, 7}}},
        {"a horizontal line a hundred million pixels long",
         {{M, -100000000, 25}, {L, 100000000, 25}},
         {{M, 0, 25}, {L, 100, 25}}},
        {"leaving and coming back: a move where it comes back",
         {{M, 50, 25}, {L, 150, 25}, {L, 150, 40}, {L, 50, 40}},
         {{M, 50, 25}, {L, 100, 25}, {M, 100, 40}, {L, 50, 40}}},
        {"wholly outside, on every side",
         {{M, -10, -10}, {L, 200, -1}, {L, 200, 60}, {L, -5, 60}, {L, -5, -10}},
         {}},
        {"a diagonal through a corner region, rounded at the crossings",
         {{M, 5, 5}, {M, -50, -25}, {L, 150, 75}},
         {{M, 5, 5}, {M, 0, 0}, {L, 100, 50}}},
        {"a move outside is left out",
         {{M, 20, 20}, {M, 500, 20}},
         {{M, 20, 20}}},
        {"inside, but the first line leaves from the origin outside the box",
         {{P, PEN_COMB, 0}, {L, 20, 20}, {L, 30, 30}},
         {{P, PEN_COMB, 0}, {M, 10, 10}, {L, 20, 20}, {L, 30, 30}},
         {10, 10, 100, 50}},
        {"one pixel beyond the box",
         {{M, 20, 20}, {L, 30, 20}, {L, 30, 51}},
         {{M, 20, 20}, {L, 30, 20}, {L, 30, 50}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        surface out;
        clip_surface(ops_of(r.in), r.box, out);
        EXPECT_EQ(out.ops, r.out);
    }
}

// A long line cut to the box passes through the same pixels inside it: the
// crossings lie on the line.
TEST(ClipSurface, CrossingsLieOnTheLine)
{
    const clip_box box{-2, -2, 801, 601};
    // through (400, 300)
    const int x0 = 400 - 30000000, y0 = 300 - 7000000, x1 = 400 + 30000000, y1 = 300 + 7000000;
    surface out;
    clip_surface(ops_of({{M, x0, y0}, {L, x1, y1}}), box, out);
    ASSERT_EQ(out.ops.size(), 2u);
    for (const surface_op& op : out.ops) {
        EXPECT_GE(op.x, box.left);
        EXPECT_LE(op.x, box.right);
        EXPECT_GE(op.y, box.top);
        EXPECT_LE(op.y, box.bottom);
        // distance of the end from the line, in pixels
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        const double cross = (op.x - double(x0)) * dy - (op.y - double(y0)) * dx;
        EXPECT_LE(std::abs(cross) / std::hypot(dx, dy), 0.71);
    }
}
