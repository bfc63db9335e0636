// The curvature comb and the analysis window in the program: the menu, the
// copy, drags and resizes; the analysis plots' coordinates and texts.
#include "shell_fixture.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>

#include "request/calc_request.h"
#include "win32/emf_reader.h"

using CurvatureView = shell_fixture;

namespace {

bool grey(QRgb c)
{
    return (c & 0xFFFFFF) == 0xC0C0C0;
}

int grey_pixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += grey(img.pixel(x, y));
    return n;
}

// The copy of the main window's drawing, as metafile bytes.
std::vector<std::uint8_t> copy_of_main()
{
    send_command(shell().main, CMD_COPY);
    return clipboard_emf();
}

std::vector<std::u16string> texts_of(const emf::file& f)
{
    std::vector<std::u16string> out;
    for (const emf::record& r : f.records)
        if (r.type == emf::EMR_EXTTEXTOUTW)
            out.push_back(emf::text_of(r));
    return out;
}

std::u16string u16(const std::string& s)
{
    return QString::fromStdString(s).toStdU16String();
}

}  // namespace

// Off at start-up, no analysis window: the copy holds only the line records
// of the drawing, and switching the comb on and off again or opening and
// closing the analysis window leaves it byte for byte the same.
TEST_F(CurvatureView, OffAndClosedDrawWhatTheProgramDrewBefore)
{
    EXPECT_FALSE(shell().ed.comb);
    EXPECT_FALSE(menu_checked(CMD_COMB));
    EXPECT_FALSE(IsWindow(shell().analysis));
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    const std::vector<std::uint8_t> before = copy_of_main();
    const emf::file f = emf::read(before);
    ASSERT_TRUE(f.ok) << f.error;
    for (const emf::record& r : f.records)
        EXPECT_TRUE(r.type == emf::EMR_HEADER || r.type == emf::EMR_EOF || r.type == emf::EMR_MOVETOEX ||
                    r.type == emf::EMR_LINETO || r.type == emf::EMR_SELECTOBJECT)
            << r.type;

    send_command(main, CMD_COMB);
    EXPECT_NE(copy_of_main(), before);
    send_command(main, CMD_COMB);
    send_command(main, CMD_ANALYSIS);
    SendMessageA(shell().analysis, WM_CLOSE, 0, 0);
    EXPECT_EQ(copy_of_main(), before);
}

// The menu item switches the comb and its check mark; the copy then holds
// the grey pen, the comb's lines in it, the stock pen back for the scene and
// the pen's deletion, the lines being the renderer's.
TEST_F(CurvatureView, CombMenuCheckMarkAndCopy)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    EXPECT_EQ(send_command(main, CMD_COMB), 0);
    EXPECT_TRUE(shell().ed.comb);
    EXPECT_TRUE(menu_checked(CMD_COMB));
    EXPECT_EQ(calcs(), 0) << "showing the comb computes nothing";

    const emf::file f = emf::read(copy_of_main());
    ASSERT_TRUE(f.ok) << f.error;
    surface s;
    draw_traj(shell().ed, s);
    std::vector<emf::record> lines;
    std::vector<std::uint32_t> pen_records;
    for (const emf::record& r : f.records) {
        if (r.type == emf::EMR_MOVETOEX || r.type == emf::EMR_LINETO)
            lines.push_back(r);
        else if (r.type != emf::EMR_HEADER && r.type != emf::EMR_EOF)
            pen_records.push_back(r.type);
    }
    std::vector<surface_op> drawn;
    for (const surface_op& op : s.ops)
        if (op.op != SURF_PEN)
            drawn.push_back(op);
    ASSERT_EQ(lines.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(lines[i].type, drawn[i].op == SURF_MOVE ? emf::EMR_MOVETOEX : emf::EMR_LINETO) << i;
        EXPECT_EQ(lines[i].words, (std::vector<std::int32_t>{drawn[i].x, drawn[i].y})) << i;
    }
    // create and select the grey pen, select the stock pen, delete the grey one
    const std::vector<std::uint32_t> tail(pen_records.end() - 4, pen_records.end());
    EXPECT_EQ(tail, (std::vector<std::uint32_t>{emf::EMR_CREATEPEN, emf::EMR_SELECTOBJECT, emf::EMR_SELECTOBJECT,
                                                emf::EMR_DELETEOBJECT}));
    const QImage png = clipboard_png();
    EXPECT_GT(grey_pixels(png), 200);

    send_command(main, CMD_COMB);
    EXPECT_FALSE(shell().ed.comb);
    EXPECT_FALSE(menu_checked(CMD_COMB));
}

