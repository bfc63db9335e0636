// Undo and redo through the windows' messages: every kind of change is one
// step, undo gives back the state before it to the last bit and redo the
// state after, a refused edit or a selection adds none, and the menu greys
// what cannot be done.
#include "shell_fixture.h"

#include <functional>

#include "support/editor_compare.h"
#include "support/random_edits.h"
#include "work/work_document.h"

using Undo = shell_fixture;

namespace {

constexpr WPARAM CTRL = MK_CONTROL;
constexpr WPARAM SHIFT = MK_SHIFT;

// Sends the button up with no key bits and leaves the keyboard state as the last press set it; the
// next press sets it anew.
void release(UINT msg, int x, int y)
{
    SendMessageA(shell().main, msg, 0, MAKELPARAM(WORD(x), WORD(y)));
}

// Plays a whole left drag: press with the given keys, one move message per entry, release at the
// last position. The moves carry MK_LBUTTON alone, so Ctrl and Shift reach them only through the
// keyboard state that press set.
void drag(WPARAM keys, int x, int y, const std::vector<std::pair<int, int>>& moves)
{
    press(WM_LBUTTONDOWN, x, y, keys);
    for (auto [mx, my] : moves)
        SendMessageA(shell().main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(mx), WORD(my)));
    // With no moves the release falls on the press point, which makes the drag a plain click;
    // back() must not be called on an empty list.
    const auto [ex, ey] = moves.empty() ? std::pair<int, int>{x, y} : moves.back();
    release(WM_LBUTTONUP, ex, ey);
}

void click(UINT down, UINT up, int x, int y, WPARAM keys = 0)
{
    press(down, x, y, keys);
    release(up, x, y);
}

// One movement of a scroll bar of the dialog through several positions.
void scroll_drag(int bar, const std::vector<WORD>& positions)
{
    for (WORD p : positions)
        vscroll(bar, SB_THUMBTRACK, p);
    // Ends the movement where the last track message left it, so positions must hold at least one
    // entry.
    vscroll(bar, SB_THUMBPOSITION, positions.back());
    vscroll(bar, SB_ENDSCROLL);
}

