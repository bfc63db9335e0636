// The main window through its messages: start-up, mouse routing, commands,
// continuity steps, help window and the end of the program.
#include "files_fixture.h"

#include <QFontMetricsF>

#include <cmath>

using MainWindow = shell_fixture;

namespace {

// Bits of a mouse message's wParam, so rows can combine them with |. A press with neither bit is
// the plain click.
constexpr WPARAM CTRL = MK_CONTROL;
constexpr WPARAM SHIFT = MK_SHIFT;

}  // namespace

// Sends no command and no press before reading, so the values are those that start-up itself left.
// The other tests take them as their starting point.
TEST_F(MainWindow, StartUpState)
{
    const editor_state& ed = shell().ed;
    EXPECT_EQ(window_text(main), "Orvanel");
    EXPECT_EQ(window_text(dialog), "Fenêtre inopérante en continuité C2");
    EXPECT_TRUE(IsWindowVisible(dialog));
    // An ASSERT, because the next checks dereference traj; a null one has to stop the test here
    // instead of crashing it.
    ASSERT_NE(ed.traj, nullptr);
    EXPECT_EQ(ed.traj->count, 0);
    EXPECT_EQ(ed.traj->dim, 2);
    EXPECT_EQ(ed.cur, nullptr);
    EXPECT_EQ(ed.cont_cmd, CMD_C2);

    // check mark on the continuity in force only
    for (int id : CONTINUITY_COMMANDS)
        EXPECT_EQ(menu_checked(id), id == CMD_C2) << id;
    EXPECT_FALSE(menu_checked(CMD_LINE));

    // scheme options and their radio buttons
    EXPECT_EQ(ed.settings.bi_option, 1);
    EXPECT_EQ(ed.settings.tri_option, 2);
    // n_option is the offset of the chosen radio from IDC_N_FIRST, a relation the C3 smoothing
    // test below checks, so this number and the button IDC_N_6MINLC must name the same scheme.
    EXPECT_EQ(ed.settings.n_option, 8);
    // Comparing the whole list of checked buttons with a single id also proves that no second
    // button of the group is checked.
    EXPECT_EQ(checked_radios(IDC_BI_N, IDC_BI_65), std::vector<int>{IDC_BI_56});
    EXPECT_EQ(checked_radios(IDC_TRI_N, IDC_TRI_645), std::vector<int>{IDC_TRI_555});
    EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{IDC_N_6MINLC});

    // weights: the Cmuc bar shown at 16000, the Cliss bar hidden
    EXPECT_EQ(shell().pos_c1n1, 16000);
    EXPECT_EQ(shell().pos_cmuc, 16000);
    EXPECT_EQ(shell().pos_cliss, 16000);
    for (int bar : {IDC_WEIGHT_BAR, IDC_CLISS_BAR}) {
        // Starts at -1 because the expected lower bound is 0: if GetScrollRange wrote nothing, a
        // variable starting at 0 would pass unnoticed.
        int lo = -1;
        int hi = -1;
        GetScrollRange(GetDlgItem(dialog, bar), SB_CTL, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, SCROLL_MAX);
    }
    EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_WEIGHT_BAR), SB_CTL), 16000);
    EXPECT_EQ(dlg_text(IDC_WEIGHT_LABEL), "Cmuc");
    // The label shows the weight with four decimals, not the bar's position: 16000 reads as
    // 0.5000.
    EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), "0.5000");
    for (int id : {IDC_WEIGHT_BAR, IDC_WEIGHT_LABEL, IDC_WEIGHT_VALUE})
        EXPECT_TRUE(visible(id)) << id;
    for (int id : {IDC_CLISS_BAR, IDC_CLISS_LABEL, IDC_CLISS_VALUE})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(calcs(), 0);
}

