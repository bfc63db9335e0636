// The motion of the work in the program: the plan made off the interface
// thread, the limits in the document and the undo steps, the time in the
// caption, the curve coloured by speed, the export of the timed samples and
// the speed profile window.
#include "files_fixture.h"

#include <QFileDialog>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "eval/eval.h"
#include "motion/plan_motion.h"
#include "support/editor_compare.h"
#include "support/modal.h"
#include "win32/emf_reader.h"
#include "work/pen_colour.h"
#include "work/speed_colour.h"

namespace {

// The time of the plan of the work as it is now, made on the test's thread.
double plan_time_now()
{
    editor_state copy;
    load_document(copy, document_of(shell().ed));
    gens_trajlist(copy.traj);
    motion_result m;
    EXPECT_EQ(plan_motion(copy.traj, copy.motion, false, m).status, MOTION_OK);
    return m.time;
}

std::vector<std::u16string> texts_of(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::u16string> out;
    for (const emf::record& r : emf::read(bytes).records)
        if (r.type == emf::EMR_EXTTEXTOUTW)
            out.push_back(emf::text_of(r));
    return out;
}

// Counts the paint events a widget receives.
struct paint_counter : QObject {
    explicit paint_counter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

}  // namespace

using Motion = Files;

// The plan follows the work: after a drag of many frames the plan shown is
// that of the last trajectory (the ones in between superseded), its time in
// the caption; a change of the view alone plans nothing new.
TEST_F(Motion, ThePlanShownIsThatOfTheLastTrajectory)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    settle_plan();
    ASSERT_TRUE(shell().plan.made);
    ASSERT_EQ(shell().plan.report.status, MOTION_OK);
    EXPECT_EQ(shell().plan.result.time, plan_time_now());
    char want[64];
    std::snprintf(want, sizeof want, "*Orvanel · durée %.3f s", shell().plan.result.time);
    EXPECT_EQ(window_text(main), want);

    press(WM_LBUTTONDOWN, 250, 120);
    for (int k = 1; k <= 40; ++k)
        SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(250 + k), WORD(120 + 2 * k)));
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(290), WORD(200)));
    ASSERT_EQ(points()[1], (point{290, 200}));
    settle_plan();
    EXPECT_EQ(shell().plan.result.time, plan_time_now());
    const std::uint64_t serial = shell().plan.serial;

    send_command(main, CMD_ZOOM_IN);
    settle_plan();
    EXPECT_EQ(shell().plan.serial, serial) << "the view alone is no new plan";

    // a single point: no plan, no time
    send_command(main, CMD_ZOOM_OUT);
    open_editor(shell().ed);
    invalidate_views();
    settle_plan();
    EXPECT_NE(shell().plan.report.status, MOTION_OK);
    EXPECT_EQ(window_text(main), "Orvanel");
}

// A drag is planned step by step only while a plan is on view (the speed
// colours here): without, its steps wait for the release, which plans the
// last trajectory; with, the plan made during the drag is that of its last
// step. (The loop does not run during the drag: it would move the pointer
// back to where the press put it.)
TEST_F(Motion, ADragIsPlannedStepByStepOnlyWhileAPlanIsShown)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    for (bool coloured : {false, true}) {
        SCOPED_TRACE(coloured ? "speed colours" : "no plan shown");
        if (coloured)
            send_command(main, CMD_SPEED_COLOUR);
        settle_plan();
        const std::uint64_t before = shell().plan.serial;
        const point p = points()[1];
        press(WM_LBUTTONDOWN, int(p.x), int(p.y));
        for (int k = 1; k <= 3; ++k)
            SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(p.x + 10 * k), WORD(p.y + 20 * k)));
        ASSERT_EQ(points()[1], (point{p.x + 30, p.y + 60}));
        shell().planner.wait_idle();
        motion_plan during;
        during.serial = before;
        const bool planned = shell().planner.take_plan(during);
        EXPECT_EQ(planned, coloured);
        if (planned) {
            EXPECT_EQ(during.result.time, plan_time_now()) << "the plan of the last step";
        }
        SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(p.x + 30), WORD(p.y + 60)));
        settle_plan();
        if (!coloured) {
            EXPECT_GT(shell().plan.serial, before) << "the release plans";
            EXPECT_EQ(shell().plan.result.time, plan_time_now());
        }
    }
}

