// The plot without a window: ticks on round numbers and their labels, the
// value range one outlier cannot flatten, the thinning of joint ticks and
// the zoomed span.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "work/plot_view.h"

namespace {

// step is 1, 2 or 5 times a power of ten
bool round_step(double step)
{
    const double unit = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double f = step / unit;
    return std::fabs(f - 1.0) < 1e-9 || std::fabs(f - 2.0) < 1e-9 || std::fabs(f - 5.0) < 1e-9;
}

}  // namespace

// Every tick is a multiple of a round step inside the range, as many as the
// range holds but never more than asked; an empty or broken range has none.
TEST(PlotTicks, RoundStepsInsideTheRange)
{
    struct tick_case {
        double lo;
        double hi;
        int max_count;
        double step;
        double first;
        std::size_t count;
    };
    for (const tick_case& c : {tick_case{0.0, 523.7, 8, 100.0, 0.0, 6}, tick_case{-0.0123, 0.0457, 5, 0.02, 0.0, 3},
                               tick_case{12.3, 12.9, 4, 0.2, 12.4, 3}, tick_case{-1.05, 1.05, 5, 0.5, -1.0, 5},
                               tick_case{3e-7, 9.1e-7, 3, 5e-7, 5e-7, 1}, tick_case{0.0, 1.0, 1, 1.0, 0.0, 2},
                               tick_case{-2.5e6, 7.5e6, 6, 2e6, -2e6, 5}}) {
        plot_ticks t;
        choose_ticks(c.lo, c.hi, c.max_count, t);
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        EXPECT_DOUBLE_EQ(t.step, c.step);
        EXPECT_TRUE(round_step(t.step));
        ASSERT_EQ(t.values.size(), c.count);
        EXPECT_NEAR(t.values.front(), c.first, c.step * 1e-9);
        EXPECT_LE(int(t.values.size()), std::max(c.max_count, 2));
        for (std::size_t i = 0; i < t.values.size(); ++i) {
            EXPECT_GE(t.values[i], c.lo);
            EXPECT_LE(t.values[i], c.hi);
            const double k = t.values[i] / t.step;
            EXPECT_NEAR(k, std::round(k), 1e-9);
            if (i > 0) {
                EXPECT_NEAR(t.values[i] - t.values[i - 1], t.step, t.step * 1e-9);
            }
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [lo, hi] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{nan, 1.0},
                          std::pair{0.0, std::numeric_limits<double>::infinity()}}) {
        plot_ticks t;
        t.values = {1.0};
        choose_ticks(lo, hi, 5, t);
        EXPECT_TRUE(t.values.empty()) << lo << ".." << hi;
    }
}

// Labels carry the decimals of the step, never a trace of rounding, zero as
// "0", and scientific notation for very small or large steps.
TEST(PlotTicks, LabelsAreWrittenAtTheStepsPrecision)
{
    struct label_case {
        double v;
        double step;
        const char* text;
    };
    for (const label_case& c :
         {label_case{0.05, 0.05, "0.05"}, label_case{-120.0, 20.0, "-120"}, label_case{0.0, 0.02, "0"},
          label_case{-1e-18, 0.02, "0"}, label_case{3 * 0.1, 0.1, "0.3"}, label_case{12.6000000001, 0.2, "12.6"},
          label_case{2500.0, 500.0, "2500"}, label_case{0.0004, 0.0002, "0.0004"}, label_case{1.5e-5, 5e-6, "1.5e-05"},
          label_case{4e-5, 2e-5, "4e-05"}, label_case{2e6, 1e6, "2e+06"}})
        EXPECT_EQ(tick_text(c.v, c.step), c.text) << c.v << " step " << c.step;
}

// One outlier among a thousand values does not flatten the plot: the range
// stays that of the others and says the largest lies beyond it; without an
// outlier every value is shown; values that are no number are ignored.
TEST(PlotRange, OneOutlierIsClippedTheRestIsShown)
{
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(std::sin(i * 0.01) * 0.02);
    std::vector<double> plain = values;
    const plot_range all = robust_range(plain, true);
    EXPECT_TRUE(all.any);
    EXPECT_FALSE(all.clipped_lo || all.clipped_hi);
    EXPECT_LT(all.lo, all.min);
    EXPECT_GT(all.hi, all.max);
    EXPECT_LT(all.hi - all.lo, 0.05);

    values[500] = 3.0;  // a spike 150 times the rest
    values[20] = std::numeric_limits<double>::quiet_NaN();
    values[21] = -std::numeric_limits<double>::infinity();
    const plot_range r = robust_range(values, true);
    EXPECT_EQ(r.max, 3.0);
    EXPECT_TRUE(r.clipped_hi);
    EXPECT_FALSE(r.clipped_lo);
    EXPECT_LT(r.hi, 0.03) << "the spike does not widen the range";
    EXPECT_LT(r.lo, -0.019);
    EXPECT_EQ(values.size(), 1000u);

    // a few large values among many are the curve's own, not outliers
    std::vector<double> steps(1000, 1.0);
    for (int i = 0; i < 100; ++i)
        steps[std::size_t(i * 10)] = 5.0;
    const plot_range s = robust_range(steps, false);
    EXPECT_FALSE(s.clipped_hi);
    EXPECT_GT(s.hi, 5.0);
    EXPECT_GT(s.lo, 0.5) << "zero is not asked for";
}