// Presses on a trajectory of three points (100,200) (300,120) (500,260):
// the edit, where the pointer goes, the error sound and the computations.
TEST_F(MainWindow, PressesEditWarpOrSound)
{
    // One press and its expected effects. At the start-up view a press at client (640, 90) gives
    // the point (640, 90), so x, y and the points in "after" use the same numbers.
    struct row {
        const char* what;
        UINT msg;
        int x, y;
        WPARAM keys;
        std::vector<point> after;
        bool warp;
        // Read only when warp is true; the refused rows leave it empty.
        point warp_to;
        bool sound;
        int calcs;
    };
    // Serves as the expected result of the rows that must change nothing.
    const std::vector<point> three{{100, 200}, {300, 120}, {500, 260}};
    // "Nearest" is by distance: a press at (310, 125) is about 11 from (300, 120) and over 230
    // from (500, 260), so the middle point goes. The pointer is then sent to where the deleted
    // point was, not left at the press.
    const std::vector<row> rows = {
        {"Ctrl + right appends",
         WM_RBUTTONDOWN,
         640,
         90,
         CTRL,
         {{100, 200}, {300, 120}, {500, 260}, {640, 90}},
         true,
         {640, 90},
         false,
         1},
        {"Ctrl + Shift + right adds at the head",
         WM_RBUTTONDOWN,
         20,
         30,
         CTRL | SHIFT,
         {{20, 30}, {100, 200}, {300, 120}, {500, 260}},
         true,
         {20, 30},
         false,
         1},
        {"Shift + right at an end of the curve is refused", WM_RBUTTONDOWN, 90, 210, SHIFT, three, false, {}, true, 0},
        {"right alone is refused", WM_RBUTTONDOWN, 300, 120, 0, three, false, {}, true, 0},
        {"Ctrl + left is refused", WM_LBUTTONDOWN, 300, 120, CTRL, three, false, {}, true, 0},
        {"Ctrl + Shift + left deletes the nearest point",
         WM_LBUTTONDOWN,
         310,
         125,
         CTRL | SHIFT,
         {{100, 200}, {500, 260}},
         true,
         {300, 120},
         false,
         1},
        {"Shift + left outside smoothing is refused", WM_LBUTTONDOWN, 300, 120, SHIFT, three, false, {}, true, 0},
        {"left picks the nearest point", WM_LBUTTONDOWN, 296, 117, 0, three, true, {300, 120}, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new start for each row, so that an edit, a constraint or a pending drag of one row
        // can't change the result of the next.
        start();
        add_points({{100, 200}, {300, 120}, {500, 260}});
        // Plants a known position as the last cursor request: a press that doesn't warp leaves (1,
        // 1) to be read back below. It has to come after the points are added and before the
        // press.
        SetCursorPos(1, 1);
        // The sound requests pile up over the run, so the test compares with a count taken just
        // before the press.
        const std::size_t before = sounds();
        EXPECT_EQ(press(r.msg, r.x, r.y, r.keys), 0);
        EXPECT_EQ(points(), r.after);
        const POINT c = win32_last_cursor_request();
        if (r.warp) {
            // Cursor requests are in screen coordinates while the rows hold client ones, hence the
            // conversion.
            const POINT want = screen_of(int(r.warp_to.x), int(r.warp_to.y));
            EXPECT_EQ(c.x, want.x);
            EXPECT_EQ(c.y, want.y);
        } else {
            EXPECT_EQ(c.x, 1);
            EXPECT_EQ(c.y, 1);
        }
        // An ASSERT, since back() on an empty list of sounds would be undefined if the expected
        // one had not been requested.
        ASSERT_EQ(sounds(), before + (r.sound ? 1 : 0));
        if (r.sound) {
            const win32_sound_request& s = win32_sound_requests().back();
            EXPECT_EQ(s.name, "c:\\windows\\S_error.wav");
            EXPECT_EQ(s.flags, SND_FILENAME | SND_ASYNC);
        }
        // Refused rows expect 0 although three points were just added, so the count has to leave
        // out the work of add_points.
        EXPECT_EQ(calcs(), r.calcs);
    }
}

// The press at (200, 150) is off the curve: the straight line from (100, 200) to (300, 120) passes
// at y = 160 there. The new point goes on the curve near the press, so its place is checked within
// 20 units and not exactly.
TEST_F(MainWindow, ShiftRightInsertsOnTheCurveAndWarpsOntoTheSample)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    press(WM_RBUTTONDOWN, 200, 150, MK_SHIFT);
    ASSERT_EQ(points().size(), 4u);
    // The second node, because the insertion must fall between the first two points; appended at
    // either end it would not be head->next.
    const segtraj* added = shell().ed.traj->head->next;
    EXPECT_EQ(shell().ed.cur, added);
    EXPECT_LT(std::hypot(added->pt[0] - 200, added->pt[1] - 150), 20.0);
    // The sample has fractional coordinates, and the pointer goes to their truncated values;
    // rounding here could be one pixel off.
    const POINT want = screen_of(int(added->pt[0]), int(added->pt[1]));
    EXPECT_EQ(win32_last_cursor_request().x, want.x);
    EXPECT_EQ(win32_last_cursor_request().y, want.y);
    EXPECT_EQ(calcs(), 1);
}