bool greyed(int id)
{
    return (GetMenuState(GetMenu(shell().main), UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The menu and the dialog show the editor's settings.
void expect_controls_follow(const std::string& where)
{
    const shell_state& sh = shell();
    const editor_state& ed = sh.ed;
    for (int id : CONTINUITY_COMMANDS)
        EXPECT_EQ(menu_checked(id), id == ed.cont_cmd) << where;
    // checked_radios returns each checked id of the range, so comparing with a one-element list
    // demands that exactly this radio is checked and no second one was left on.
    EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{ed.n_radio}) << where;
    // The radio ids follow the option values: option 0 is IDC_BI_N itself, option 2 is IDC_BI_N +
    // 2.
    EXPECT_EQ(checked_radios(IDC_BI_N, IDC_BI_65), std::vector<int>{IDC_BI_N + ed.settings.bi_option}) << where;
    EXPECT_EQ(checked_radios(IDC_TRI_N, IDC_TRI_645), std::vector<int>{IDC_TRI_N + ed.settings.tri_option}) << where;
    EXPECT_EQ(sh.pos_c1n1, pos_from_c1n1(ed.c1n1)) << where;
    EXPECT_EQ(sh.pos_cmuc, pos_from_unit(ed.cmuc)) << where;
    EXPECT_EQ(sh.pos_cliss, pos_from_unit(family_cliss(ed))) << where;
}

}  // namespace

TEST_F(Undo, EveryKindOfChangeIsOneStepUndoneAndRedoneExactly)
{
    // The actions below rely on these coordinates: 250,120 is the second point, 400,320 the third,
    // and the insertion at 330,230 lies near the middle of the two (325,220).
    const std::vector<std::pair<int, int>> pts = {{100, 300}, {250, 120}, {400, 320}, {560, 150}, {650, 300}};
    struct kind {
        const char* name;
        std::function<void()> act;
    };
    // Each action runs only when the loop calls it, so the tangent drags look up their handle in
    // the trajectory built for that round. A failed ASSERT inside an action leaves only the
    // action; the check that the work changed then stops the test.
    const kind kinds[] = {
        {"append", [] { click(WM_RBUTTONDOWN, WM_RBUTTONUP, 700, 200, CTRL); }},
        {"add at the head", [] { click(WM_RBUTTONDOWN, WM_RBUTTONUP, 60, 200, CTRL | SHIFT); }},
        {"insert", [] { click(WM_RBUTTONDOWN, WM_RBUTTONUP, 330, 230, SHIFT); }},
        {"delete", [] { click(WM_LBUTTONDOWN, WM_LBUTTONUP, 400, 320, CTRL | SHIFT); }},
        {"move drag",
         [] {
             drag(0, 250, 120, {{260, 130}, {280, 160}, {300, 200}});
         }},
        {"start tangent drag",
         [] {
             int hx = 0, hy = 0;
             ASSERT_TRUE(handle_pos(shell().ed.traj->head, hx, hy));
             drag(0, hx, hy, {{hx + 5, hy - 20}, {hx + 10, hy - 40}});
         }},
        {"end tangent drag",
         [] {
             int hx = 0, hy = 0;
             ASSERT_TRUE(handle_pos(shell().ed.traj->tail, hx, hy));
             drag(0, hx, hy, {{hx - 5, hy - 20}, {hx - 30, hy + 10}});
         }},
        {"radius drag",
         [] {
             send_command(shell().main, CMD_C2_SMOOTH);
             drag(SHIFT, 250, 120, {{255, 125}, {262, 131}, {270, 140}});
         }},
        {"line", [] { send_command(shell().main, CMD_LINE), click(WM_LBUTTONDOWN, WM_LBUTTONUP, 330, 220); }},
        {"arc", [] { send_command(shell().main, CMD_CIRCLE), click(WM_LBUTTONDOWN, WM_LBUTTONUP, 400, 320); }},
        {"start constraint", [] { send_command(shell().main, CMD_START_ZEROCURV); }},
        {"end constraint", [] { send_command(shell().main, CMD_END_TANGENT); }},
        {"continuity", [] { send_command(shell().main, CMD_C3); }},
        {"scheme radio", [] { SendMessageA(shell().dialog, WM_COMMAND, IDC_N_656MINL, 0); }},
        {"two-segment scheme", [] { SendMessageA(shell().dialog, WM_COMMAND, IDC_BI_65, 0); }},
        {"weight drag",
         [] {
             scroll_drag(IDC_WEIGHT_BAR, {17000, 21000, 26000});
         }},
        {"smoothing drag",
         [] {
             send_command(shell().main, CMD_C3_SMOOTH);
             scroll_drag(IDC_CLISS_BAR, {2000, 9000, 4000});
         }},
    };
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.name);
        start();
        add_points(pts);
        // a setting change before the step makes its own step
        if (std::string(k.name) == "radius drag" || std::string(k.name) == "smoothing drag") {
            // This action makes two steps, the continuity command and the drag, hence two undos.
            k.act();
            send_command(main, CMD_UNDO);
            send_command(main, CMD_UNDO);
            // the setting step stays, undone too; start over from the points
            start();
            add_points(pts);
            // Sent before the step count and the copy are taken, so that only the drag is
            // measured; the branches further down repeat the drag without the command for the same
            // reason.
            send_command(main, std::string(k.name) == "radius drag" ? CMD_C2_SMOOTH : CMD_C3_SMOOTH);
        }
        const std::size_t steps = shell().history.undo_steps.size();
        // The copy is made field by field and not through the program's documents, so a value that
        // a document failed to carry would show up as a difference.
        const editor_copy before = copy_editor(shell().ed);
        if (std::string(k.name) == "radius drag")
            drag(SHIFT, 250, 120, {{255, 125}, {262, 131}, {270, 140}});
        else if (std::string(k.name) == "smoothing drag")
            scroll_drag(IDC_CLISS_BAR, {2000, 9000, 4000});
        else
            k.act();
        const editor_copy after = copy_editor(shell().ed);
        // Without a real change the undo and redo comparisons below would hold even if both
        // commands did nothing.
        ASSERT_NE(editor_difference(before, after), "") << "the action changes the work";
        EXPECT_EQ(shell().history.undo_steps.size(), steps + 1) << "one step";
        EXPECT_FALSE(greyed(CMD_UNDO));
        EXPECT_TRUE(greyed(CMD_REDO));
        // Clears the count of the action's own computations, so that the check after undo sees
        // those of the undo alone.
        reset_calcs();
        send_command(main, CMD_UNDO);
        EXPECT_EQ(editor_difference(before, copy_editor(shell().ed)), "");
        EXPECT_EQ(calcs(), 1) << "one recomputation";
        expect_controls_follow("after undo");
        EXPECT_FALSE(greyed(CMD_REDO));
        send_command(main, CMD_REDO);
        EXPECT_EQ(editor_difference(after, copy_editor(shell().ed)), "");
        expect_controls_follow("after redo");
        EXPECT_TRUE(greyed(CMD_REDO));
    }
}