// The painted comb follows a drag step and stays under the curve: where the
// curve passes, the pixel is black.
TEST_F(CurvatureView, PaintedCombFollowsADrag)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    QWidget* w = qt_widget(main);
    EXPECT_EQ(grey_pixels(w->grab().toImage()), 0);
    send_command(main, CMD_COMB);
    const QImage first = w->grab().toImage();
    EXPECT_GT(grey_pixels(first), 200);

    press(WM_LBUTTONDOWN, 250, 120);
    ASSERT_EQ(shell().ed.pending, PEND_POINT);
    pump();  // the pointer's warp onto the point
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 60));
    const QImage moved = w->grab().toImage();
    ASSERT_GT(moved.width(), 400) << moved.height();
    ASSERT_EQ(points()[1], (point{260, 60}));
    int differ = 0;
    for (int y = 0; y < moved.height(); ++y)
        for (int x = 0; x < moved.width(); ++x)
            differ += moved.pixel(x, y) != first.pixel(x, y);
    EXPECT_GT(differ, 100);
    EXPECT_GT(grey_pixels(moved), 200);
    // the curve is drawn last: its samples are black, never grey
    for (const curve_sample& c : shell().ed.samples) {
        const int x = int(c.p[0]);
        const int y = int(c.p[1]);
        if (moved.valid(x, y)) {
            EXPECT_FALSE(grey(moved.pixel(x, y))) << x << "," << y;
        }
    }
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(260, 60));
}

// "Analyse de courbure" opens a resizable top-level window of about
// 600 x 400, brings the same one forward the second time, and closing it
// only hides it until it is asked for again.
TEST_F(CurvatureView, AnalysisWindowOpensHidesAndComesBack)
{
    EXPECT_EQ(send_command(main, CMD_ANALYSIS), 0);
    const HWND a = shell().analysis;
    ASSERT_TRUE(IsWindow(a));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(window_text(a), "Analyse de courbure");
    QWidget* top = qt_window(a);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, qt_window(main));
    EXPECT_NEAR(top->width(), 600, 40);
    EXPECT_NEAR(top->height(), 400, 60);
    pump();
    EXPECT_EQ(GetFocus(), a);

    send_command(main, CMD_ANALYSIS);
    EXPECT_EQ(shell().analysis, a);
    SendMessageA(a, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(a));
    EXPECT_FALSE(IsWindowVisible(a));
    send_command(main, CMD_ANALYSIS);
    EXPECT_EQ(shell().analysis, a);
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_TRUE(IsWindow(main));
}

// The window is redrawn after every recomputation of the main window (a
// press, a drag step, a continuity change) and when it is resized: what it
// last drew is the curvature of the trajectory as it now stands.
TEST_F(CurvatureView, AnalysisFollowsRecomputationsAndResizes)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    send_command(main, CMD_ANALYSIS);
    pump();
    const curv_view& v = shell().analysis_view;
    auto current_slen = [] {
        trajlist* t = shell().ed.traj;
        return gens_trajlist(t);
    };
    EXPECT_EQ(v.joints.size(), 2u);
    EXPECT_DOUBLE_EQ(v.slen, current_slen());

    const double before = v.slen;
    press(WM_LBUTTONDOWN, 250, 120);
    pump();  // the pointer's warp onto the point
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(270, 40));
    pump();
    ASSERT_EQ(points()[1], (point{270, 40}));
    EXPECT_NE(v.slen, before);
    EXPECT_DOUBLE_EQ(v.slen, current_slen());
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(270, 40));

    press(WM_RBUTTONDOWN, 650, 260, MK_CONTROL);
    SendMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(650, 260));
    pump();
    EXPECT_EQ(v.joints.size(), 3u);
    const double jump_c2 = v.jump.dkappa_ds;
    EXPECT_GT(jump_c2, 1e-3);

    send_command(main, CMD_C3);
    pump();
    EXPECT_LT(v.jump.dkappa_ds, 1e-7) << "C3 keeps dkappa/ds continuous";

    QWidget* top = qt_window(shell().analysis);
    const std::size_t samples = v.samples.size();
    top->resize(top->width() + 300, top->height());
    pump();
    EXPECT_GT(v.samples.size(), samples) << "a wider window is sampled more finely";
}

// The analysis window's "Copier" copies its drawing: the two plots with
// their extremes and the line of jumps, as texts in the metafile.
TEST_F(CurvatureView, AnalysisCopyHasThePlotsAndTheirTexts)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 260}});
    send_command(main, CMD_ANALYSIS);
    pump();
    const HWND a = shell().analysis;
    send_command(a, CMD_COPY);
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    const curv_view& v = shell().analysis_view;
    RECT r{};
    GetClientRect(a, &r);
    plot_frame k;
    plot_frame d;
    layout_curv_plots(r.right, r.bottom, v, k, d);
    const std::vector<std::u16string> texts = texts_of(f);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u16(curv_extremes_text("κ", k)), u16(curv_extremes_text("dκ/ds", d)),
                                                  u16(curv_jump_text(v.jump))}));
    EXPECT_NE(texts[0].find(u"κ max = "), std::u16string::npos);
    int lines = 0;
    for (const emf::record& rec : f.records)
        lines += rec.type == emf::EMR_LINETO;
    EXPECT_GT(lines, int(2 * v.points.size()) - 10) << "both curves are drawn";
    EXPECT_FALSE(clipboard_png().isNull());
    // "Copier" of the main window still copies the trajectory, without texts.
    const emf::file m = emf::read(copy_of_main());
    ASSERT_TRUE(m.ok);
    EXPECT_TRUE(texts_of(m).empty());
}