TEST_F(MainWindow, PressOnEmptyTrajectorySounds)
{
    for (UINT msg : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        const std::size_t before = sounds();
        // With Shift the right press asks for an insertion on the curve, and there is no curve;
        // the plain left press has no nearest point to pick.
        press(msg, 50, 50, msg == WM_RBUTTONDOWN ? MK_SHIFT : 0);
        EXPECT_EQ(sounds(), before + 1);
        EXPECT_TRUE(points().empty());
    }
}

TEST_F(MainWindow, DragFollowsThePointerUntilRelease)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    // Slightly off the point (300, 120), to show that a pick needs no exact hit. The press alone
    // only sets the pending state; the moves do the edit.
    press(WM_LBUTTONDOWN, 302, 118);
    EXPECT_EQ(shell().ed.pending, PEND_POINT);
    EXPECT_EQ(SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(320, 150)), 0);
    // The point takes the pointer's own position. Had the offset of the press been kept, the move
    // from (302, 118) to (320, 150) would have given (318, 152).
    EXPECT_EQ(points()[1], (point{320, 150}));
    EXPECT_EQ(calcs(), 1);
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(320, 150));
    EXPECT_EQ(shell().ed.pending, PEND_IDLE);
    // A move after the release must neither edit nor compute: the point and the count of 1 stay as
    // the drag left them.
    SendMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(400, 50));
    EXPECT_EQ(points()[1], (point{320, 150}));
    EXPECT_EQ(calcs(), 1);
}

TEST_F(MainWindow, StartHandlePickSetsTangentConstraintAndWarpsOntoIt)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    int hx = 0;
    int hy = 0;
    // hx and hy hold a position only if this succeeds, so the test stops here otherwise.
    ASSERT_TRUE(handle_pos(shell().ed.traj->head, hx, hy));
    // Pressed one pixel beside the handle, so that the warp checked below is told apart from a
    // pointer that stayed at the press.
    press(WM_LBUTTONDOWN, hx + 1, hy);
    EXPECT_EQ(shell().ed.pending, PEND_START_TGT);
    EXPECT_EQ(shell().ed.settings.start_code, 1);
    const POINT want = screen_of(hx, hy);
    EXPECT_EQ(win32_last_cursor_request().x, want.x);
    EXPECT_EQ(win32_last_cursor_request().y, want.y);
}

// Arming the precision drag is handed on to default processing: no warp,
// no sound, no computation; the drag then sets the radius.
TEST_F(MainWindow, PrecisionDragInSmoothing)
{
    // Shift + left is refused outside smoothing, so the type is set first. It also comes before
    // the points because the command computes, and the count is expected at 0 after the press.
    send_command(main, CMD_C2_SMOOTH);
    add_points({{100, 200}, {300, 120}, {500, 260}});
    SetCursorPos(1, 1);
    const std::size_t before = sounds();
    press(WM_LBUTTONDOWN, 300, 121, MK_SHIFT);
    EXPECT_EQ(shell().ed.pending, PEND_PREC);
    EXPECT_EQ(win32_last_cursor_request().x, 1);
    EXPECT_EQ(sounds(), before);
    EXPECT_EQ(calcs(), 0);
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(330, 160));
    // The radius is the distance from the point to the pointer: from (300, 120) to (330, 160) is
    // 30 by 40, hence 50. Measured from the press at (300, 121) it would be about 49.2.
    EXPECT_DOUBLE_EQ(shell().ed.traj->head->next->prec, 50.0);
    EXPECT_EQ(calcs(), 1);
}

