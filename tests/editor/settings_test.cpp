/*
 * Drives the editor's state through its setters and menu commands and checks what ends up in the
 * settings, the pending command and the trajectory. Two sets of values are kept apart throughout:
 * those the state remembers (weights, one Cliss per continuity family, the scheme's radio id) and
 * the copies in settings, which setters write directly and continuity commands load from the
 * state. The later tests append points and check when a recomputation happens and what it writes
 * into the end nodes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compute/compute.h"
#include "editor/editor.h"
#include "eval/eval.h"

namespace {

// SetUp opens the editor before each test, so a body starts from the defaults. Loops whose cases
// need a clean state call open_editor again, because codes, weights and points persist between
// commands.
struct Editor : ::testing::Test {
    editor_state ed;
    void SetUp() override { open_editor(ed); }
};

TEST_F(Editor, DefaultsOfStateAndSettings)
{
    // Fatal on failure, because the next lines dereference traj.
    ASSERT_NE(ed.traj, nullptr);
    EXPECT_EQ(ed.traj->count, 0);
    EXPECT_EQ(ed.traj->dim, 2);
    EXPECT_EQ(ed.cur, nullptr);
    EXPECT_EQ(ed.pending, PEND_IDLE);
    EXPECT_EQ(ed.cont_cmd, CMD_C2);
    EXPECT_EQ(ed.n_radio, N_RADIO_6MINLC);
    EXPECT_EQ(ed.c1n1, 1.0);
    EXPECT_EQ(ed.cmuc, 0.5);
    EXPECT_EQ(ed.cliss_c2, 0.5);
    EXPECT_EQ(ed.cliss_c3, 0.5);
    const calc_settings& s = ed.settings;
    EXPECT_EQ(s.start_code, 0);
    EXPECT_EQ(s.end_code, 0);
    EXPECT_EQ(s.cont_type, 0);
    EXPECT_EQ(s.bi_option, 1);
    EXPECT_EQ(s.tri_option, 2);
    EXPECT_EQ(s.n_option, 8);
    EXPECT_EQ(s.c1n1, 1.0);
    EXPECT_EQ(s.cmuc, 0.5);
    EXPECT_EQ(s.cliss, 0.5);
}

TEST_F(Editor, OpenAgainResetsEverything)
{
    add_tail(ed, 10, 10);
    ed.cont_cmd = 16;
    ed.settings.n_option = 3;
    // A second open has to discard the point, the command and the option changed above.
    open_editor(ed);
    EXPECT_EQ(ed.traj->count, 0);
    EXPECT_EQ(ed.cur, nullptr);
    EXPECT_EQ(ed.cont_cmd, 13);
    EXPECT_EQ(ed.settings.n_option, 8);
    // cur points at a node of the trajectory, so closing has to clear both pointers together.
    close_editor(ed);
    EXPECT_EQ(ed.traj, nullptr);
    EXPECT_EQ(ed.cur, nullptr);
}

TEST_F(Editor, ValueSettersStoreTheirArgumentOnly)
{
    // Each argument differs from its default, so a setter that did nothing would fail below.
    set_cliss(ed, 0.25);
    set_c1n1(ed, 7.5);
    set_cmuc(ed, 0.125);
    set_bi_option(ed, 2);
    set_tri_option(ed, 3);
    set_n_option(ed, 10);
    set_cont_type(ed, 3);
    const calc_settings& s = ed.settings;
    EXPECT_EQ(s.cliss, 0.25);
    EXPECT_EQ(s.c1n1, 7.5);
    EXPECT_EQ(s.cmuc, 0.125);
    EXPECT_EQ(s.bi_option, 2);
    EXPECT_EQ(s.tri_option, 3);
    EXPECT_EQ(s.n_option, 10);
    EXPECT_EQ(s.cont_type, 3);
    // The edited weights of the state are separate from the settings.
    EXPECT_EQ(ed.c1n1, 1.0);
    EXPECT_EQ(ed.cmuc, 0.5);
    // Continuity type 3 belongs to command 16, yet the setter does not map it back: cont_cmd keeps
    // its default.
    EXPECT_EQ(ed.cont_cmd, 13);
}

TEST_F(Editor, ConstraintSettersMapCommandIds)
{
    struct Case {
        int cmd;
        int start_after;  // from a start code of 5 (a marker no command gives)
        int end_after;
    };
    // Odd ids 7, 9, 11 set the start code and even ids 8, 10, 12 the end code. Both setters
    // receive each id, so each must ignore the other's: 9 turns the start code into -1 and leaves
    // the end code at 5.
    const Case cases[] = {
        {7, 1, 5},  {9, -1, 5}, {11, 0, 5}, {8, 5, 1}, {10, 5, -1},
        {12, 5, 0}, {13, 5, 5}, {0, 5, 5},  {6, 5, 5}, {100, 5, 5},
    };
    for (const Case& c : cases) {
        // Zero could not serve as the marker, since commands 11 and 12 store 0.
        ed.settings.start_code = 5;
        ed.settings.end_code = 5;
        set_start_code(ed, c.cmd);
        set_end_code(ed, c.cmd);
        EXPECT_EQ(ed.settings.start_code, c.start_after) << "command " << c.cmd;
        EXPECT_EQ(ed.settings.end_code, c.end_after) << "command " << c.cmd;
    }
}

TEST_F(Editor, CommandTable)
{
    struct Case {
        int id;
        bool redraw;
        int start_code;
        int end_code;
        int cont_cmd;
    };
    // Ids 7 to 16 ask for a redraw; the others change no setting. Rows 11 and 12 store the 0 that
    // is already there, so here only the redraw result tells them from an ignored id.
    const Case cases[] = {
        {1, false, 0, 0, 13},  {3, false, 0, 0, 13},  {4, false, 0, 0, 13},    {19, false, 0, 0, 13},
        {7, true, 1, 0, 13},   {9, true, -1, 0, 13},  {11, true, 0, 0, 13},    {8, true, 0, 1, 13},
        {10, true, 0, -1, 13}, {12, true, 0, 0, 13},  {13, true, 0, 0, 13},    {14, true, 0, 0, 14},
        {15, true, 0, 0, 15},  {16, true, 0, 0, 16},  {100, false, 0, 0, 13},  {40001, false, 0, 0, 13},
        {2, false, 0, 0, 13},  {18, false, 0, 0, 13}, {1015, false, 0, 0, 13},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        add_tail(ed, 10, 10);
        add_tail(ed, 50, 20);
        ed.settings.end_code = 0;
        EXPECT_EQ(apply_command(ed, c.id), c.redraw) << "command " << c.id;
        // The id is recorded as pending even when no setting reacts to it, as with 100 or 40001.
        EXPECT_EQ(ed.pending, c.id) << "command " << c.id;
        EXPECT_EQ(ed.settings.start_code, c.start_code) << "command " << c.id;
        EXPECT_EQ(ed.settings.end_code, c.end_code) << "command " << c.id;
        EXPECT_EQ(ed.cont_cmd, c.cont_cmd) << "command " << c.id;
        // The type is the command's offset from 13: command 16 gives 3.
        EXPECT_EQ(ed.settings.cont_type, c.cont_cmd - 13) << "command " << c.id;
        EXPECT_EQ(ed.traj->count, 2);
    }
}

TEST_F(Editor, ConstraintCommandOnEmptyOrSinglePointOnlyStoresTheCode)
{
    // With no points there is nothing to compute, but the command still stores its code and asks
    // for a redraw.
    EXPECT_TRUE(apply_command(ed, 9));
    EXPECT_EQ(ed.settings.start_code, -1);
    EXPECT_EQ(ed.traj->count, 0);
    add_tail(ed, 40, 40);
    EXPECT_TRUE(apply_command(ed, 8));
    EXPECT_EQ(ed.settings.end_code, 1);
    EXPECT_EQ(ed.traj->count, 1);
    EXPECT_EQ(ed.traj->head->pt[0], 40.0);
}

TEST_F(Editor, ContinuitySelectionLoadsWeightsAndScheme)
{
    struct Case {
        int before_radio;
        int id;
        int radio_after;
        int n_option_after;  // from a previous n_option of 4
    };
    // Where the N option follows the radio id, it is that id less 1007: 1009 gives 2 and 1016
    // gives 9. Command 16 moves ids below 1015 up to 1015, hence 8.
    const Case cases[] = {
        {1009, 16, 1015, 8},  // only the mixed schemes work in C3 smoothing
        {1007, 16, 1015, 8}, {1014, 16, 1015, 8}, {1016, 16, 1016, 9}, {1017, 16, 1017, 10}, {1015, 16, 1015, 8},
        {1009, 15, 1009, 2}, {1007, 15, 1007, 0}, {1009, 13, 1009, 4},  // the C2 family leaves the N option alone
        {1016, 14, 1016, 4},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        ed.n_radio = c.before_radio;
        ed.settings.n_option = 4;
        // Values unlike the defaults and unlike each other show which field each setting was
        // loaded from.
        ed.c1n1 = 3.0;
        ed.cmuc = 0.75;
        ed.cliss_c2 = 0.2;
        ed.cliss_c3 = 0.9;
        EXPECT_TRUE(apply_command(ed, c.id));
        EXPECT_EQ(ed.pending, c.id);
        EXPECT_EQ(ed.cont_cmd, c.id);
        EXPECT_EQ(ed.settings.cont_type, c.id - 13);
        EXPECT_EQ(ed.n_radio, c.radio_after) << c.before_radio << " then " << c.id;
        EXPECT_EQ(ed.settings.n_option, c.n_option_after) << c.before_radio << " then " << c.id;
        EXPECT_EQ(ed.settings.c1n1, 3.0);
        EXPECT_EQ(ed.settings.cmuc, 0.75);
        // Commands 13 and 14 load the C2 Cliss, 15 and 16 the C3 one.
        EXPECT_EQ(ed.settings.cliss, c.id < 15 ? 0.2 : 0.9);
    }
}

TEST_F(Editor, EachFamilyKeepsItsOwnCliss)
{
    apply_command(ed, 14);
    // family_cliss refers to the field of the current command's family. Writing it leaves settings
    // alone, so set_cliss has to follow.
    family_cliss(ed) = 0.1;  // the dialog's Cliss bar in "C2 lissante"
    set_cliss(ed, family_cliss(ed));
    apply_command(ed, 16);
    EXPECT_EQ(ed.settings.cliss, 0.5);
    // Not passed to set_cliss: the 0.8 stays in the state until command 15 loads it.
    family_cliss(ed) = 0.8;
    apply_command(ed, 14);
    EXPECT_EQ(ed.settings.cliss, 0.1);
    EXPECT_EQ(ed.cliss_c2, 0.1);
    EXPECT_EQ(ed.cliss_c3, 0.8);
    apply_command(ed, 15);
    EXPECT_EQ(ed.settings.cliss, 0.8);
    const editor_state& ced = ed;
    EXPECT_EQ(family_cliss(ced), 0.8);
    apply_command(ed, 13);
    EXPECT_EQ(family_cliss(ced), 0.1);
}

TEST_F(Editor, PrepareContinuityLeavesSchemeAndComputationToTheCaller)
{
    add_tail(ed, 10, 10);
    add_tail(ed, 60, 30);
    add_tail(ed, 90, 80);
    add_tail(ed, 150, 60);
    const int degree_before = ed.traj->head->type;
    EXPECT_EQ(degree_before, 3);  // C2 cubic
    // A scheme that C3 smoothing does not keep, with its matching option 3, so the radio must move
    // while the option stays behind.
    ed.n_radio = 1010;
    ed.settings.n_option = 3;
    prepare_continuity(ed, CMD_C3_SMOOTH);
    EXPECT_EQ(ed.pending, CMD_C3_SMOOTH);
    EXPECT_EQ(ed.cont_cmd, CMD_C3_SMOOTH);
    EXPECT_EQ(ed.settings.cont_type, CONT_C3_SMOOTH);
    EXPECT_EQ(ed.n_radio, N_RADIO_6MINLC);
    EXPECT_EQ(ed.settings.n_option, 3);
    EXPECT_EQ(ed.settings.cliss, 0.5);
    EXPECT_EQ(ed.traj->head->type, degree_before);  // not recomputed yet
    // The caller's half, in this order: the option must be stored before recalc_traj, or the old
    // scheme 3 would be computed.
    set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
    recalc_traj(ed);
    EXPECT_EQ(ed.traj->head->type, 5);  // three segments: "degré 5-5-5"
}

TEST_F(Editor, RecalcWritesTheEndTangentIntoTheTail)
{
    const double pts[][2] = {{10, 10}, {60, 30}, {90, 80}, {150, 60}, {200, 120}};
    for (int cmd : {13, 14, 15, 16}) {
        open_editor(ed);
        apply_command(ed, cmd);
        for (const auto& p : pts) {
            add_tail(ed, p[0], p[1]);
            // A single point has no segment, and its tail has no previous node.
            if (ed.traj->count < 2)
                continue;
            // A segment is held by its first node, so the last one belongs to the node before the
            // tail.
            const segtraj* last = ed.traj->tail->prev;
            double d[2];
            d1Mdu_segtraj(d, last->len, last);
            // Compared exactly: the tail must hold the very derivative the last segment has at its
            // end, parameter len. No recalc_traj is called here, so add_tail has to keep it
            // current.
            EXPECT_EQ(ed.traj->tail->row(1)[0], d[0]) << "command " << cmd;
            EXPECT_EQ(ed.traj->tail->row(1)[1], d[1]) << "command " << cmd;
            EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]));
        }
    }
}

TEST_F(Editor, StartTangentIsKeptWhenTangentConstraintIsChosen)
{
    add_tail(ed, 10, 10);
    add_tail(ed, 60, 30);
    add_tail(ed, 90, 80);
    add_tail(ed, 150, 60);
    const double tx = ed.traj->head->row(1)[0];
    const double ty = ed.traj->head->row(1)[1];
    // Choosing the tangent constraint takes over the tangent already computed for the head, so the
    // recomputation must return it unchanged to the last bit.
    apply_command(ed, 7);
    EXPECT_EQ(ed.settings.start_code, 1);
    EXPECT_EQ(ed.traj->head->row(1)[0], tx);
    EXPECT_EQ(ed.traj->head->row(1)[1], ty);
}

}  // namespace