// A flat or empty set still gets a range with the value inside.
TEST(PlotRange, FlatAndEmptySetsGetARangeOfTheirOwn)
{
    struct flat_case {
        std::vector<double> values;
        bool with_zero;
        double inside;
    };
    for (flat_case& c : std::vector<flat_case>{
             {{0.5, 0.5, 0.5}, false, 0.5}, {{0.5, 0.5}, true, 0.0}, {{0.0, 0.0}, true, 0.0}, {{}, true, 0.0}}) {
        const plot_range r = robust_range(c.values, c.with_zero);
        EXPECT_LT(r.lo, c.inside);
        EXPECT_GT(r.hi, c.inside);
        EXPECT_FALSE(r.clipped_lo || r.clipped_hi);
    }
    std::vector<double> none;
    EXPECT_FALSE(robust_range(none, true).any);
}

// The joint ticks of a 1000-point trajectory on a plot 506 pixels wide:
// those kept are at least the gap apart, the first one stays, none is
// lost where the joints are sparse, and a zoomed axis keeps only the joints
// it shows.
TEST(PlotMarks, ThousandJointsAreThinnedToTheGap)
{
    std::vector<double> joints;
    for (int i = 1; i < 1000; ++i)
        joints.push_back(i * 2.5);
    const plot_axis a{0.0, 2500.0, 70, 576};
    std::vector<int> kept;
    thin_marks(joints, a, 5, kept);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), axis_pixel(a, joints.front()));
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_GE(kept[i] - kept[i - 1], 5) << i;
    EXPECT_GE(kept.size(), 95u);
    EXPECT_LE(kept.size(), 102u);

    const std::vector<double> sparse = {100.0, 600.0, 1200.0, 2400.0};
    thin_marks(sparse, a, 5, kept);
    EXPECT_EQ(kept.size(), sparse.size());

    const plot_axis zoomed{1000.0, 1100.0, 70, 576};
    thin_marks(joints, zoomed, 5, kept);
    EXPECT_EQ(kept.size(), 41u) << "joints 1000, 1002.5 .. 1100, 12 pixels apart";
    EXPECT_EQ(kept.front(), 70);
    EXPECT_EQ(kept.back(), 576);
}

// The wheel's zoom keeps the value under the pointer in place, a drag stops
// at the ends, zooming out ends the zoom, and a shorter curve pulls the span
// back inside it.
TEST(PlotSpan, ZoomKeepsThePointerDragStopsAtTheEnds)
{
    plot_span s;
    fit_span(s, 0.0, 1000.0);
    EXPECT_EQ(s.lo, 0.0);
    EXPECT_EQ(s.hi, 1000.0);
    EXPECT_FALSE(s.zoomed);

    zoom_span(s, 0.0, 1000.0, 250.0, 0.5);
    EXPECT_TRUE(s.zoomed);
    EXPECT_DOUBLE_EQ(s.lo, 125.0);
    EXPECT_DOUBLE_EQ(s.hi, 625.0);
    pan_span(s, 0.0, 1000.0, 1000.0);
    EXPECT_DOUBLE_EQ(s.lo, 500.0);
    EXPECT_DOUBLE_EQ(s.hi, 1000.0);
    pan_span(s, 0.0, 1000.0, -2000.0);
    EXPECT_DOUBLE_EQ(s.lo, 0.0);
    EXPECT_DOUBLE_EQ(s.hi, 500.0);

    pan_span(s, 0.0, 1000.0, 400.0);
    fit_span(s, 0.0, 600.0);  // the curve got shorter
    EXPECT_DOUBLE_EQ(s.lo, 100.0);
    EXPECT_DOUBLE_EQ(s.hi, 600.0);

    for (int i = 0; i < 200; ++i)
        zoom_span(s, 0.0, 600.0, 300.0, 0.5);
    EXPECT_NEAR(s.hi - s.lo, 600.0 * PLOT_SPAN_MIN, 1e-12);
    EXPECT_LE(s.lo, 300.0);
    EXPECT_GE(s.hi, 300.0);

    zoom_span(s, 0.0, 600.0, 300.0, 1e9);
    EXPECT_FALSE(s.zoomed);
    EXPECT_EQ(s.hi, 600.0);
    pan_span(s, 0.0, 600.0, 50.0);
    EXPECT_EQ(s.lo, 0.0) << "the whole span does not move";
}