TEST_F(MainWindow, LineToggleIsArmedUntilReleaseAndCancelledByOrthodromie)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    // Stays valid throughout, as the test adds and deletes no point.
    const segtraj* first = shell().ed.traj->head;
    SetCursorPos(1, 1);
    send_command(main, CMD_LINE);
    EXPECT_EQ(press(WM_LBUTTONDOWN, 200, 170), 0);
    // A segment's type is stored in the point that starts it: the press at (200, 170) is nearest
    // the stretch between the first two points, so the head changes.
    EXPECT_EQ(first->type, SEG_LINE);
    EXPECT_EQ(win32_last_cursor_request().x, 1);  // the pointer does not move
    EXPECT_EQ(calcs(), 1);
    // still armed until the release: a second press toggles back
    press(WM_LBUTTONDOWN, 200, 170);
    // Curved segments have a type of 0 or more, so this checks that the line is gone without
    // fixing which curve type came back.
    EXPECT_GE(first->type, 0);
    EXPECT_EQ(calcs(), 2);
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(200, 170));
    // disarmed: a plain press picks a point
    press(WM_LBUTTONDOWN, 300, 121);
    EXPECT_EQ(shell().ed.pending, PEND_POINT);
    SendMessageA(main, WM_LBUTTONUP, 0, 0);

    // Armed again, then Orthodromie follows with no press or release between, so that command
    // alone has to end the arming. The press then picks a point and leaves the segment curved.
    send_command(main, CMD_LINE);
    send_command(main, CMD_ORTHO);
    press(WM_LBUTTONDOWN, 300, 121);
    EXPECT_GE(first->type, 0);
    EXPECT_EQ(shell().ed.pending, PEND_POINT);
}

TEST_F(MainWindow, ConstraintCommandsStoreCodeAndRecomputeOnce)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    // The codes are 1 for a tangent, -1 for zero curvature and 0 for none, the same at both ends.
    struct row {
        int id;
        int start_code;
        int end_code;
    };
    // The rows build on each other, with no restart between them: CMD_END_TANGENT expects a start
    // code of -1 because the row before set it. Changing their order changes the expected codes.
    const row rows[] = {{CMD_START_TANGENT, 1, 0},  {CMD_START_ZEROCURV, -1, 0}, {CMD_END_TANGENT, -1, 1},
                        {CMD_END_ZEROCURV, -1, -1}, {CMD_START_NONE, 0, -1},     {CMD_END_NONE, 0, 0}};
    for (const row& r : rows) {
        reset_calcs();
        EXPECT_EQ(send_command(main, r.id), 0);
        EXPECT_EQ(shell().ed.settings.start_code, r.start_code) << r.id;
        EXPECT_EQ(shell().ed.settings.end_code, r.end_code) << r.id;
        EXPECT_EQ(calcs(), 1) << r.id;
    }
}

// "Contraintes début" and "Contraintes fin" each check the constraint in
// force, whichever way it changed: a command, a handle pick (start or end
// "Tangente"), a point added at that end ("Neant").
TEST_F(MainWindow, ConstraintMenusCheckTheConstraintInForce)
{
    const auto checked = [](std::initializer_list<int> ids) {
        std::vector<int> out;
        for (int id : ids)
            if (menu_checked(id))
                out.push_back(id);
        return out;
    };
    // Each group is compared as a whole list, so a mark left on a former constraint fails as much
    // as a missing one.
    const auto expect_marks = [&](int start, int end, const std::string& what) {
        EXPECT_EQ(checked({CMD_START_TANGENT, CMD_START_ZEROCURV, CMD_START_NONE}), std::vector<int>{start}) << what;
        EXPECT_EQ(checked({CMD_END_TANGENT, CMD_END_ZEROCURV, CMD_END_NONE}), std::vector<int>{end}) << what;
    };
    expect_marks(CMD_START_NONE, CMD_END_NONE, "start-up");
    add_points({{100, 200}, {300, 120}, {500, 260}});
    send_command(main, CMD_START_ZEROCURV);
    send_command(main, CMD_END_ZEROCURV);
    expect_marks(CMD_START_ZEROCURV, CMD_END_ZEROCURV, "commands");

    int hx = 0;
    int hy = 0;
    ASSERT_TRUE(handle_pos(shell().ed.traj->head, hx, hy));
    press(WM_LBUTTONDOWN, hx, hy);
    // WORD keeps the low 16 bits, the width of each half of lParam, in case a handle lies at a
    // negative coordinate. The release ends the drag before the next pick.
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(hx), WORD(hy)));
    expect_marks(CMD_START_TANGENT, CMD_END_ZEROCURV, "start handle picked");
    // Asked for only now, since the picks and commands before it may have changed the curve and
    // with it the handle of the last point.
    ASSERT_TRUE(handle_pos(shell().ed.traj->tail, hx, hy));
    press(WM_LBUTTONDOWN, hx, hy);
    SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(hx), WORD(hy)));
    expect_marks(CMD_START_TANGENT, CMD_END_TANGENT, "end handle picked");

    // A new end point drops the constraint of that end alone; the start keeps its tangent until a
    // point is added there too.
    press(WM_RBUTTONDOWN, 650, 200, CTRL);
    expect_marks(CMD_START_TANGENT, CMD_END_NONE, "point added at the end");
    press(WM_RBUTTONDOWN, 40, 220, CTRL | SHIFT);
    expect_marks(CMD_START_NONE, CMD_END_NONE, "point added at the start");
    send_command(main, CMD_END_TANGENT);
    send_command(main, CMD_C3);  // another menu's command leaves the marks
    expect_marks(CMD_START_NONE, CMD_END_TANGENT, "continuity changed");
}