// The limits are part of the work: one change is one undo step, a bad value
// changes nothing, the document keeps them as a "motion" object that
// orvanel-calc plans with, and opening it gives them back.
TEST_F(Motion, TheLimitsAreSavedUndoneAndReadByTheTool)
{
    make_work();
    const motion_limits before = shell().ed.motion;
    EXPECT_EQ(before.feed, default_motion_limits().feed);
    motion_limits lim = before;
    lim.feed = 60.0;
    lim.amax[1] = 800.0;
    lim.jerk_limited = true;
    lim.jmax[0] = 9000.0;
    lim.jmax[1] = 7000.0;
    lim.scale = 0.5;
    const std::size_t steps = shell().history.undo_steps.size();
    ASSERT_TRUE(set_motion_limits(lim));
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
    EXPECT_TRUE(work_modified());

    motion_limits bad = lim;
    bad.amax[0] = -1.0;
    EXPECT_FALSE(set_motion_limits(bad));
    EXPECT_EQ(shell().ed.motion.amax[0], lim.amax[0]);
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);

    const std::string file = path("limites.json");
    ASSERT_TRUE(save_document(file));
    const nlohmann::json doc = nlohmann::json::parse(slurp(file));
    EXPECT_EQ(doc["motion"]["feed"], 60.0);
    EXPECT_EQ(doc["motion"]["jmax"], nlohmann::json({9000.0, 7000.0}));
    EXPECT_EQ(doc["motion"]["scale"], 0.5);
    settle_plan();
    const nlohmann::json out = run_calc(file);
    ASSERT_TRUE(out.contains("motion")) << out.dump();
    EXPECT_EQ(out["motion"]["time"].get<double>(), shell().plan.result.time);

    send_command(main, CMD_UNDO);
    EXPECT_EQ(shell().ed.motion.feed, before.feed);
    EXPECT_FALSE(shell().ed.motion.jerk_limited);
    send_command(main, CMD_REDO);
    EXPECT_EQ(shell().ed.motion.jmax[1], 7000.0);

    open_editor(shell().ed);
    ASSERT_TRUE(open_document(file));
    const motion_limits& back = shell().ed.motion;
    EXPECT_EQ(back.feed, 60.0);
    EXPECT_EQ(back.amax[1], 800.0);
    EXPECT_TRUE(back.jerk_limited);
    EXPECT_EQ(back.jmax[0], 9000.0);
    EXPECT_EQ(back.scale, 0.5);
    EXPECT_EQ(back.period, lim.period);

    // resumed from the session file, the limits come back as well
    flush_session();
    editor_state resumed;
    load_document(resumed, read_document(session_document(session())));
    EXPECT_EQ(resumed.motion.jmax[1], 7000.0);

    // a single point has no motion: its document asks the tool for none
    open_editor(shell().ed);
    add_points({{100, 100}});
    const std::string one = path("un.json");
    ASSERT_TRUE(save_document(one));
    EXPECT_FALSE(nlohmann::json::parse(slurp(one)).contains("motion"));
    EXPECT_TRUE(run_calc(one).contains("nodes"));
}

// Off, the drawing is today's record for record; on, the curve is drawn
// again in the ramp's pens with the stops' marks, in the copy and the SVG.
TEST_F(Motion, TheSpeedColoursAreDrawnOnlyWhenAskedFor)
{
    // two lines at a right angle, then a curve: a stop at the corner
    const std::string file = path("coin.json");
    spit(file, R"({"points": [[100, 300], [300, 300], [300, 100], [500, 120]],
                   "types": ["line", "line", "poly", "poly"]})");
    ASSERT_TRUE(open_document(file));
    settle_plan();
    ASSERT_EQ(shell().plan.report.status, MOTION_OK);
    ASSERT_FALSE(shell().plan.result.stops.empty());
    EXPECT_FALSE(menu_checked(CMD_SPEED_COLOUR));
    const std::vector<std::uint8_t> off = (send_command(main, CMD_COPY), clipboard_emf());
    surface plain;
    draw_traj(shell().ed, plain);
    EXPECT_EQ(shell().main_drawing.ops, plain.ops);

    send_command(main, CMD_SPEED_COLOUR);
    EXPECT_TRUE(menu_checked(CMD_SPEED_COLOUR));
    const std::vector<std::uint8_t> on = (send_command(main, CMD_COPY), clipboard_emf());
    const std::vector<surface_op>& ops = shell().main_drawing.ops;
    ASSERT_GT(ops.size(), plain.ops.size());
    EXPECT_TRUE(std::equal(plain.ops.begin(), plain.ops.end(), ops.begin())) << "the plain drawing comes first";
    int ramp = 0, stops = 0;
    for (std::size_t i = plain.ops.size(); i < ops.size(); ++i)
        if (ops[i].op == SURF_PEN) {
            ramp += ops[i].x >= PEN_SPEED_FIRST && ops[i].x < PEN_STOP;
            stops += ops[i].x == PEN_STOP;
        }
    EXPECT_GE(ramp, 3) << "from standing to the feed";
    EXPECT_EQ(stops, int(shell().plan.result.stops.size()));
    EXPECT_EQ(ops.back(), (surface_op{SURF_PEN, PEN_CURVE, 0}));
    EXPECT_NE(on, off);

    const std::string svg_file = path("couleurs.svg");
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        d->selectNameFilter(d->nameFilters()[0]);
        type_file_name(d, QString::fromStdString(svg_file));
        QMetaObject::invokeMethod(d, "accept");
    });
    send_command(main, CMD_EXPORT);
    const std::string svg = slurp(svg_file);
    char stop_colour[16];
    std::snprintf(stop_colour, sizeof stop_colour, "#%06x", pen_rgb(PEN_STOP));
    EXPECT_NE(svg.find(std::string("stroke=\"") + stop_colour + "\""), std::string::npos);

    send_command(main, CMD_SPEED_COLOUR);
    EXPECT_EQ((send_command(main, CMD_COPY), clipboard_emf()), off);
}