// A drag under a tolerance type solves warm while it lasts; its step holds
// the cold result of the release: the one a document of the work computes,
// given back exactly by undo and redo.
TEST_F(Undo, AToleranceDragIsOneStepOfTheColdResult)
{
    for (const int cont : {CMD_C2_TOL, CMD_C3_TOL}) {
        SCOPED_TRACE(cont);
        start();
        add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {700, 240}});
        send_command(main, cont);
        // The Shift drags set the radii first. This one ends about 28 pixels from its point (20
        // across, 20 down), and the check below wants more than 20 at that second point.
        drag(SHIFT, 250, 120, {{262, 131}, {270, 140}});
        drag(SHIFT, 400, 260, {{405, 266}, {410, 270}});
        drag(SHIFT, 550, 150, {{560, 160}});
        ASSERT_GT(shell().ed.traj->head->next->prec, 20.0);
        // Counted after the continuity command and the three radius drags, so the four moves of
        // the next drag must add exactly one step.
        const std::size_t steps = shell().history.undo_steps.size();
        drag(0, 400, 260, {{402, 250}, {405, 240}, {409, 228}, {414, 215}});
        EXPECT_FALSE(shell().ed.warm_drag);
        EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
        const editor_copy after = copy_editor(shell().ed);
        // A new editor state gets the work from its document alone, with no earlier positions of
        // the drag behind it, and must still match the released state to the last bit.
        editor_state cold;
        load_document(cold, document_of(shell().ed));
        EXPECT_EQ(editor_difference(after, copy_editor(cold)), "");
        send_command(main, CMD_UNDO);
        // Makes sure undo really left the released state; otherwise the match after redo would
        // prove nothing.
        ASSERT_NE(editor_difference(after, copy_editor(shell().ed)), "");
        send_command(main, CMD_REDO);
        EXPECT_EQ(editor_difference(after, copy_editor(shell().ed)), "");
    }
}

TEST_F(Undo, RefusedEditsAndSelectionsAddNoStep)
{
    EXPECT_TRUE(greyed(CMD_UNDO));
    EXPECT_TRUE(greyed(CMD_REDO));
    add_points({{100, 300}, {250, 120}, {400, 320}});
    const std::size_t steps = shell().history.undo_steps.size();
    EXPECT_EQ(steps, 3u);
    click(WM_RBUTTONDOWN, WM_RBUTTONUP, 300, 300);        // a right press alone is refused
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, 300, 300, CTRL);  // so is Ctrl + left
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, 250, 120);        // picks a point, moves nothing
    drag(0, 400, 320, {{400, 320}});                      // a drag back onto itself
    send_command(main, CMD_CIRCLE);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, 100, 300);  // no arc around the first point: refused
    send_command(main, CMD_START_NONE);             // already in force
    send_command(main, CMD_COPY);
    scroll_drag(IDC_WEIGHT_BAR, {16000});  // the same position
    // One sound for each refusal: the right press alone, Ctrl + left, and the arc at the first
    // point. The selection, the drag onto itself and the repeated settings stay silent.
    EXPECT_EQ(sounds(), 3u);
    EXPECT_EQ(shell().history.undo_steps.size(), steps);

    // a new change after undo drops what could be redone
    send_command(main, CMD_UNDO);
    // Of the three steps one is left to undo and two can be redone; the append that follows drops
    // those two, leaving the first point and the new one.
    send_command(main, CMD_UNDO);
    EXPECT_EQ(shell().history.redo_steps.size(), 2u);
    click(WM_RBUTTONDOWN, WM_RBUTTONUP, 500, 200, CTRL);
    EXPECT_TRUE(shell().history.redo_steps.empty());
    EXPECT_TRUE(greyed(CMD_REDO));
    EXPECT_EQ(points(), (std::vector<point>{{100, 300}, {500, 200}}));
}

