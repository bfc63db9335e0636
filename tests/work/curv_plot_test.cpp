// The analysis of a long or far curve plots what the same curve plots
// near the origin.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor.h"
#include "work/curv_plot.h"

namespace {

TEST(CurvPlot, TheAnalysisKeepsItsShapeWhateverTheCurvesSize)
{
    // the same curve of about 150 units, a hundred and ten thousand times
    // larger
    for (double scale : {10.0, 1e3, 1e5}) {
        SCOPED_TRACE(scale);
        editor_state ed;
        open_editor(ed);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {3.0, 4.0}, {7.0, 1.0}, {9.0, 6.0}})
            ASSERT_EQ(add_tail(ed, x * scale, y * scale), EDIT_OK);
        curv_view v;
        fill_curv_view(ed.traj, 400, v);
        // the arc length is at least the chords', and the largest curvature
        // scales back to the small curve's
        EXPECT_GE(v.slen, ed.traj->ulen * 0.999);
        ASSERT_EQ(v.samples.size(), 401u);
        static double kappa_small = 0.0;
        double k = 0.0;
        for (const curv_sample& c : v.samples)
            k = std::max(k, std::fabs(c.c.kappa) * scale);
        if (scale == 10.0)
            kappa_small = k;
        else
            EXPECT_NEAR(k, kappa_small, 1e-2 * std::fabs(kappa_small));
    }
}

}  // namespace
