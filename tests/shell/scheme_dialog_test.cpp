// The scheme dialog through its messages: scheme choices and the mode
// switches they cause, the weight scroll bars, and one computation per path.
#include "shell_fixture.h"

#include <cmath>

using SchemeDialog = shell_fixture;

// A choice in the dialog from a given continuity: where it ends, and that
// the whole exchange computes once.
TEST_F(SchemeDialog, SchemeChoicesSwitchModesAndComputeOnce)
{
    // One row per exchange: the continuity set through the menu, the radio button then clicked,
    // and the state both must end in. `n_radio_after` can differ from `choice`, because the dialog
    // may replace the scheme or the click may fall in another group.
    struct row {
        const char* what;
        int mode;    // continuity before the choice
        int choice;  // control id
        int cont_after;
        int n_radio_after;
        int bi, tri, n_option;
        const char* weight_label;  // nullptr: the weight bar is hidden
        bool cliss_shown;
    };
    // An option is the id's offset in its group: 1008 gives `n_option` 1, counted from 1007. A
    // click in one group leaves the other two alone, so rows that touch neither `bi` nor `tri`
    // expect 1 and 2. From C2 smoothing a non-mixed scheme gives way to the mixed `IDC_N_6MINLC`;
    // from C3 smoothing or tolerance the scheme wins and the mode falls back to C3.
    const row rows[] = {
        {"N-scheme in C2 switches to C3", CMD_C2, IDC_N_6MINC, CMD_C3, IDC_N_6MINC, 1, 2, 2, nullptr, false},
        {"N-scheme in C2 smoothing switches to C3 smoothing with a mixed scheme", CMD_C2_SMOOTH, IDC_N_6MINC,
         CMD_C3_SMOOTH, IDC_N_6MINLC, 1, 2, 8, "Cmuc", true},
        {"non-mixed N-scheme in C3 smoothing switches to C3", CMD_C3_SMOOTH, IDC_N_6MINC, CMD_C3, IDC_N_6MINC, 1, 2, 2,
         nullptr, false},
        {"mixed N-scheme in C3 smoothing stays", CMD_C3_SMOOTH, IDC_N_LAST, CMD_C3_SMOOTH, IDC_N_LAST, 1, 2, 10, "Cmuc",
         true},
        {"C1N1 scheme in C3", CMD_C3, IDC_N_656MINC, CMD_C3, IDC_N_656MINC, 1, 2, 4, "C1N1", false},
        {"other C1N1 scheme in C3", CMD_C3, IDC_N_656MINL, CMD_C3, IDC_N_656MINL, 1, 2, 7, "C1N1", false},
        {"standard N-scheme in C3", CMD_C3, 1008, CMD_C3, 1008, 1, 2, 1, nullptr, false},
        {"two-segment option in C2 switches to C3", CMD_C2, IDC_BI_65, CMD_C3, IDC_N_6MINLC, 2, 2, 8, "Cmuc", false},
        {"two-segment option in C3", CMD_C3, IDC_BI_N, CMD_C3, IDC_N_6MINLC, 0, 2, 8, "Cmuc", false},
        {"three-segment option in C2 smoothing switches to C3 smoothing", CMD_C2_SMOOTH, IDC_TRI_546, CMD_C3_SMOOTH,
         IDC_N_6MINLC, 1, 1, 8, "Cmuc", true},
        {"three-segment option in C3 smoothing", CMD_C3_SMOOTH, IDC_TRI_N, CMD_C3_SMOOTH, IDC_N_6MINLC, 1, 0, 8, "Cmuc",
         true},
        {"N-scheme in C2 tolerance switches to C3 tolerance with a mixed scheme", CMD_C2_TOL, IDC_N_6MINC, CMD_C3_TOL,
         IDC_N_6MINLC, 1, 2, 8, "Cmuc", false},
        {"two-segment option in C2 tolerance switches to C3 tolerance", CMD_C2_TOL, IDC_BI_65, CMD_C3_TOL,
         IDC_N_6MINLC, 2, 2, 8, "Cmuc", false},
        {"non-mixed N-scheme in C3 tolerance switches to C3", CMD_C3_TOL, IDC_N_656MINC, CMD_C3, IDC_N_656MINC, 1, 2, 4,
         "C1N1", false},
        {"mixed N-scheme in C3 tolerance stays", CMD_C3_TOL, IDC_N_5MINLC, CMD_C3_TOL, IDC_N_5MINLC, 1, 2, 9, "Cmuc",
         false},
    };
    // Indexed by `continuity_type_of`, so the order must follow its numbers. The rows end in C3,
    // C3 smoothing or C3 tolerance; the C2 captions hold the places between.
    const char* captions[] = {"Fenêtre inopérante en continuité C2",
                              "Lissage en C2 par dernier ascenseur",
                              "Tous modes opérants en continuité C3",
                              "Seuls 3 derniers modes opérants en lissage C3",
                              "Fenêtre inopérante en tolérance C2",
                              "Seuls 3 derniers modes opérants en tolérance C3"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh start keeps rows independent: one row leaves `bi` at 0, and the next expects 1
        // again.
        start();
        add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {700, 240}});
        send_command(main, r.mode);
        // Cleared after the points and the mode command, so that the count below covers the radio
        // choice alone.
        reset_calcs();
        // a click checks the radio button before the dialog hears of it
        const int first = r.choice >= IDC_N_FIRST ? IDC_N_FIRST : r.choice >= IDC_TRI_N ? IDC_TRI_N : IDC_BI_N;
        // The group is found by comparing ids, which works because the two-segment ids lie below
        // the three-segment ids and those below the N ids. `CheckRadioButton` unchecks the rest of
        // the range it gets, so too wide a range would clear another group's choice.
        const int last = r.choice >= IDC_N_FIRST ? IDC_N_LAST : r.choice >= IDC_TRI_N ? IDC_TRI_645 : IDC_BI_65;
        CheckRadioButton(dialog, first, last, r.choice);
        send_command(dialog, r.choice);

        const editor_state& ed = shell().ed;
        // A choice that changes both the scheme and the continuity must still compute once, not
        // once for the scheme and again for the mode.
        EXPECT_EQ(calcs(), 1);
        EXPECT_EQ(ed.cont_cmd, r.cont_after);
        EXPECT_EQ(ed.settings.cont_type, continuity_type_of(r.cont_after));
        EXPECT_EQ(window_text(dialog), captions[continuity_type_of(r.cont_after)]);
        for (int id : CONTINUITY_COMMANDS)
            EXPECT_EQ(menu_checked(id), id == r.cont_after) << id;
        EXPECT_EQ(ed.n_radio, r.n_radio_after);
        // Comparing the whole list of checked buttons also catches a second button left checked,
        // as when the dialog replaces the clicked scheme by `IDC_N_6MINLC`.
        EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{r.n_radio_after});
        EXPECT_EQ(ed.settings.bi_option, r.bi);
        EXPECT_EQ(ed.settings.tri_option, r.tri);
        EXPECT_EQ(ed.settings.n_option, r.n_option);
        EXPECT_EQ(visible(IDC_WEIGHT_BAR), r.weight_label != nullptr);
        EXPECT_EQ(visible(IDC_WEIGHT_LABEL), r.weight_label != nullptr);
        EXPECT_EQ(visible(IDC_WEIGHT_VALUE), r.weight_label != nullptr);
        if (r.weight_label) {
            EXPECT_EQ(dlg_text(IDC_WEIGHT_LABEL), r.weight_label);
            const bool c1n1 = std::string(r.weight_label) == "C1N1";
            // Both weights start at the middle of the bar, 16000, but read differently there: C1N1
            // is logarithmic and gives 1, Cmuc is linear and gives 0.5.
            EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), c1n1 ? "1.0000" : "0.5000");
            EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_WEIGHT_BAR), SB_CTL), 16000);
        }
        EXPECT_EQ(visible(IDC_CLISS_BAR), r.cliss_shown);
    }
}

