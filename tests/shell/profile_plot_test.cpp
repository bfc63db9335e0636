// The speed profile window's plots through its messages: the labelled time
// axis, the wheel's zoom and the drag along time, the cursor marked on the
// main window's curve and read out; and, in both plot windows, the
// reference's plots and both values in the summary lines while comparing.
#include "plot_fixture.h"

#include <cstdio>

#include "motion/plan_motion.h"
#include "support/modal.h"

namespace {

// The first text of a window's copy that starts with prefix, or empty.
std::string text_starting(HWND hwnd, const std::string& prefix)
{
    for (const placed_text& t : placed_texts(copy_of(hwnd)))
        if (t.text.rfind(prefix, 0) == 0)
            return t.text;
    return {};
}

// The pixels of the reference's colour in a window's copy.
int reference_pixels(HWND hwnd)
{
    send_command(hwnd, CMD_COPY);
    return pixels_of(clipboard_png(), reference_rgb());
}

class ProfilePlotOpen : public shell_fixture {
protected:
    void SetUp() override
    {
        shell_fixture::SetUp();
        make_room(700, 300);
        add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 260}});
        settle_plan();
        send_command(main, CMD_PROFILE);
        pump();
        p = shell().profile;
        ASSERT_EQ(shell().plan.report.status, MOTION_OK);
    }
    const plot_view& plot(int k) const { return shell().profile_plot.view.plot[k]; }
    double duration() const { return shell().plan.result.time; }
    HWND p = nullptr;
};

}  // namespace

// Every plot has time below it from 0 in a round step up to the plan's
// duration and its values at the left with their units; the wheel zooms the
// time around the pointer in all four plots, a drag moves it and stops at
// the ends, zooming out far enough shows the whole plan again.
TEST_F(ProfilePlotOpen, TimeAxisIsLabelledZoomedAndDragged)
{
    const emf::file f = copy_of(p);
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<placed_text> texts = placed_texts(f);
    for (int k = 0; k < PROFILE_PLOTS; ++k) {
        SCOPED_TRACE(k);
        const std::vector<double> xs = x_labels(texts, plot(k));
        expect_round_steps(xs, true);
        EXPECT_EQ(xs.front(), 0.0);
        EXPECT_LE(xs.back(), duration());
        EXPECT_GT(xs.back() + (xs[1] - xs[0]), duration()) << "the ticks reach the end";
        expect_round_steps(y_labels(texts, plot(k)), false);
    }
    for (const char* unit : {PROFILE_T_UNIT, "mm/s", "mm/s²", "mm/s³"})
        EXPECT_TRUE(has_text(texts, unit)) << unit;

    const plot_view s = plot(PROFILE_SPEED);
    const int x = s.left + (s.right - s.left) / 4;
    const double at = axis_value(s.x, x);
    EXPECT_EQ(wheel(p, x, (s.top + s.bottom) / 2, 3), 0);
    pump();
    const plot_span& span = shell().profile_plot.span;
    ASSERT_TRUE(span.zoomed);
    EXPECT_NEAR(span.hi - span.lo, duration() / std::pow(1.25, 3), 1e-9 * duration());
    EXPECT_NEAR(axis_value(plot(PROFILE_SPEED).x, x), at, 1e-9 * duration()) << "the time under the pointer stays";
    for (int k = 1; k < PROFILE_PLOTS; ++k) {
        EXPECT_EQ(plot(k).x.lo, span.lo);
        EXPECT_EQ(plot(k).x.hi, span.hi);
    }
    const std::vector<double> xs = x_labels(placed_texts(copy_of(p)), plot(PROFILE_JERK));
    ASSERT_FALSE(xs.empty());
    EXPECT_GE(xs.front(), span.lo);
    EXPECT_LE(xs.back(), span.hi);

    // a drag 100 pixels to the left in the jerk plot moves the time right
    const plot_view& j = plot(PROFILE_JERK);
    const int y = (j.top + j.bottom) / 2;
    const double lo = span.lo;
    const double per_pixel = (span.hi - span.lo) / (j.right - j.left);
    SendMessageA(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x + 100), WORD(y)));
    SendMessageA(p, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    pump();
    EXPECT_NEAR(span.lo, lo + 100 * per_pixel, 1e-9 * duration());
    EXPECT_NEAR(shell().profile_plot.cursor.t, span.lo + (x - j.left) * per_pixel, 1e-9 * duration())
        << "the cursor reads the moved span";
    const double width = span.hi - span.lo;
    SendMessageA(p, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(SHORT(-3000)), WORD(y)));
    EXPECT_DOUBLE_EQ(span.hi, duration());
    EXPECT_NEAR(span.hi - span.lo, width, 1e-9 * duration());
    SendMessageA(p, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(3000), WORD(y)));
    EXPECT_EQ(span.lo, 0.0);
    SendMessageA(p, WM_LBUTTONUP, 0, MAKELPARAM(WORD(3000), WORD(y)));
    SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(j.right - 10), WORD(y)));
    EXPECT_EQ(span.lo, 0.0) << "no drag after the release";

    EXPECT_EQ(wheel(p, x, y, -10), 0);
    pump();
    EXPECT_FALSE(span.zoomed);
    EXPECT_EQ(plot(PROFILE_VEL).x.lo, 0.0);
    EXPECT_EQ(plot(PROFILE_VEL).x.hi, duration());
    wheel(p, 2, 2, 3);
    pump();
    EXPECT_FALSE(span.zoomed) << "off the plots the wheel zooms nothing";
}