TEST_F(Undo, ARandomSessionIsUndoneAndRedoneStepByStep)
{
    // The fixed seed repeats the same session, so the action number in a failure message can be
    // followed up.
    edit_rng rng{42};
    auto pos = [&](int& x, int& y) {
        // Gives x from 40 to 639 and y from 40 to 439.
        x = 40 + rng.below(600);
        y = 40 + rng.below(400);
    };
    std::vector<editor_copy> before;  // the state before each step
    for (int a = 0; a < 400; ++a) {
        int x = 0, y = 0;
        pos(x, y);
        // The work's text decides whether an action changed anything; the history must agree, with
        // one more step if the text differs and none if it does not.
        const std::string text = work_text(shell().ed);
        const editor_copy was = copy_editor(shell().ed);
        const std::size_t steps = shell().history.undo_steps.size();
        switch (rng.below(11)) {
        case 0:
        // Below ten points the press appends at the end; from ten on it adds at the head.
        case 1: click(WM_RBUTTONDOWN, WM_RBUTTONUP, x, y, shell().ed.traj->count < 10 ? CTRL : CTRL | SHIFT); break;
        case 2: click(WM_RBUTTONDOWN, WM_RBUTTONUP, x, y, SHIFT); break;
        case 3: click(WM_LBUTTONDOWN, WM_LBUTTONUP, x, y, CTRL | SHIFT); break;
        case 4:
        case 5: {
            std::vector<std::pair<int, int>> moves;
            // Draws zero to three moves; with zero the drag is a click.
            for (int m = rng.below(4); m > 0; --m) {
                int mx = 0, my = 0;
                pos(mx, my);
                moves.emplace_back(mx, my);
            }
            // One drag in three is a radius drag.
            drag(rng.below(3) == 0 ? SHIFT : 0, x, y, moves);
            break;
        }
        case 6:
            send_command(main, rng.below(2) == 0 ? CMD_LINE : CMD_CIRCLE);
            click(WM_LBUTTONDOWN, WM_LBUTTONUP, x, y);
            break;
        case 7: send_command(main, CMD_START_TANGENT + rng.below(10)); break;  // 7..16
        case 8: SendMessageA(dialog, WM_COMMAND, WPARAM(IDC_BI_N + rng.below(18)), 0); break;
        case 9:
            scroll_drag(rng.below(2) == 0 ? IDC_WEIGHT_BAR : IDC_CLISS_BAR,
                        {WORD(rng.below(32001)), WORD(rng.below(32001))});
            break;
        default: click(WM_LBUTTONDOWN, WM_LBUTTONUP, x, y); break;  // a selection
        }
        const bool changed = work_text(shell().ed) != text;
        ASSERT_EQ(shell().history.undo_steps.size(), steps + (changed ? 1 : 0)) << "action " << a;
        if (changed)
            before.push_back(was);
    }
    // Guards against a session made mostly of refused edits, which would leave little to undo.
    ASSERT_GT(before.size(), 150u);
    // all the way back, then all the way forward
    std::vector<editor_copy> undone;
    // Counts down without letting the unsigned index pass below zero: for three steps k is 2, 1,
    // 0. Each round first keeps the state it is about to leave, so undone runs from the newest
    // state to the oldest.
    for (std::size_t k = before.size(); k-- > 0;) {
        undone.push_back(copy_editor(shell().ed));
        send_command(main, CMD_UNDO);
        ASSERT_EQ(editor_difference(before[k], copy_editor(shell().ed)), "") << "undo of step " << k;
    }
    expect_controls_follow("at the start");
    EXPECT_EQ(shell().ed.traj->count, 0);
    // An empty history here also shows that it kept every step of the session and added none for
    // the undos.
    EXPECT_TRUE(greyed(CMD_UNDO));
    send_command(main, CMD_UNDO);  // nothing left: no change
    EXPECT_EQ(shell().ed.traj->count, 0);
    for (std::size_t k = 0; k < before.size(); ++k) {
        send_command(main, CMD_REDO);
        // undone is in reverse order: with three steps, redo 0 must give undone[2], the state kept
        // just before step 0 was undone, and redo 2 gives undone[0], the end of the session.
        ASSERT_EQ(editor_difference(undone[before.size() - 1 - k], copy_editor(shell().ed)), "")
            << "redo of step " << k;
    }
    expect_controls_follow("at the end");
    EXPECT_TRUE(greyed(CMD_REDO));
}