TEST_F(SchemeDialog, UnknownCommandsAndTheCloseBoxDoNothing)
{
    // 1018 is the first id after the last radio button, 1017, so it catches a range test that
    // reaches one too far.
    for (int id : {IDCANCEL, IDOK, 999, 1018, 1024}) {
        EXPECT_EQ(send_command(dialog, id), 0) << id;
    }
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    // Two checks, since a close could either destroy the window or merely hide it.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(calcs(), 0);
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C2);
}

// Scroll requests on the weight bars: position, stored weight, its setting,
// the value text and one computation; or nothing at all.
TEST_F(SchemeDialog, WeightBarRequests)
{
    // `result` is what the scroll message returns and `calcs` the computations it causes. They are
    // separate because a request that is handled but moves nothing returns 1 and computes 0 times.
    struct row {
        const char* what;
        int mode;
        int n_radio;
        int bar;
        int start_pos;  // -1: the position after start-up
        WORD request;
        WORD thumb;
        int pos_after;
        double value_after;  // the weight the bar shows
        const char* text;
        LRESULT result;
        int calcs;
    };
    // A line is 1 position and a page 1600: 16000 + 1600 = 17600, and 17600 / 32000 = 0.55. From
    // 1000 a page up would reach -600 and stops at 0. C1N1 is 10 to the power (pos - 16000) /
    // 4000, so 16001 gives 1.000575811989. For 15999 the text still rounds to "0.5000", so there
    // the value and the position show the move.
    const row rows[] = {
        {"C1N1 line down at 16000", CMD_C3, IDC_N_656MINC, IDC_WEIGHT_BAR, -1, SB_LINEDOWN, 0, 16001, 1.000575811989,
         "1.0006", 1, 1},
        {"C1N1 page up at 1000 clamps to 0", CMD_C3, IDC_N_656MINL, IDC_WEIGHT_BAR, 1000, SB_PAGEUP, 0, 0, 0.0001,
         "0.0001", 1, 1},
        {"C1N1 bottom", CMD_C3, IDC_N_656MINC, IDC_WEIGHT_BAR, -1, SB_BOTTOM, 0, 32000, 10000.0, "10000.0000", 1, 1},
        {"Cmuc page up at 1000 clamps to 0", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, 1000, SB_PAGEUP, 0, 0, 0.0, "0.0000",
         1, 1},
        {"Cmuc thumb at the bottom", CMD_C3, IDC_N_5MINLC, IDC_WEIGHT_BAR, -1, SB_THUMBTRACK, 32000, 32000, 1.0,
         "1.0000", 1, 1},
        {"Cmuc page down", CMD_C3, IDC_N_LAST, IDC_WEIGHT_BAR, -1, SB_PAGEDOWN, 0, 17600, 0.55, "0.5500", 1, 1},
        {"Cmuc line up", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, -1, SB_LINEUP, 0, 15999, 15999 / 32000.0, "0.5000", 1,
         1},
        {"Cmuc top", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, -1, SB_TOP, 0, 0, 0.0, "0.0000", 1, 1},
        {"Cmuc line up at the top changes nothing", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, 0, SB_LINEUP, 0, 0, 0.0,
         "0.0000", 1, 0},
        {"Cmuc page down at the bottom changes nothing", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, 32000, SB_PAGEDOWN, 0,
         32000, 1.0, "1.0000", 1, 0},
        {"end of scroll is ignored", CMD_C3, IDC_N_6MINLC, IDC_WEIGHT_BAR, -1, SB_ENDSCROLL, 0, 16000, 0.5, "0.5000", 0,
         0},
        {"Cliss page up at 1000 clamps to 0", CMD_C3_SMOOTH, IDC_N_6MINLC, IDC_CLISS_BAR, 1000, SB_PAGEUP, 0, 0, 0.0,
         "0.0000", 1, 1},
        {"Cliss thumb position", CMD_C2_SMOOTH, IDC_N_6MINLC, IDC_CLISS_BAR, -1, SB_THUMBPOSITION, 8000, 8000, 0.25,
         "0.2500", 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        start();
        add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {700, 240}});
        send_command(main, r.mode);
        // Clicked only when the scheme differs: in C2 smoothing even a click on an N-scheme would
        // switch the mode to C3 smoothing, and the row would test the wrong family.
        if (shell().ed.n_radio != r.n_radio) {
            CheckRadioButton(dialog, IDC_N_FIRST, IDC_N_LAST, r.n_radio);
            send_command(dialog, r.n_radio);
        }
        ASSERT_EQ(shell().ed.cont_cmd, r.mode);
        // The start position goes through the same scroll message, so that bar, stored position
        // and weight agree; its computation is dropped by the reset that follows.
        if (r.start_pos >= 0)
            vscroll(r.bar, SB_THUMBPOSITION, WORD(r.start_pos));
        reset_calcs();
        EXPECT_EQ(vscroll(r.bar, r.request, r.thumb), r.result);

        shell_state& sh = shell();
        const editor_state& ed = sh.ed;
        // The weight bar serves two weights, and the scheme in force decides which one it moves.
        // Each has its own stored position, so the check must pick the matching one.
        const bool is_c1n1 = r.bar == IDC_WEIGHT_BAR && (r.n_radio == IDC_N_656MINC || r.n_radio == IDC_N_656MINL);
        const bool is_cliss = r.bar == IDC_CLISS_BAR;
        const int pos = is_cliss ? sh.pos_cliss : is_c1n1 ? sh.pos_c1n1 : sh.pos_cmuc;
        EXPECT_EQ(pos, r.pos_after);
        EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, r.bar), SB_CTL), r.pos_after);
        if (is_cliss) {
            const double cliss = r.mode == CMD_C2_SMOOTH ? ed.cliss_c2 : ed.cliss_c3;
            EXPECT_DOUBLE_EQ(cliss, r.value_after);
            EXPECT_DOUBLE_EQ(ed.settings.cliss, r.value_after);
            // The other family's weight must keep its start-up value.
            EXPECT_DOUBLE_EQ(r.mode == CMD_C2_SMOOTH ? ed.cliss_c3 : ed.cliss_c2, 0.5);
            EXPECT_EQ(dlg_text(IDC_CLISS_VALUE), r.text);
        } else if (is_c1n1) {
            // The tolerance is relative because C1N1 runs from 0.0001 to 10000; a fixed one would
            // be too loose at one end or too strict at the other.
            EXPECT_NEAR(ed.c1n1, r.value_after, 1e-12 * r.value_after);
            EXPECT_DOUBLE_EQ(ed.settings.c1n1, ed.c1n1);
            EXPECT_DOUBLE_EQ(ed.cmuc, 0.5);
            EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), r.text);
        } else {
            EXPECT_DOUBLE_EQ(ed.cmuc, r.value_after);
            EXPECT_DOUBLE_EQ(ed.settings.cmuc, r.value_after);
            EXPECT_DOUBLE_EQ(ed.c1n1, 1.0);
            EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), r.text);
        }
        EXPECT_EQ(calcs(), r.calcs);
    }
}