// "Exporter le mouvement…": the samples orvanel-calc gives for the saved
// document, to the bit.
TEST_F(Motion, TheMotionExportIsTheToolsSamples)
{
    make_work();
    motion_limits lim = shell().ed.motion;
    lim.jerk_limited = true;
    lim.period = 0.004;
    ASSERT_TRUE(set_motion_limits(lim));
    const std::string csv_file = path("mouvement.csv");
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        type_file_name(d, QString::fromStdString(csv_file));
        QMetaObject::invokeMethod(d, "accept");
    });
    send_command(main, CMD_EXPORT_MOTION);
    const std::string csv = slurp(csv_file);
    nlohmann::json doc = nlohmann::json::parse(write_document(document_of(shell().ed)));
    doc["motion"]["samples"] = true;
    const std::string doc_file = path("calc.json");
    spit(doc_file, doc.dump());
    const nlohmann::json out = run_calc(doc_file);
    const nlohmann::json& samples = out["motion"]["samples"];
    std::istringstream rows(csv);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "t,x,y,vx,vy,ax,ay,jx,jy");
    std::size_t i = 0;
    for (; std::getline(rows, line); ++i) {
        ASSERT_LT(i, samples.size());
        double v[9];
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                              &v[5], &v[6], &v[7], &v[8]),
                  9)
            << line;
        for (int k = 0; k < 9; ++k)
            ASSERT_TRUE(same_bits(v[k], samples[i][std::size_t(k)].get<double>())) << i << " " << k;
    }
    EXPECT_EQ(i, samples.size());
    EXPECT_GT(i, 100u);
    EXPECT_NEAR(samples[1][0].get<double>(), 0.004, 1e-15);
}

// "Profil de vitesse": shown by the menu, its copy carries the plan's line;
// redrawn with the next plan; closing hides it.
TEST_F(Motion, TheProfileWindowShowsTheLastPlan)
{
    make_work();
    settle_plan();
    send_command(main, CMD_PROFILE);
    HWND profile = shell().profile;
    ASSERT_TRUE(IsWindow(profile));
    EXPECT_TRUE(IsWindowVisible(profile));
    auto summary = [&] {
        SendMessageA(profile, WM_COMMAND, CMD_COPY, 0);
        for (const std::u16string& t : texts_of(clipboard_emf()))
            if (t.rfind(u"durée ", 0) == 0)
                return QString::fromStdU16String(t).toStdString();
        return std::string();
    };
    const std::string first = summary();
    char want[64];
    std::snprintf(want, sizeof want,
                  "durée %.3f s · arrêts %zu · limite la plus contraignante : ", shell().plan.result.time,
                  shell().plan.result.stops.size());
    EXPECT_EQ(first.rfind(want, 0), 0u) << first;

    // a slower feed: the next plan redraws the window with its time
    motion_limits lim = shell().ed.motion;
    lim.feed = 20.0;
    ASSERT_TRUE(set_motion_limits(lim));
    paint_counter paints(qt_widget(profile));
    settle_plan();
    pump();
    EXPECT_GT(paints.count, 0) << "redrawn after the plan";
    const std::string second = summary();
    EXPECT_NE(second, first);
    EXPECT_NE(second.find("avance"), std::string::npos) << "the feed binds: " << second;

    SendMessageA(profile, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(profile));
    EXPECT_FALSE(IsWindowVisible(profile));
}