// Each continuity command from the start-up state: caption, check marks,
// settings, scroll bars, and exactly one computation.
TEST_F(MainWindow, ContinuityCommands)
{
    struct row {
        int id;
        const char* caption;
        int cont_type;
        bool cliss_shown;
        bool weight_shown;
    };
    const row rows[] = {
        {CMD_C2, "Fenêtre inopérante en continuité C2", 0, false, true},
        {CMD_C2_SMOOTH, "Lissage en C2 par dernier ascenseur", 1, true, true},
        {CMD_C3, "Tous modes opérants en continuité C3", 2, false, true},
        {CMD_C3_SMOOTH, "Seuls 3 derniers modes opérants en lissage C3", 3, true, true},
        {CMD_C2_TOL, "Fenêtre inopérante en tolérance C2", 4, false, true},
        {CMD_C3_TOL, "Seuls 3 derniers modes opérants en tolérance C3", 5, false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        // Needed for each row: what the bars show depends on the type before, as C2 after
        // smoothing leaves the Cliss bar visible.
        start();
        add_points({{100, 200}, {300, 120}, {500, 260}, {650, 180}});
        EXPECT_EQ(send_command(main, r.id), 0);
        const editor_state& ed = shell().ed;
        EXPECT_EQ(window_text(dialog), r.caption);
        for (int id : CONTINUITY_COMMANDS)
            EXPECT_EQ(menu_checked(id), id == r.id) << id;
        EXPECT_EQ(ed.cont_cmd, r.id);
        // A menu command is recorded in the same field as a mouse drag, so choosing one replaces
        // whatever was pending.
        EXPECT_EQ(ed.pending, r.id);
        EXPECT_EQ(ed.settings.cont_type, r.cont_type);
        EXPECT_EQ(ed.settings.n_option, 8);
        EXPECT_DOUBLE_EQ(ed.settings.cliss, 0.5);  // the family's Cliss is loaded
        EXPECT_EQ(visible(IDC_CLISS_BAR), r.cliss_shown);
        EXPECT_EQ(visible(IDC_CLISS_VALUE), r.cliss_shown);
        EXPECT_EQ(visible(IDC_CLISS_LABEL), r.cliss_shown);
        EXPECT_EQ(visible(IDC_WEIGHT_BAR), r.weight_shown);
        if (r.cliss_shown) {
            EXPECT_EQ(dlg_text(IDC_CLISS_VALUE), "0.5000");
            EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_CLISS_BAR), SB_CTL), 16000);
        }
        EXPECT_EQ(calcs(), 1);
    }
}

// C2 changes the caption and computes once but doesn't touch the bars, so what it shows depends on
// the type it follows: no Cliss bar from start-up, a visible one after smoothing.
TEST_F(MainWindow, C2AfterC2SmoothingLeavesTheBarsAsTheyWere)
{
    send_command(main, CMD_C2_SMOOTH);
    ASSERT_TRUE(visible(IDC_CLISS_BAR));
    reset_calcs();
    send_command(main, CMD_C2);
    EXPECT_TRUE(visible(IDC_CLISS_BAR));
    EXPECT_TRUE(visible(IDC_WEIGHT_BAR));
    EXPECT_EQ(window_text(dialog), "Fenêtre inopérante en continuité C2");
    EXPECT_EQ(calcs(), 1);
}