TEST_F(SchemeDialog, WeightBarIsIgnoredWhileTheSchemeUsesNoWeight)
{
    send_command(main, CMD_C3);
    CheckRadioButton(dialog, IDC_N_FIRST, IDC_N_LAST, IDC_N_FIRST);
    send_command(dialog, IDC_N_FIRST);  // "degré 64..45"
    // The requests below prove something only if the scheme has really hidden the bar.
    ASSERT_FALSE(visible(IDC_WEIGHT_BAR));
    reset_calcs();
    for (WORD request : {SB_LINEDOWN, SB_PAGEUP, SB_THUMBTRACK, SB_BOTTOM}) {
        EXPECT_EQ(vscroll(IDC_WEIGHT_BAR, request, 123), 0) << request;
    }
    // Both weights are checked, in the editor and in the settings, since a request wrongly
    // accepted could land in either.
    EXPECT_EQ(shell().pos_c1n1, 16000);
    EXPECT_EQ(shell().pos_cmuc, 16000);
    EXPECT_DOUBLE_EQ(shell().ed.c1n1, 1.0);
    EXPECT_DOUBLE_EQ(shell().ed.cmuc, 0.5);
    EXPECT_DOUBLE_EQ(shell().ed.settings.c1n1, 1.0);
    EXPECT_DOUBLE_EQ(shell().ed.settings.cmuc, 0.5);
    EXPECT_EQ(calcs(), 0);
    // a scroll message from another window is ignored as well
    EXPECT_EQ(SendMessageA(dialog, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(main)), 0);
    // The message carries the main window's handle where a scroll bar's belongs, so it matches no
    // bar.
    EXPECT_EQ(calcs(), 0);
}