// The pointer over a plot marks the curve where the plan is at that time
// (the timed sample's position there, reached through the stations' arc
// length) and reads out the values; off the plots, after a new plan or when
// the window is closed the mark is gone.
TEST_F(ProfilePlotOpen, PointerMarksTheCurveWhereThePlanIsThen)
{
    const std::vector<emf::record> before = main_lines();
    const motion_plan& plan = shell().plan;
    const double scale = plan.limits.scale;
    for (int k : {PROFILE_SPEED, PROFILE_ACC}) {
        for (int share : {1, 3, 4}) {
            const plot_view& f = plot(k);
            const int x = f.left + (f.right - f.left) * share / 5;
            SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD((f.top + f.bottom) / 2)));
            pump();
            const profile_cursor& c = shell().profile_plot.cursor;
            ASSERT_TRUE(c.on);
            EXPECT_NEAR(c.t, axis_value(f.x, x), 1e-12 * duration());
            // the nearest timed sample is where the mark is, up to the way
            // covered between the two times
            const motion_sample* q = &plan.result.samples.front();
            for (const motion_sample& r : plan.result.samples)
                if (std::fabs(r.t - c.t) < std::fabs(q->t - c.t))
                    q = &r;
            const double way = plan.limits.feed * std::fabs(q->t - c.t) / scale + 1e-3;
            EXPECT_NEAR(c.x, q->pos[0] / scale, way) << k << " " << share;
            EXPECT_NEAR(c.y, q->pos[1] / scale, way) << k << " " << share;
            EXPECT_TRUE(shell().mark.on);
            EXPECT_EQ(shell().mark.x, c.x);
        }
    }
    const profile_cursor c = shell().profile_plot.cursor;
    int px = 0;
    int py = 0;
    ASSERT_TRUE(view_pixel(shell().ed.view, c.x, c.y, px, py));
    const std::vector<emf::record> marked = main_lines();
    ASSERT_EQ(marked.size(), before.size() + 5);
    EXPECT_EQ(marked[before.size()].words, (std::vector<std::int32_t>{px - 6, py}));
    const std::vector<placed_text> texts = placed_texts(copy_of(p));
    EXPECT_TRUE(has_text(texts, profile_cursor_text(c)));
    EXPECT_TRUE(has_text(texts, profile_axes_text(c)));
    EXPECT_NE(profile_cursor_text(c).find("v = " + curv_value_text(c.speed) + " mm/s"), std::string::npos);

    SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(2), WORD(2)));
    pump();
    EXPECT_FALSE(shell().profile_plot.cursor.on);
    EXPECT_EQ(main_lines().size(), before.size());

    // a new plan takes the cursor away, and so does closing the window
    const plot_view& f = plot(PROFILE_VEL);
    SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(f.left + 50), WORD(f.top + 5)));
    ASSERT_TRUE(shell().mark.on);
    motion_limits lim = shell().ed.motion;
    lim.feed *= 0.5;
    ASSERT_TRUE(set_motion_limits(lim));
    settle_plan();
    EXPECT_FALSE(shell().profile_plot.cursor.on);
    EXPECT_FALSE(shell().mark.on);
    SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(f.left + 50), WORD(f.top + 5)));
    ASSERT_TRUE(shell().mark.on);
    SendMessageA(p, WM_CLOSE, 0, 0);
    EXPECT_FALSE(shell().mark.on);
    EXPECT_FALSE(IsWindowVisible(p));
}