// Without a curve the window says so: no value in either plot, and the line
// below asks for two points; a single point is no curve either.
TEST_F(CurvatureView, AnalysisWithoutACurveSaysSo)
{
    send_command(main, CMD_ANALYSIS);
    const std::vector<std::u16string> want = {u"κ : aucune valeur", u"dκ/ds : aucune valeur",
                                              u"Aucune courbe : placer au moins deux points"};
    send_command(shell().analysis, CMD_COPY);
    emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(texts_of(f), want);
    add_points({{100, 200}});
    send_command(shell().analysis, CMD_COPY);
    f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(texts_of(f), want);
    EXPECT_EQ(shell().analysis_view.slen, 0.0);
}

// Plot coordinates grow with s and fall as the value grows, stay inside the
// box, and the value range holds zero and every plotted value.
TEST_F(CurvatureView, PlotCoordinatesAreMonotoneInThePlottedValue)
{
    curv_view v;
    v.slen = 500.0;
    v.points = {{0.0, {true, -0.02, 0.001}}, {250.0, {true, 0.05, -0.003}}, {500.0, {true, 0.01, 0.0}}};
    plot_frame k;
    plot_frame d;
    layout_curv_plots(600, 360, v, k, d);
    EXPECT_LT(k.bottom, d.top) << "kappa above dkappa/ds";
    EXPECT_EQ(k.lo, -0.02);
    EXPECT_EQ(k.hi, 0.05);
    for (const plot_frame& f : {k, d}) {
        EXPECT_LT(f.vmin, std::min(f.lo, 0.0));
        EXPECT_GT(f.vmax, std::max(f.hi, 0.0));
        int prev_x = -1;
        for (double s : {-10.0, 0.0, 1.0, 125.0, 250.0, 499.0, 500.0, 900.0}) {
            const int x = plot_x(f, s);
            EXPECT_GE(x, prev_x) << s;
            EXPECT_GE(x, f.left);
            EXPECT_LE(x, f.right);
            prev_x = x;
        }
        EXPECT_LT(plot_x(f, 1.0), plot_x(f, 499.0));
        int prev_y = f.bottom + 1;
        for (double t : {-1.0, 0.0, 0.2, 0.5, 0.8, 1.0, 2.0}) {
            const int y = plot_y(f, f.vmin + t * (f.vmax - f.vmin));
            EXPECT_LE(y, prev_y) << t;
            EXPECT_GE(y, f.top);
            EXPECT_LE(y, f.bottom);
            prev_y = y;
        }
        EXPECT_GT(plot_y(f, f.lo), plot_y(f, f.hi));
    }
    // a flat plot still has a range around its zero line
    curv_view flat;
    flat.slen = 10.0;
    flat.points = {{0.0, {true, 0.0, 0.0}}, {10.0, {true, 0.0, 0.0}}};
    layout_curv_plots(600, 360, flat, k, d);
    EXPECT_LT(k.vmin, 0.0);
    EXPECT_GT(k.vmax, 0.0);
    EXPECT_GT(plot_y(k, 0.0), k.top);
    EXPECT_LT(plot_y(k, 0.0), k.bottom);
}

// Both sides of every joint go into the plotted sequence at the joint's arc
// length, after the samples up to it (a sample at the joint belongs to the
// earlier segment), so that a jump is a vertical step.
TEST_F(CurvatureView, JointsPutBothSidesInThePlot)
{
    const std::vector<curv_sample> samples = {
        {0.0, {true, 1, 0}}, {5.0, {true, 2, 0}}, {10.0, {true, 3, 0}}, {15.0, {true, 4, 0}}};
    const std::vector<curv_joint> joints = {{1, 5.0, {true, 2.5, 0}, {true, 7, 0}},
                                            {2, 12.0, {false, 0, 0}, {true, 8, 0}}};
    std::vector<curv_sample> out;
    merge_curv_plot(samples, joints, out);
    std::vector<double> s;
    std::vector<double> kappa;
    for (const curv_sample& p : out) {
        s.push_back(p.s);
        kappa.push_back(p.c.kappa);
    }
    EXPECT_EQ(s, (std::vector<double>{0, 5, 5, 5, 10, 12, 12, 15}));
    EXPECT_EQ(kappa, (std::vector<double>{1, 2, 2.5, 7, 3, 0, 8, 4}));
    EXPECT_FALSE(out[5].c.defined);
}

TEST_F(CurvatureView, NumbersAreWrittenWithADecimalPoint)
{
    struct number_case {
        double v;
        const char* text;
    };
    for (const number_case& c : {number_case{0.0123, "0.0123"}, number_case{-0.004013, "-0.00401"},
                                 number_case{1.2345e-5, "1.23e-05"}, number_case{0.0, "0"}})
        EXPECT_EQ(curv_value_text(c.v), c.text);
    EXPECT_EQ(curv_jump_text({2.1e-12, 3.4e-2}), "saut κ max 2.1e-12 · saut dκ/ds max 3.4e-02");
}