// Each family keeps its own Cliss: the bar and its text follow the family.
TEST_F(SchemeDialog, ClissBelongsToTheFamily)
{
    send_command(main, CMD_C2_SMOOTH);
    vscroll(IDC_CLISS_BAR, SB_THUMBPOSITION, 4000);
    // 4000 / 32000 = 0.125, stored for the C2 family alone.
    EXPECT_DOUBLE_EQ(shell().ed.cliss_c2, 0.125);
    EXPECT_DOUBLE_EQ(shell().ed.cliss_c3, 0.5);

    send_command(main, CMD_C3_SMOOTH);
    EXPECT_EQ(dlg_text(IDC_CLISS_VALUE), "0.5000");
    EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_CLISS_BAR), SB_CTL), 16000);
    EXPECT_DOUBLE_EQ(shell().ed.settings.cliss, 0.5);

    // Going back must reload the stored 0.125 into the settings and move the bar from 16000 to
    // 4000.
    send_command(main, CMD_C2_SMOOTH);
    EXPECT_EQ(dlg_text(IDC_CLISS_VALUE), "0.1250");
    EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_CLISS_BAR), SB_CTL), 4000);
    EXPECT_DOUBLE_EQ(shell().ed.settings.cliss, 0.125);
}

// The weight mappings at their ends and at the start-up values.
TEST(WeightMappings, PositionsAndValues)
{
    // C1N1 has 4000 positions per power of ten, so 0.0001, 1 and 10000 fall on 0, 16000 and 32000.
    EXPECT_EQ(pos_from_c1n1(1.0), 16000);
    EXPECT_EQ(pos_from_c1n1(0.0001), 0);
    EXPECT_EQ(pos_from_c1n1(10000.0), 32000);
    EXPECT_EQ(pos_from_c1n1(1e-9), 0);     // clamped
    EXPECT_EQ(pos_from_c1n1(1e9), 32000);  // clamped
    EXPECT_EQ(pos_from_c1n1(0.0), 0);      // log of zero clamps too
    EXPECT_DOUBLE_EQ(c1n1_from_pos(16000), 1.0);
    EXPECT_DOUBLE_EQ(c1n1_from_pos(0), 0.0001);
    EXPECT_EQ(pos_from_unit(0.5), 16000);
    // 32000 / 64000 is exactly 0.5, which rounds up to 1; cutting off the fraction would give 0.
    EXPECT_EQ(pos_from_unit(1.0 / 64000.0), 1);  // rounds to nearest
    EXPECT_EQ(pos_from_unit(-0.2), 0);
    EXPECT_EQ(pos_from_unit(1.5), 32000);
    EXPECT_DOUBLE_EQ(unit_from_pos(8000), 0.25);
    EXPECT_EQ(format_weight(1.0), "1.0000");
    EXPECT_EQ(format_weight(c1n1_from_pos(32000)), "10000.0000");
}