// The Cliss bar weighs the radii of the smoothing types only: the
// tolerance types hide it, whichever type showed it.
TEST_F(MainWindow, ToleranceTypesHideTheClissBar)
{
    for (const int id : {CMD_C2_TOL, CMD_C3_TOL}) {
        SCOPED_TRACE(id);
        start();
        send_command(main, CMD_C2_SMOOTH);
        // Without this the checks below could pass on a bar that was never shown.
        ASSERT_TRUE(visible(IDC_CLISS_BAR));
        reset_calcs();
        send_command(main, id);
        EXPECT_FALSE(visible(IDC_CLISS_BAR));
        EXPECT_FALSE(visible(IDC_CLISS_VALUE));
        EXPECT_FALSE(visible(IDC_CLISS_LABEL));
        EXPECT_TRUE(visible(IDC_WEIGHT_BAR));
        EXPECT_EQ(calcs(), 1);
    }
}

// C3 smoothing and C3 tolerance work only with the three mixed schemes:
// another choice is replaced by "degré 6 minL-C", a mixed one is kept.
TEST_F(MainWindow, C3SmoothingAndToleranceKeepOnlyMixedSchemes)
{
    struct row {
        int cont;
        int chosen;
        int after;
    };
    // For example 6MINC, option 2, is refused by both types and gives way to 6MINLC, while 5MINLC
    // under smoothing and the last button under tolerance stay as chosen.
    for (const row r : {row{CMD_C3_SMOOTH, IDC_N_6MINC, IDC_N_6MINLC}, row{CMD_C3_SMOOTH, IDC_N_5MINLC, IDC_N_5MINLC},
                        row{CMD_C3_SMOOTH, IDC_N_656MINL, IDC_N_6MINLC}, row{CMD_C3_TOL, IDC_N_6MINC, IDC_N_6MINLC},
                        row{CMD_C3_TOL, IDC_N_LAST, IDC_N_LAST}}) {
        SCOPED_TRACE(testing::Message() << r.cont << " " << r.chosen);
        start();
        // Plain C3 first, because there the refused schemes can still be chosen.
        send_command(main, CMD_C3);
        // CheckRadioButton only moves the mark and notifies nobody; the command sent next is what
        // makes the program take the choice.
        CheckRadioButton(dialog, IDC_N_FIRST, IDC_N_LAST, r.chosen);  // as a click does
        send_command(dialog, r.chosen);
        reset_calcs();
        send_command(main, r.cont);
        // The choice is held three times, as n_radio, as the checked button and as n_option; a
        // replacement has to change them together.
        EXPECT_EQ(shell().ed.n_radio, r.after);
        EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{r.after});
        EXPECT_EQ(shell().ed.settings.n_option, r.after - IDC_N_FIRST);
        EXPECT_EQ(dlg_text(IDC_WEIGHT_LABEL), "Cmuc");
        EXPECT_TRUE(visible(IDC_WEIGHT_BAR));
        EXPECT_EQ(calcs(), 1);
    }
}

// Takes the scheme that C3 smoothing would replace and runs the three C2 types one after another
// without a restart, so the choice has to survive them all.
TEST_F(MainWindow, C2CommandsLeaveTheNOption)
{
    send_command(main, CMD_C3);
    send_command(dialog, IDC_N_6MINC);
    ASSERT_EQ(shell().ed.settings.n_option, 2);
    for (int id : {CMD_C2, CMD_C2_SMOOTH, CMD_C2_TOL}) {
        send_command(main, id);
        EXPECT_EQ(shell().ed.settings.n_option, 2) << id;
        EXPECT_EQ(shell().ed.n_radio, IDC_N_6MINC) << id;
    }
}