// While comparing both windows draw the reference's plots in its colour and
// give both values in their summary lines, the reference's plan that of the
// reference's curve; "Ne plus comparer" takes them away.
TEST_F(ProfilePlotOpen, BothWindowsShowTheReferenceOnlyWhileComparing)
{
    send_command(main, CMD_ANALYSIS);
    pump();
    const HWND a = shell().analysis;
    EXPECT_EQ(reference_pixels(a), 0);
    EXPECT_EQ(reference_pixels(p), 0);
    EXPECT_EQ(text_starting(a, "saut κ max "), curv_jump_text(shell().analysis_view.jump));
    const std::string alone = text_starting(p, "durée ");
    EXPECT_EQ(alone, motion_summary(shell().plan.limits, shell().plan.result));

    // the settings in force: the same plan twice, planned anew for it
    const std::uint64_t serial = shell().plan.serial;
    on_next_modal<QWidget>([](QWidget* w) { send_command(hwnd_of(w), IDOK); });  // "Comparer avec…" as it opens
    send_command(main, CMD_COMPARE);
    settle_plan();
    ASSERT_GT(shell().plan.serial, serial);
    ASSERT_TRUE(shell().plan.reference.on);
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", shell().plan.result.time);
    EXPECT_EQ(text_starting(p, "durée ").rfind(std::string("durée ") + time + " s / " + time + " s · ", 0), 0u);

    // another scheme against it
    send_command(main, CMD_C3);
    settle_plan();
    ASSERT_TRUE(shell().ed.reference_ok);
    const motion_plan& plan = shell().plan;
    ASSERT_EQ(plan.reference.report.status, MOTION_OK);
    gens_trajlist(shell().ed.reference);
    motion_result ref;
    ASSERT_EQ(plan_motion(shell().ed.reference, shell().ed.motion, false, ref).status, MOTION_OK);
    EXPECT_EQ(plan.reference.result.time, ref.time);
    EXPECT_NE(plan.reference.result.time, plan.result.time);
    char want[128];
    std::snprintf(want, sizeof want, "durée %.3f s / %.3f s · arrêts %zu / %zu · limite la plus contraignante : ",
                  plan.result.time, ref.time, plan.result.stops.size(), ref.stops.size());
    EXPECT_EQ(text_starting(p, "durée ").rfind(want, 0), 0u) << text_starting(p, "durée ");
    EXPECT_GT(reference_pixels(p), 100);

    const std::string both = text_starting(a, "|κ| max ");
    EXPECT_EQ(both, curv_compare_text(shell().analysis_view, shell().analysis_reference));
    EXPECT_NE(both.find(" / "), std::string::npos);
    EXPECT_GT(reference_pixels(a), 100);

    send_command(main, CMD_NO_COMPARE);
    settle_plan();
    EXPECT_FALSE(shell().plan.reference.on);
    EXPECT_EQ(reference_pixels(a), 0);
    EXPECT_EQ(reference_pixels(p), 0);
    EXPECT_EQ(text_starting(a, "|κ| max "), "");
    EXPECT_EQ(text_starting(p, "durée ").find(" / "), std::string::npos);
}