// The labels of the scheme radio buttons, by control id: the id gives the
// option, so a label on the wrong id chooses another scheme.
TEST_F(SchemeDialog, RadioLabelsById)
{
    const std::pair<int, const char*> labels[] = {
        {1000, "Cf. N-segm."},    {1001, "degré 5-6"},          {1002, "degré 6-5"},        {1003, "Cf. N-segm."},
        {1004, "degré 5-4-6"},    {1005, "degré 5-5-5"},        {1006, "degré 6-4-5"},      {1007, "degré 64..45"},
        {1008, "degré 54..46"},   {1009, "degré 6 minC"},       {1010, "degré 5 minC"},     {1011, "degré 65..6 minC"},
        {1012, "degré 6 min L"},  {1013, "degré 5 minL"},       {1014, "degré 65..6 minL"}, {1015, "degré 6 minL-C"},
        {1016, "degré 5 minL-C"}, {1017, "degré 65..6 minL-C"}, {IDC_CLISS_LABEL, "Cliss"},
    };
    for (auto [id, text] : labels)
        EXPECT_EQ(dlg_text(id), text) << id;
}

// A weight or a mode whose recomputation is refused: error sound, and the
// state, the bar, its value text, the check marks and the caption as before.
// Four points some 1e-5 apart, one radius about half a pixel: under
// "C2 lissante" a smoothing weight of 1 gives a singular band.
TEST_F(SchemeDialog, RefusedChangesPutTheControlsBack)
{
    int refused = 0;
    // Whether the weight is refused depends on the radius, so several are tried and the refusals
    // counted.
    for (const double r : {0.42, 0.45, 0.49}) {
        SCOPED_TRACE(r);
        start();
        editor_state& ed = shell().ed;
        // The points go straight into the editor, because their tiny distances could not be given
        // as whole mouse pixels.
        for (const auto& [x, y] : {std::pair{588.0, 344.0},
                                   {588.00001294553556, 344.00000095468852},
                                   {588.00000020212133, 343.99999848411869},
                                   {588.00001094408901, 343.99999119656417}})
            ASSERT_EQ(add_tail(ed, x, y), EDIT_OK);
        send_command(main, CMD_C2_SMOOTH);
        ed.traj->head->next->next->prec = r;
        // The radius was written directly into the point, so the trajectory is computed again; it
        // must succeed, to give a valid state to return to.
        ASSERT_EQ(recalc_traj(ed), EDIT_OK);
        editor_snapshot before;
        take_snapshot(ed, before);
        const std::size_t sounds_before = sounds();
        const int pos = shell().pos_cliss;
        const std::string text = dlg_text(IDC_CLISS_VALUE);
        vscroll(IDC_CLISS_BAR, SB_BOTTOM);
        // No new error sound means the weight was accepted. It must then be stored, and this
        // radius has no refusal to check.
        if (sounds() == sounds_before) {
            EXPECT_EQ(ed.cliss_c2, 1.0);
            continue;
        }
        ++refused;
        editor_snapshot after;
        take_snapshot(ed, after);
        EXPECT_TRUE(same_snapshot(before, after));
        // The bar's position is kept in the shell, outside the editor state that the snapshot is
        // taken from, so it needs its own check.
        EXPECT_EQ(shell().pos_cliss, pos);
        EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_CLISS_BAR), SB_CTL), pos);
        EXPECT_EQ(dlg_text(IDC_CLISS_VALUE), text);

        // The same weight loaded by the menu's "C2 lissante" from "Continuité C2".
        send_command(main, CMD_C2);
        ASSERT_EQ(ed.cont_cmd, CMD_C2);
        // Set directly, without computing, so that the weight first takes effect when the menu
        // command loads it. The snapshot comes afterwards and must include this 1.0, or the
        // comparison below would fail.
        ed.cliss_c2 = 1.0;
        take_snapshot(ed, before);
        send_command(main, CMD_C2_SMOOTH);
        // One sound from the scroll bar and one from the menu command; the return to C2 between
        // them makes none.
        EXPECT_EQ(sounds(), sounds_before + 2);
        take_snapshot(ed, after);
        EXPECT_TRUE(same_snapshot(before, after));
        EXPECT_TRUE(menu_checked(CMD_C2));
        EXPECT_FALSE(menu_checked(CMD_C2_SMOOTH));
        char caption[100] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Fenêtre inopérante en continuité C2");
        EXPECT_FALSE(visible(IDC_CLISS_BAR));
    }
    // Without this the test would pass even if no radius led to a refusal and the checks above
    // never ran.
    EXPECT_GT(refused, 0);
}