namespace {

// Every field, the jerk check box and the pairs, as one comparison.
std::vector<double> limit_values(const motion_limits& l)
{
    return {l.feed,    l.vmax[0], l.vmax[1], l.amax[0], l.amax[1], l.jmax[0],
            l.jmax[1], l.scale,   l.period,  double(l.jerk_limited)};
}

// Ticks or clears the check box as a click does.
void click_jerk(HWND dlg, bool on)
{
    SendMessageA(GetDlgItem(dlg, IDC_LIMITS_JERK), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_LIMITS_JERK, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDC_LIMITS_JERK)));
}

}  // namespace

// Whether the two jerk fields take input.
std::vector<bool> jerk_fields_enabled(HWND dlg)
{
    return {IsWindowEnabled(GetDlgItem(dlg, IDC_LIMITS_JX)) != FALSE,
            IsWindowEnabled(GetDlgItem(dlg, IDC_LIMITS_JY)) != FALSE};
}

// "Limites de la machine…": the work's limits in the fields; every bad value
// is said as typed and refused by "Appliquer" and OK with the error sound,
// the work unchanged; the jerk fields count (and take input) only with
// "Limiter le jerk"; a good change is one undo step, which "Annuler" takes
// back.
TEST_F(Motion, TheLimitsDialogRefusesBadValuesAndAppliesAGoodChangeAsOneStep)
{
    make_work();
    ASSERT_EQ(GetMenuState(GetMenu(main), CMD_LIMITS, MF_BYCOMMAND) & MF_GRAYED, 0u);
    const motion_limits before = shell().ed.motion;
    ASSERT_FALSE(before.jerk_limited);
    const std::size_t steps = shell().history.undo_steps.size();
    const std::size_t sounds_before = sounds();
    const int fields[] = {IDC_LIMITS_FEED, IDC_LIMITS_VX, IDC_LIMITS_VY, IDC_LIMITS_AX, IDC_LIMITS_AY,
                          IDC_LIMITS_JX,   IDC_LIMITS_JY, IDC_LIMITS_SCALE, IDC_LIMITS_PERIOD};
    const char* bad_texts[] = {"", "vite", "0", "-5", "1e999", "12 mm"};
    std::size_t refusals = 0;

    send_command(main, CMD_LIMITS);
    HWND dlg = shell().limits;
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(window_text(dlg), "Limites de la machine");
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_FEED), number_text(before.feed));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_AY), number_text(before.amax[1]));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_PERIOD), number_text(before.period));
    EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDC_LIMITS_JERK), BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    EXPECT_EQ(jerk_fields_enabled(dlg), (std::vector<bool>{false, false}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_LIMITS_FEED)));

    // Unticked, a bad jerk is not read; ticked, it is refused like the others.
    SetDlgItemTextA(dlg, IDC_LIMITS_JX, "-1");
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_REASON), "");
    click_jerk(dlg, true);
    EXPECT_EQ(jerk_fields_enabled(dlg), (std::vector<bool>{true, true}));
    EXPECT_NE(item_text(dlg, IDC_LIMITS_REASON).find("jerk"), std::string::npos);
    click_jerk(dlg, false);
    EXPECT_EQ(jerk_fields_enabled(dlg), (std::vector<bool>{false, false}));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_REASON), "");
    click_jerk(dlg, true);
    SetDlgItemTextA(dlg, IDC_LIMITS_JX, number_text(before.jmax[0]).c_str());
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_REASON), "");

    for (int id : fields)
        for (const char* text : bad_texts) {
            const std::string kept = item_text(dlg, id);
            SetDlgItemTextA(dlg, id, text);
            const std::string typed = item_text(dlg, IDC_LIMITS_REASON);
            EXPECT_NE(typed.find("nombre positif"), std::string::npos) << id << " '" << text << "'";
            send_command(dlg, refusals % 2 == 0 ? IDC_LIMITS_APPLY : IDOK);
            ++refusals;
            EXPECT_EQ(item_text(dlg, IDC_LIMITS_REASON), typed);
            EXPECT_EQ(limit_values(shell().ed.motion), limit_values(before)) << id << " '" << text << "'";
            EXPECT_EQ(shell().history.undo_steps.size(), steps);
            SetDlgItemTextA(dlg, id, kept.c_str());
        }
    EXPECT_EQ(sounds(), sounds_before + refusals);
    EXPECT_TRUE(IsWindowVisible(dlg)) << "a refused OK keeps the dialog open";

    // A good change, typed with a decimal comma, applied and kept open.
    SetDlgItemTextA(dlg, IDC_LIMITS_FEED, "60");
    SetDlgItemTextA(dlg, IDC_LIMITS_JY, " 7000,5 ");
    SetDlgItemTextA(dlg, IDC_LIMITS_SCALE, "0.5");
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_REASON), "");
    send_command(dlg, IDC_LIMITS_APPLY);
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
    EXPECT_TRUE(IsWindowVisible(dlg));
    // OK with nothing more changed adds no step, and closes.
    send_command(dlg, IDOK);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(shell().limits, nullptr);
    EXPECT_EQ(sounds(), sounds_before + refusals);
    const motion_limits& now = shell().ed.motion;
    EXPECT_EQ(now.feed, 60.0);
    EXPECT_TRUE(now.jerk_limited);
    EXPECT_EQ(now.jmax[0], before.jmax[0]);
    EXPECT_EQ(now.jmax[1], 7000.5);
    EXPECT_EQ(now.scale, 0.5);
    EXPECT_EQ(now.vmax[0], before.vmax[0]);
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
    EXPECT_TRUE(work_modified());

    send_command(main, CMD_UNDO);
    EXPECT_EQ(limit_values(shell().ed.motion), limit_values(before));

    // Cancel after typing changes nothing; the dialog shows the work's limits.
    send_command(main, CMD_LIMITS);
    dlg = shell().limits;
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_FEED), number_text(before.feed));
    SetDlgItemTextA(dlg, IDC_LIMITS_FEED, "5");
    send_command(dlg, IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(limit_values(shell().ed.motion), limit_values(before));
}

