// The analysis window's plots through its messages: labelled axes, the
// wheel's zoom and the drag along arc length, the cursor marked on the main
// window's curve and read out, and the copy of all of it.
#include "plot_fixture.h"

#include <algorithm>
#include <cmath>

using AnalysisPlot = shell_fixture;

namespace {

class AnalysisPlotOpen : public shell_fixture {
protected:
    void SetUp() override
    {
        shell_fixture::SetUp();
        make_room(700, 300);
        add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 260}});
        send_command(main, CMD_ANALYSIS);
        pump();
        a = shell().analysis;
    }
    const plot_view& kappa() const { return shell().analysis_plot.kappa; }
    const plot_view& dkappa() const { return shell().analysis_plot.dkappa; }
    double slen() const { return shell().analysis_view.slen; }
    HWND a = nullptr;
};

}  // namespace

// Both plots have labelled ticks: arc length below each box from 0 in a
// round step, the values at the left growing upwards, and the units.
TEST_F(AnalysisPlotOpen, AxesHaveLabelledRoundTicksAndUnits)
{
    const emf::file f = copy_of(a);
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<placed_text> texts = placed_texts(f);
    for (const plot_view* p : {&kappa(), &dkappa()}) {
        const std::vector<double> xs = x_labels(texts, *p);
        expect_round_steps(xs, true);
        EXPECT_EQ(xs.front(), 0.0);
        EXPECT_LE(xs.back(), slen());
        EXPECT_GT(xs.back() + (xs[1] - xs[0]), slen()) << "the ticks reach the end";
        const std::vector<double> ys = y_labels(texts, *p);
        expect_round_steps(ys, false);
        EXPECT_LE(ys.front(), p->y.hi);
        EXPECT_GE(ys.back(), p->y.lo);
    }
    EXPECT_TRUE(has_text(texts, CURV_S_UNIT));
    EXPECT_TRUE(has_text(texts, CURV_KAPPA_UNIT));
    EXPECT_TRUE(has_text(texts, CURV_DKAPPA_UNIT));
}

// The wheel zooms the arc length around the pointer, the same span in both
// plots; a drag moves it and stops at the ends; zooming out far enough
// shows the whole curve again. The labels follow.
TEST_F(AnalysisPlotOpen, WheelZoomsAndDragMovesTheArcLength)
{
    const plot_view k = kappa();
    const int x = k.left + (k.right - k.left) / 4;
    const double at = axis_value(k.x, x);
    EXPECT_EQ(wheel(a, x, (k.top + k.bottom) / 2, 3), 0);
    pump();
    const plot_span& span = shell().analysis_plot.span;
    ASSERT_TRUE(span.zoomed);
    EXPECT_NEAR(span.hi - span.lo, slen() / std::pow(1.25, 3), 1e-9 * slen());
    EXPECT_NEAR(axis_value(kappa().x, x), at, 1e-9 * slen()) << "the value under the pointer stays";
    EXPECT_EQ(dkappa().x.lo, kappa().x.lo);
    EXPECT_EQ(dkappa().x.hi, kappa().x.hi);
    std::vector<double> xs = x_labels(placed_texts(copy_of(a)), kappa());
    ASSERT_FALSE(xs.empty());
    EXPECT_GE(xs.front(), span.lo);
    EXPECT_LE(xs.back(), span.hi);

    // drag 100 pixels to the left: the span moves right by 100 pixels' worth
    const double lo = span.lo;
    const double per_pixel = (span.hi - span.lo) / (k.right - k.left);
    SendMessageA(a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x + 100), WORD(k.top + 10)));
    SendMessageA(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(k.top + 10)));
    pump();
    EXPECT_NEAR(span.lo, lo + 100 * per_pixel, 1e-9 * slen());
    // the cursor under the pointer reads the moved span
    EXPECT_NEAR(shell().analysis_plot.cursor.s, span.lo + (x - k.left) * per_pixel, 1e-9 * slen());
    // far beyond either end: the span stops there, its width kept
    const double width = span.hi - span.lo;
    SendMessageA(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(SHORT(-3000)), WORD(k.top + 10)));
    EXPECT_DOUBLE_EQ(span.hi, slen());
    EXPECT_NEAR(span.hi - span.lo, width, 1e-9 * slen());
    SendMessageA(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(3000), WORD(k.top + 10)));
    EXPECT_EQ(span.lo, 0.0);
    EXPECT_NEAR(span.hi - span.lo, width, 1e-9 * slen());
    SendMessageA(a, WM_LBUTTONUP, 0, MAKELPARAM(WORD(3000), WORD(k.top + 10)));
    // moving without the button after the release drags no more
    const double kept = span.lo;
    SendMessageA(a, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(k.right - 10), WORD(k.top + 10)));
    EXPECT_EQ(span.lo, kept);

    EXPECT_EQ(wheel(a, x, (k.top + k.bottom) / 2, -10), 0);
    pump();
    EXPECT_FALSE(span.zoomed);
    EXPECT_EQ(kappa().x.lo, 0.0);
    EXPECT_EQ(kappa().x.hi, slen());
    // outside the plots the wheel zooms nothing
    wheel(a, 2, 2, 3);
    pump();
    EXPECT_FALSE(span.zoomed);
}