TEST_F(MainWindow, HelpWindowIsCreatedRestoredAndRecreatedAfterClose)
{
    EXPECT_EQ(send_command(main, CMD_HELP), 0);
    // Lets the queued events run, so that showing the window and giving it the focus have taken
    // effect before they are read.
    pump();
    HWND help = shell().help;
    ASSERT_TRUE(IsWindow(help));
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(GetFocus(), help);
    // The text of this window is the help itself, which is why its caption is read through Qt
    // below.
    EXPECT_EQ(window_text(help), std::string(help_text));
    EXPECT_EQ(shell().ed.pending, CMD_HELP);
    // created without a title: a blank caption (Qt would show the program's
    // name in an empty one)
    const QString caption = qt_window(help)->windowTitle();
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(caption.trimmed().isEmpty()) << caption.toStdString();
    // the fixed font in the classic 8 x 13 cell, so that lines break where
    // they do with the classic font
    const QFontMetricsF fm(qt_widget(help)->font());
    EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("x")), 8.0, 0.2);
    // Narrow and wide letters taking the same room proves a fixed pitch; the width of "x" alone
    // would not.
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("iiiiWWWW")), fm.horizontalAdvance(QStringLiteral("xxxxxxxx")));
    EXPECT_LE(fm.height(), 13.0);
    EXPECT_GE(fm.height(), 12.0);

    ShowWindow(help, SW_MINIMIZE);
    send_command(main, CMD_HELP);
    pump();
    // The same handle: a minimised help window is restored, and no second one is made beside it.
    EXPECT_EQ(shell().help, help);
    EXPECT_TRUE(IsWindowVisible(help));

    SendMessageA(help, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(help));
    send_command(main, CMD_HELP);
    // Closing destroyed the window, so a handle still held from before would fail here; the
    // command has to notice that and create a new one.
    EXPECT_TRUE(IsWindow(shell().help));
    EXPECT_EQ(window_text(shell().help), std::string(help_text));
}

// The 43 lines of the bindings and the C3 rules, then an empty line and a
// second section on what the program added.
TEST(HelpText, Keeps43LinesThenASecondSectionEachEndedByCrLf)
{
    const std::string t = help_text;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < t.size()) {
        const std::size_t end = t.find("\r\n", at);
        // Must stop the test: npos + 2 wraps round to 1, and the loop would start over from there
        // without end. It also requires the last line to end with CR LF.
        ASSERT_NE(end, std::string::npos) << "line without CR LF at " << at;
        lines.push_back(t.substr(at, end - at));
        at = end + 2;
    }
    // Guards the fixed indexes below, which go up to 44, and asks for some lines after the second
    // heading.
    ASSERT_GT(lines.size(), 46u);
    for (const std::string& l : lines)
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    // the mouse bindings, as the editor implements them
    const char* bindings[] = {
        "",
        "    Avec les boutons de la souris :",
        "",
        "Ctrl+      DROITE : ajoute un point en queue",
        "     Shift+DROITE : insere un point",
        "Ctrl+Shift+DROITE : ajoute un point en tête",
        "           GAUCHE : déplace un point, une tgte",
        "     Shift+GAUCHE : modifie la précision au point",
        "Ctrl+Shift+GAUCHE : supprime un point",
        "",
    };
    for (std::size_t i = 0; i < std::size(bindings); ++i)
        EXPECT_EQ(lines[i], bindings[i]) << i + 1;
    EXPECT_EQ(lines[14], "Si l'option \"Cf. N-segm.\" est cochée ils sont traités");
    EXPECT_EQ(lines[42], "permet de faire varier la pondération du lissage.");
    EXPECT_EQ(lines[43], "");
    EXPECT_EQ(lines[44], "    Ce que le programme a gagné depuis :");
    // Cut at the heading of the second section, so that a word found only in the first 43 lines
    // doesn't count.
    const std::string added = t.substr(t.find(lines[44]));
    for (const char* what : {"Ouvrir Ctrl+O", "Annuler Ctrl+Z", "molette", "Peigne de courbure", "Analyse de courbure",
                             "F10", "Fin Ctrl+Q", "ligne d'état"})
        EXPECT_NE(added.find(what), std::string::npos) << what;
}

TEST_F(MainWindow, FinClosesTheWindowAndEndsTheLoopWithCode0)
{
    add_points({{100, 200}, {300, 120}});
    // The two points are unsaved, so the command brings up the question; "Non" lets the program
    // end without a file.
    boxes_during([&] { EXPECT_EQ(send_command(main, CMD_QUIT), 0); }, "Non");
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(shell().ed.traj, nullptr);
    // The loop is entered after the window is gone, so the request to quit made during the closing
    // must still be there to end it, with code 0.
    EXPECT_EQ(run_message_loop(), 0);
    // the dialog outlives the main window; its input no longer computes
    reset_calcs();
    // The trajectory is already null here, so a bar that still started a computation would have
    // nothing to work on.
    vscroll(IDC_WEIGHT_BAR, SB_LINEDOWN);
    EXPECT_EQ(calcs(), 0);
}

// Nothing was drawn, so no question comes up and WM_CLOSE can be sent without an answer prepared.
TEST_F(MainWindow, CloseBoxEndsTheLoopToo)
{
    SendMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(run_message_loop(), 0);
}