// The dialog is modeless: it stays open (one of it) while a point is
// dragged, which is a step of its own, and a change then applied is one
// more; undo while it is open shows the limits taken back; Escape in a
// field and the close box close it.
TEST_F(Motion, TheLimitsDialogStaysOpenWhileAPointIsDragged)
{
    make_work();
    send_command(main, CMD_LIMITS);
    HWND dlg = shell().limits;
    ASSERT_TRUE(IsWindow(dlg));
    send_command(main, CMD_LIMITS);
    EXPECT_EQ(shell().limits, dlg) << "one dialog";
    const std::size_t steps = shell().history.undo_steps.size();
    SetDlgItemTextA(dlg, IDC_LIMITS_FEED, "40");  // typed, not applied yet

    press(WM_LBUTTONDOWN, 250, 120);
    for (int k = 1; k <= 10; ++k) {
        SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(250 + k), WORD(120 + 2 * k)));
        EXPECT_TRUE(IsWindowVisible(dlg));
    }
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(260), WORD(140)));
    ASSERT_EQ(points()[1], (point{260, 140}));
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
    EXPECT_EQ(shell().limits, dlg);
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_FEED), "40") << "what was typed is kept";
    EXPECT_NE(shell().ed.motion.feed, 40.0);

    send_command(dlg, IDC_LIMITS_APPLY);
    EXPECT_EQ(shell().ed.motion.feed, 40.0);
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 2);
    EXPECT_EQ(points()[1], (point{260, 140}));

    // undo takes the limits back, and the open dialog shows them; a second
    // undo takes the drag back and leaves the fields alone
    send_command(main, CMD_UNDO);
    EXPECT_NE(shell().ed.motion.feed, 40.0);
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_FEED), number_text(shell().ed.motion.feed));
    SetDlgItemTextA(dlg, IDC_LIMITS_VX, "99");
    send_command(main, CMD_UNDO);
    EXPECT_EQ(points()[1], (point{250, 120}));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_VX), "99");

    // Escape in a field, through the program's message loop
    PostMessageA(GetDlgItem(dlg, IDC_LIMITS_VX), WM_KEYDOWN, WPARAM(VK_ESCAPE), 0);
    {
        quit_after_queue q;
        run_message_loop();
    }
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(shell().limits, nullptr);
    EXPECT_NE(shell().ed.motion.vmax[0], 99.0);

    send_command(main, CMD_LIMITS);
    dlg = shell().limits;
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_EQ(item_text(dlg, IDC_LIMITS_VX), number_text(shell().ed.motion.vmax[0]));
    SendMessageA(dlg, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(shell().limits, nullptr);
}