// The pointer over a plot marks the same arc length on the main window's
// curve (a diamond around the point there) and reads out the values; the
// pointer off the plots, a change of the trajectory or closing the window
// takes the mark away and the main drawing is as before.
TEST_F(AnalysisPlotOpen, PointerMarksTheMainCurveAndReadsOut)
{
    const std::vector<emf::record> before = main_lines();
    const plot_view d = dkappa();
    const int x = d.left + (d.right - d.left) * 3 / 5;
    SendMessageA(a, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD((d.top + d.bottom) / 2)));
    pump();
    const curv_cursor& c = shell().analysis_plot.cursor;
    ASSERT_TRUE(c.on);
    EXPECT_NEAR(c.s, axis_value(d.x, x), 1e-9);
    // the point at that arc length, by the arc-length walk
    trajlist* t = shell().ed.traj;
    double pt[2];
    inits_trajlist(t);
    pts_trajlist(pt, c.s, t);
    EXPECT_NEAR(c.x, pt[0], 1e-9);
    EXPECT_NEAR(c.y, pt[1], 1e-9);
    int px = 0;
    int py = 0;
    ASSERT_TRUE(view_pixel(shell().ed.view, pt[0], pt[1], px, py));
    const std::vector<emf::record> marked = main_lines();
    ASSERT_EQ(marked.size(), before.size() + 5);
    const std::vector<std::vector<std::int32_t>> diamond = {
        {px - 6, py}, {px, py - 6}, {px + 6, py}, {px, py + 6}, {px - 6, py}};
    for (std::size_t i = 0; i < diamond.size(); ++i)
        EXPECT_EQ(marked[before.size() + i].words, diamond[i]) << i;

    // the read-out below the plots, and the cursor line in both
    const std::vector<placed_text> texts = placed_texts(copy_of(a));
    EXPECT_TRUE(has_text(texts, curv_cursor_text(c)));
    EXPECT_NE(curv_cursor_text(c).find("κ = " + curv_value_text(c.c.kappa)), std::string::npos);
    // the values are those the plots show there: the nearest sample's
    const curv_sample* near = nullptr;
    double kappa_max = 0.0;
    for (const curv_sample& p : shell().analysis_view.samples) {
        if (near == nullptr || std::fabs(p.s - c.s) < std::fabs(near->s - c.s))
            near = &p;
        kappa_max = std::max(kappa_max, std::fabs(p.c.kappa));
    }
    ASSERT_NE(near, nullptr);
    EXPECT_NEAR(c.c.kappa, near->c.kappa, 0.02 * kappa_max);

    // off the plots: no mark
    SendMessageA(a, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(2), WORD(2)));
    pump();
    EXPECT_FALSE(shell().analysis_plot.cursor.on);
    EXPECT_EQ(main_lines().size(), before.size());

    // a recomputation takes it away
    SendMessageA(a, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD(d.top + 5)));
    EXPECT_TRUE(shell().mark.on);
    send_command(main, CMD_C3);
    EXPECT_FALSE(shell().mark.on);
    // and so does closing the window
    SendMessageA(a, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD(d.top + 5)));
    EXPECT_TRUE(shell().mark.on);
    SendMessageA(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(shell().mark.on);
    send_command(main, CMD_C2);
    EXPECT_EQ(main_lines().size(), before.size());
}

// A tight loop among wide bends: its curvature is clipped, the rest of the
// plot keeps its scale, and the clipped stretch is marked by an arrow head
// at the top edge of the box; the extremes above the plot are still the
// loop's.
TEST_F(AnalysisPlot, AnOutlierIsClippedAndMarkedAtTheEdge)
{
    add_points({{60, 300},
                {140, 180},
                {240, 220},
                {320, 120},
                {324, 123},
                {320, 126},
                {420, 260},
                {500, 200},
                {580, 320},
                {660, 240}});
    send_command(main, CMD_ANALYSIS);
    pump();
    const plot_view& k = shell().analysis_plot.kappa;
    ASSERT_TRUE(k.clipped_hi || k.clipped_lo);
    const double peak = std::max(std::fabs(k.lo), std::fabs(k.hi));
    EXPECT_LT(k.y.hi - k.y.lo, peak / 3) << "the loop does not flatten the plot";
    const emf::file f = copy_of(shell().analysis);
    ASSERT_TRUE(f.ok) << f.error;
    const int edge = k.clipped_hi ? k.top : k.bottom;
    int arrows = 0;
    for (std::size_t i = 1; i + 1 < f.records.size(); ++i) {
        const emf::record& head = f.records[i];
        const emf::record& prev = f.records[i - 1];
        const emf::record& next = f.records[i + 1];
        // move to one side below the edge, line up to it, line down the other side
        arrows += prev.type == emf::EMR_MOVETOEX && head.type == emf::EMR_LINETO && next.type == emf::EMR_LINETO &&
                  head.words[1] == edge && prev.words[1] != edge && next.words[1] != edge &&
                  prev.words[0] < head.words[0] && next.words[0] > head.words[0];
    }
    EXPECT_GE(arrows, 1);
    const std::vector<placed_text> texts = placed_texts(f);
    EXPECT_TRUE(has_text(texts, curv_extremes_text("κ", k)));
}
