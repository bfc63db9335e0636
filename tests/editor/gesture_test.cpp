/*
 * Drives an editor's pointer interface and checks how presses, moves and releases change a list of
 * curve points. Presses are written as tables over the modifier flags, the pending state and the
 * pointer position, and what is compared is the returned outcome, the pending state, the points
 * and the two end codes. A left press may leave a drag pending, pointer moves then act on the
 * point or handle it concerns, and the release returns the editor to idle. The last test follows
 * whole drags and compares the released curve with a fresh computation. The fixture's editor is
 * reopened for each table row, so no row depends on the one before.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "editor_fixture.h"
#include "schemes/band_system.h"

namespace {

using Gestures = EditorFixture;
using P = std::vector<std::pair<double, double>>;

// The flags are independent inputs, so ctrl_shift may be set while ctrl and shift are clear. The
// tables include such mixtures to pin down which flag wins.
struct Mods {
    bool ctrl_shift, ctrl, shift;
};

// Every combination of the three modifier facts, and the row of the press
// tables each one selects (they are tested in this order).
enum Row { ROW_CTRL_SHIFT, ROW_CTRL, ROW_SHIFT, ROW_NONE };
// The first true flag decides and the later ones are ignored. With ctrl_shift and shift both set
// the row is ROW_CTRL_SHIFT, and with ctrl and shift it is ROW_CTRL. Of the eight combinations
// four fall in ROW_CTRL_SHIFT, two in ROW_CTRL and one in each of the other rows.
Row row_of(Mods m)
{
    return m.ctrl_shift ? ROW_CTRL_SHIFT : m.ctrl ? ROW_CTRL : m.shift ? ROW_SHIFT : ROW_NONE;
}
// Counts from 0 to 7 and reads the bits as flags: 4 is ctrl_shift, 2 is ctrl, 1 is shift. For
// example k = 5 gives ctrl_shift and shift without ctrl.
std::vector<Mods> all_mods()
{
    std::vector<Mods> v;
    for (int k = 0; k < 8; ++k)
        v.push_back({(k & 4) != 0, (k & 2) != 0, (k & 1) != 0});
    return v;
}
// Takes the pending state as an argument because the press under test may change the one in the
// editor. The message must name the state the row started from.
std::string describe(Mods m, int pending)
{
    return "ctrl_shift=" + std::to_string(m.ctrl_shift) + " ctrl=" + std::to_string(m.ctrl) +
           " shift=" + std::to_string(m.shift) + " pending=" + std::to_string(pending);
}

// The x values differ, so a single x coordinate is enough to tell which point was picked or
// deleted. The middle point lies off the line through the outer two.
const P three = {{100, 100}, {200, 160}, {300, 100}};

// Left press on a point or a handle, in every pending state that does not
// arm a toggle, with every modifier combination, in each continuity mode.
TEST_F(Gestures, LeftPressTable)
{
    enum Target { ON_POINT, NEAR_START, NEAR_END };
    for (int cont : {13, 14, 15, 16, 20, 21}) {
        for (int pending : {PEND_IDLE, PEND_POINT, PEND_PREC, 19, 100, PEND_START_TGT}) {
            for (Mods m : all_mods()) {
                for (Target target : {ON_POINT, NEAR_START, NEAR_END}) {
                    open_editor(ed);
                    // The continuity mode is chosen before the points exist, so they are added
                    // under it.
                    apply_command(ed, cont);
                    for (const auto& p : three)
                        add_tail(ed, p.first, p.second);
                    // Written straight into the editor, and only after the command, since commands
                    // can change the pending state too.
                    ed.pending = pending;
                    int sx, sy, ex, ey;
                    // Handle positions are read back from the editor rather than written as
                    // constants, because the curve and its handles depend on the mode. The
                    // assertion stops the test when there is no handle, as the coordinates would
                    // then mean nothing.
                    ASSERT_TRUE(handle_pos(ed.traj->head, sx, sy));
                    ASSERT_TRUE(handle_pos(ed.traj->tail, ex, ey));
                    double x = 203, y = 158;  // nearest the middle point
                    // One pixel off the handle, so the later check against sx shows that the
                    // pointer snaps to the handle and does not stay where it was pressed.
                    if (target == NEAR_START) {
                        x = sx + 1;
                        y = sy;
                    } else if (target == NEAR_END) {
                        x = ex;
                        y = ey - 1;
                    }
                    const std::string what = describe(m, pending) + " cont=" + std::to_string(cont) +
                                             " target=" + std::to_string(target);
                    const gesture_outcome out = press_left(ed, x, y, m.ctrl_shift, m.ctrl, m.shift);
                    switch (row_of(m)) {
                    case ROW_CTRL_SHIFT: {
                        // deletes the nearest point and warps to where it was
                        const double dx = target == NEAR_START ? 100 : target == NEAR_END ? 300 : 200;
                        // Deleting looks at points and not at handles: a press beside the start
                        // handle removes the head at x = 100, and one beside the end handle
                        // removes the tail at x = 300.
                        EXPECT_EQ(out.kind, GESTURE_WARP) << what;
                        EXPECT_EQ(out.x, static_cast<int>(dx)) << what;
                        EXPECT_EQ(ed.traj->count, 2) << what;
                        // A successful delete leaves the pending state alone, whereas a refused
                        // one resets it to idle, as the "empty delete" case below shows.
                        EXPECT_EQ(ed.pending, pending) << what;
                        break;
                    }
                    case ROW_CTRL:
                        EXPECT_EQ(out.kind, GESTURE_FAIL) << what;
                        EXPECT_EQ(ed.pending, PEND_IDLE) << what;
                        EXPECT_EQ(ed.traj->count, 3) << what;
                        break;
                    case ROW_SHIFT:
                        // The radius can be dragged in four of the six modes, and only from a
                        // point. In modes 13 and 15, or next to a handle, the press is refused and
                        // any earlier pending state is dropped.
                        if ((cont == 14 || cont == 16 || cont == 20 || cont == 21) && target == ON_POINT) {
                            EXPECT_EQ(out.kind, GESTURE_NONE) << what;
                            EXPECT_EQ(ed.pending, PEND_PREC) << what;
                            // The picked node must become the current one, because a following
                            // move in the PEND_PREC state changes the radius of ed.cur.
                            EXPECT_EQ(ed.cur, ed.traj->head->next) << what;
                        } else {
                            EXPECT_EQ(out.kind, GESTURE_FAIL) << what;
                            EXPECT_EQ(ed.pending, PEND_IDLE) << what;
                        }
                        EXPECT_EQ(ed.settings.start_code, 0) << what;
                        break;
                    case ROW_NONE:
                        EXPECT_EQ(out.kind, GESTURE_WARP) << what;
                        if (target == ON_POINT) {
                            EXPECT_EQ(ed.pending, PEND_POINT) << what;
                            EXPECT_EQ(out.x, 200) << what;
                            EXPECT_EQ(out.y, 160) << what;
                            EXPECT_EQ(ed.settings.start_code, 0) << what;
                        } else if (target == NEAR_START) {
                            EXPECT_EQ(ed.pending, PEND_START_TGT) << what;
                            EXPECT_EQ(out.x, sx) << what;
                            EXPECT_EQ(out.y, sy) << what;
                            // Grabbing a handle turns on the end code of that side only. The other
                            // code must stay 0, so that the far end of the curve is not
                            // constrained as a side effect.
                            EXPECT_EQ(ed.settings.start_code, 1) << what;
                            EXPECT_EQ(ed.settings.end_code, 0) << what;
                        } else {
                            EXPECT_EQ(ed.pending, PEND_END_TGT) << what;
                            EXPECT_EQ(out.x, ex) << what;
                            EXPECT_EQ(out.y, ey) << what;
                            EXPECT_EQ(ed.settings.end_code, 1) << what;
                            EXPECT_EQ(ed.settings.start_code, 0) << what;
                        }
                        EXPECT_EQ(ed.traj->count, 3) << what;
                        break;
                    }
                }
            }
        }
    }
}

// Presses that find nothing to act on.
TEST_F(Gestures, LeftPressFailures)
{
    struct Case {
        const char* what;
        P pts;
        int cont;
        bool line_start;  // make the first segment a straight line
        double x, y;
        Mods mods;
        int pending_before;
    };
    // Five of the six cases start from a state other than idle, so the idle check after the press
    // proves a reset. In the last case, removing (50, 40) would make two equal points (0, 0)
    // adjacent, so the delete is refused and the list keeps its three points.
    const Case cases[] = {
        {"empty", {}, 13, false, 10, 10, {false, false, false}, PEND_POINT},
        {"empty delete", {}, 13, false, 10, 10, {true, true, true}, 19},
        {"empty precision", {}, 14, false, 10, 10, {false, false, true}, PEND_IDLE},
        {"handle of a line", {{100, 100}, {200, 100}, {300, 160}}, 13, true, 131, 100, {false, false, false}, 19},
        {"precision near a handle", {{100, 100}, {200, 100}}, 16, false, 131, 100, {false, false, true}, 19},
        {"delete leaving equal neighbours", {{0, 0}, {50, 40}, {0, 0}}, 13, false, 50, 40, {true, true, true}, 19},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        apply_command(ed, c.cont);
        for (const auto& p : c.pts)
            add_tail(ed, p.first, p.second);
        if (c.line_start) {
            // Setting the type does not update the curve by itself, so the recomputation has to
            // follow before the press is tried.
            ed.traj->head->type = SEG_LINE;
            recalc_traj(ed);
        }
        ed.pending = c.pending_before;
        const P before = points();
        const gesture_outcome out = press_left(ed, c.x, c.y, c.mods.ctrl_shift, c.mods.ctrl, c.mods.shift);
        EXPECT_EQ(out.kind, GESTURE_FAIL) << c.what;
        EXPECT_EQ(ed.pending, PEND_IDLE) << c.what;
        EXPECT_EQ(points(), before) << c.what;
    }
    // With one point any distance picks it, and the pointer jumps onto it.
    open_editor(ed);
    add_tail(ed, 40, 50);
    const gesture_outcome out = press_left(ed, 900.7, 3.2, false, false, false);
    EXPECT_EQ(out.kind, GESTURE_WARP);
    EXPECT_EQ(out.x, 40);
    EXPECT_EQ(out.y, 50);
    EXPECT_EQ(ed.pending, PEND_POINT);
}

// Armed toggles take the next left press whatever the modifiers; a refusal
// keeps them armed, and the release disarms them.
TEST_F(Gestures, ArmedTogglesTable)
{
    // The same number serves as the command that arms the toggle and as the pending value it
    // leaves, which is why one loop variable is used for both.
    for (int armed : {PEND_LINE, PEND_CIRCLE}) {
        for (Mods m : all_mods()) {
            for (bool enough_points : {true, false}) {
                open_editor(ed);
                add_tail(ed, 100, 100);
                if (enough_points) {
                    add_tail(ed, 200, 160);
                    add_tail(ed, 300, 100);
                }
                EXPECT_FALSE(apply_command(ed, armed));
                const std::string what = describe(m, armed) + " points=" + std::to_string(ed.traj->count);
                // On the second segment for the line, on the middle point for the arc.
                const double px = armed == PEND_LINE ? 250 : 201;
                const double py = armed == PEND_LINE ? 135 : 159;
                const gesture_outcome out = press_left(ed, px, py, m.ctrl_shift, m.ctrl, m.shift);
                EXPECT_EQ(ed.pending, armed) << what;
                EXPECT_EQ(ed.traj->count, enough_points ? 3 : 1) << what;
                // A single point has no segment to turn into a line or an arc, so the press fails.
                // The toggle stays armed nevertheless, unlike a refused ordinary press, which goes
                // back to idle.
                if (!enough_points) {
                    EXPECT_EQ(out.kind, GESTURE_FAIL) << what;
                    continue;
                }
                EXPECT_EQ(out.kind, GESTURE_REDRAW) << what;
                // A type is stored on the node where its segment starts. The line press changes
                // the second node alone, while the arc runs through three points and so marks both
                // the first and the second node. The computed degrees are folded to 1 by kinds(),
                // so their exact values do not matter here.
                if (armed == PEND_LINE)
                    EXPECT_EQ(kinds(), (std::vector<int>{1, SEG_LINE, 1})) << what;
                else
                    EXPECT_EQ(kinds(), (std::vector<int>{SEG_CIRCLE, SEG_CIRCLE, 1})) << what;
                // Without the release the next press would still be taken by the toggle and could
                // not be an ordinary pick.
                button_release(ed);
                EXPECT_EQ(ed.pending, PEND_IDLE);
                // Disarmed: the same press is an ordinary pick again.
                EXPECT_EQ(press_left(ed, 201, 159, false, false, false).kind, GESTURE_WARP);
                EXPECT_EQ(ed.pending, PEND_POINT);
            }
        }
    }
    // "Orthodromie/Pol" cancels an armed toggle.
    open_editor(ed);
    for (const auto& p : three)
        add_tail(ed, p.first, p.second);
    apply_command(ed, 3);
    apply_command(ed, 19);
    EXPECT_EQ(press_left(ed, 201, 159, false, false, false).kind, GESTURE_WARP);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 1, 1}));
}

// Right presses add points: at the head with ctrl_shift, at the tail with ctrl, and on the curve
// with shift. A press without modifiers is refused wherever it falls. Armed toggles do not
// intercept these presses, so PEND_LINE is just another state that a successful press must
// preserve.
TEST_F(Gestures, RightPressTable)
{
    for (int pending : {PEND_IDLE, PEND_LINE, PEND_POINT, 19}) {
        for (Mods m : all_mods()) {
            for (bool on_end_point : {false, true}) {
                open_editor(ed);
                for (const auto& p : three)
                    add_tail(ed, p.first, p.second);
                // Two different nonzero codes let the checks tell which end was cleared and which
                // was left alone. They are set after the points because adding a tail clears the
                // end code.
                ed.settings.start_code = 1;
                ed.settings.end_code = -1;
                ed.pending = pending;
                const std::string what = describe(m, pending) + " on_end=" + std::to_string(on_end_point);
                const Row row = row_of(m);
                // On an end point: the one that add_head / add_tail would attach to, or
                // for the insert a press beyond the tail, whose nearest sample is the tail.
                double x = 250.6, y = 140.4;
                // The fractions matter: the new point keeps 250.6 and 140.4 exactly, while the
                // pointer position in the outcome is cut to 250 and 140. Rounding would give 251
                // and fail the check.
                if (on_end_point) {
                    x = row == ROW_CTRL_SHIFT ? 100 : 300;
                    y = 100;
                    if (row == ROW_SHIFT) {
                        x = 340;
                        y = 90;
                    }
                }
                const gesture_outcome out = press_right(ed, x, y, m.ctrl_shift, m.ctrl, m.shift);
                // ROW_NONE is refused at both positions, so its two rows expect the same result.
                // The other rows are refused only at an end, where the new point would coincide
                // with an existing one.
                const bool refused = row == ROW_NONE || on_end_point;
                if (refused) {
                    EXPECT_EQ(out.kind, GESTURE_FAIL) << what;
                    EXPECT_EQ(ed.pending, PEND_IDLE) << what;
                    EXPECT_EQ(points(), three) << what;
                    EXPECT_EQ(ed.settings.start_code, 1) << what;
                    EXPECT_EQ(ed.settings.end_code, -1) << what;
                    continue;
                }
                EXPECT_EQ(out.kind, GESTURE_WARP) << what;
                EXPECT_EQ(ed.pending, pending) << what;
                EXPECT_EQ(ed.traj->count, 4) << what;
                switch (row) {
                case ROW_CTRL_SHIFT:
                    EXPECT_EQ(ed.traj->head->pt[0], x) << what;
                    EXPECT_EQ(ed.cur, ed.traj->head) << what;
                    EXPECT_EQ(out.x, 250) << what;  // the pointer stays
                    EXPECT_EQ(out.y, 140) << what;
                    // A new head invalidates the tangent set at the old one, so the start code is
                    // cleared. The end code still belongs to the same tail and keeps its -1. The
                    // ROW_CTRL checks are the mirror image.
                    EXPECT_EQ(ed.settings.start_code, 0) << what;
                    EXPECT_EQ(ed.settings.end_code, -1) << what;
                    break;
                case ROW_CTRL:
                    EXPECT_EQ(ed.traj->tail->pt[1], y) << what;
                    EXPECT_EQ(ed.cur, ed.traj->tail) << what;
                    EXPECT_EQ(out.x, 250) << what;
                    EXPECT_EQ(out.y, 140) << what;
                    EXPECT_EQ(ed.settings.start_code, 1) << what;
                    EXPECT_EQ(ed.settings.end_code, 0) << what;
                    break;
                default: {
                    // inserted on the second segment, pointer onto the new point
                    const segtraj* n = ed.traj->head->next->next;
                    EXPECT_EQ(ed.cur, n) << what;
                    EXPECT_EQ(out.x, static_cast<int>(n->pt[0])) << what;
                    EXPECT_EQ(out.y, static_cast<int>(n->pt[1])) << what;
                    EXPECT_GT(n->pt[0], 200) << what;
                    EXPECT_LT(n->pt[0], 300) << what;
                    // An insert between existing points moves neither end, so both codes survive.
                    EXPECT_EQ(ed.settings.start_code, 1) << what;
                    EXPECT_EQ(ed.settings.end_code, -1) << what;
                    break;
                }
                }
            }
        }
    }
}

// Sets each pending state by hand, with the middle point as the current one, and checks what a
// single move does. Only the point, handle and radius drags react. Armed toggles and the values 19
// and 16 ignore the move, so points and radius stay as they were.
TEST_F(Gestures, MovesFollowTheDragStateAndReleaseEndsIt)
{
    struct Case {
        int pending;
        bool redraw;
        double x, y;  // chosen so that the tangent components come out exact
    };
    const Case cases[] = {
        {PEND_IDLE, false, 220, 190},
        {PEND_POINT, true, 220, 190},
        {PEND_LINE, false, 220, 190},
        {PEND_CIRCLE, false, 220, 190},
        {PEND_START_TGT, true, 220, 190},
        {PEND_END_TGT, true, 240, 190},
        {PEND_PREC, true, 220, 190},
        {19, false, 220, 190},
        {16, false, 220, 190},
    };
    for (const Case& c : cases) {
        open_editor(ed);
        for (const auto& p : three)
            add_tail(ed, p.first, p.second);
        // Both end codes are on, so that either handle drag acts on an end whose tangent is in
        // use.
        ed.settings.start_code = 1;
        ed.settings.end_code = 1;
        ed.cur = ed.traj->head->next;
        ed.pending = c.pending;
        EXPECT_EQ(pointer_move(ed, c.x, c.y).kind, c.redraw ? GESTURE_REDRAW : GESTURE_NONE) << c.pending;
        const segtraj* mid = ed.traj->head->next;
        int hx, hy;
        switch (c.pending) {
        case PEND_POINT: EXPECT_EQ(points(), (P{{100, 100}, {220, 190}, {300, 100}})); break;
        case PEND_START_TGT:
            ASSERT_TRUE(handle_pos(ed.traj->head, hx, hy));
            EXPECT_EQ(hx, 220);
            EXPECT_EQ(hy, 190);
            break;
        case PEND_END_TGT:
            ASSERT_TRUE(handle_pos(ed.traj->tail, hx, hy));
            EXPECT_EQ(hx, 240);
            EXPECT_EQ(hy, 190);
            break;
        // The new radius is the distance from the point to the pointer: from (200, 160) to (220,
        // 190) it is sqrt(20 * 20 + 30 * 30) = sqrt(1300).
        case PEND_PREC: EXPECT_DOUBLE_EQ(mid->prec, std::sqrt(1300.0)); break;
        default:
            EXPECT_EQ(points(), three);
            EXPECT_EQ(mid->prec, 0.0);
            break;
        }
        button_release(ed);
        EXPECT_EQ(ed.pending, PEND_IDLE);
        // After the release a further move must do nothing, whichever state was pending before.
        EXPECT_EQ(pointer_move(ed, 10, 10).kind, GESTURE_NONE);
    }
}

// Moving the middle point onto the tail at (300, 100) would make two neighbours equal, so the move
// is refused and the list is unchanged. Unlike a refused press, this does not reset the pending
// state, and the next move to (290, 110) is accepted without a new press.
TEST_F(Gestures, PointDroppedOnANeighbourStaysAndTheDragGoesOn)
{
    for (const auto& p : three)
        add_tail(ed, p.first, p.second);
    ASSERT_EQ(press_left(ed, 200, 160, false, false, false).kind, GESTURE_WARP);
    // The refused move plays the error sound.
    EXPECT_EQ(pointer_move(ed, 300, 100).kind, GESTURE_FAIL);
    EXPECT_EQ(points(), three);
    EXPECT_EQ(ed.pending, PEND_POINT);
    EXPECT_EQ(pointer_move(ed, 290, 110).kind, GESTURE_REDRAW);
    EXPECT_EQ(points(), (P{{100, 100}, {290, 110}, {300, 100}}));
}

// A drag under a tolerance type solves warm from its first move, one under
// "Continuité C3" through the band factors kept from the moves before it;
// both end with a cold recomputation: what the release leaves is what the
// same data give from nothing, bit for bit, and every step keeps the points
// in their circles. The other types never turn the warm start on.
TEST_F(Gestures, ToleranceDragSolvesWarmAndEndsCold)
{
    const P wavy = {{40, 200}, {110, 140}, {180, 230}, {250, 150}, {320, 240}, {390, 160}, {460, 230}, {530, 170}};
    const double radii[] = {5, 30, 12, 25, 8, 20, 15, 5};
    struct drag_case {
        int cont;
        int n_option;  // -1: the default scheme
    };
    for (const drag_case dc : {drag_case{CMD_C2_TOL, -1}, drag_case{CMD_C3_TOL, -1}, drag_case{CMD_C2_SMOOTH, -1},
                               drag_case{CMD_C3, 2}, drag_case{CMD_C3, 0}}) {
        const int cont = dc.cont;
        // This is the expected value of ed.warm_drag during the drag. CMD_C2_SMOOTH has a radius
        // to drag but is no tolerance type, so it covers the case where the flag must stay off.
        const bool warm = command_is_tolerance(cont) || cont == CMD_C3;
        for (const bool radius : {false, true}) {
            if (radius && cont == CMD_C3)
                continue;  // no radius to drag
            SCOPED_TRACE(testing::Message()
                         << "cont " << cont << " option " << dc.n_option << (radius ? " radius" : " point"));
            open_editor(ed);
            for (const auto& p : wavy)
                ASSERT_EQ(add_tail(ed, p.first, p.second), 0);
            int k = 0;
            // The radii go in before the command is applied, so that its recomputation already
            // uses them.
            for (segtraj* n = ed.traj->head; n != nullptr; n = n->next)
                n->prec = radii[k++];
            ASSERT_EQ(apply_command(ed, cont), COMMAND_REDRAW);
            if (dc.n_option >= 0) {
                // Changing the option needs an explicit recomputation afterwards, otherwise the
                // drag would start from a curve solved with the previous one.
                set_n_option(ed, dc.n_option);
                ASSERT_EQ(recalc_traj(ed), EDIT_OK);
            }
            // The counters belong to the thread and carry over from one case to the next, so only
            // the difference from this starting value says anything about the current drag.
            // Fallbacks are subtracted because those steps did not go through the kept factors.
            const int kept_steps = thread_band_work().twist.steps - thread_band_work().twist.fallbacks;
            // The press lands exactly on the fourth point, and the radius flag is passed as shift,
            // which selects the radius drag instead of the point drag.
            press_left(ed, 250, 150, false, false, radius);
            ASSERT_EQ(ed.pending, radius ? PEND_PREC : PEND_POINT);
            for (int step = 1; step <= 6; ++step) {
                // The point drag ends at (268, 96), still between its neighbours at x = 180 and x
                // = 320. The radius drag moves the pointer 4 to 24 away from the point, so the
                // radius starts small and grows with each step.
                const double x = radius ? 250 + 4 * step : 250 + 3 * step;
                const double y = radius ? 150 : 150 - 9 * step;
                ASSERT_EQ(pointer_move(ed, x, y).kind, GESTURE_REDRAW) << step;
                EXPECT_EQ(ed.warm_drag, warm) << step;
                if (!command_is_tolerance(cont))
                    continue;
                // The start of each segment must lie within the radius of its data point. The 1e-9
                // allows for rounding when the solution sits right on the circle.
                for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next)
                    EXPECT_LE(std::hypot(n->row(0)[0] - n->pt[0], n->row(0)[1] - n->pt[1]), n->prec + 1e-9) << step;
            }
            // from the second move on, through the kept factors
            if (cont == CMD_C3) {
                // Six moves give five such steps, since the first move has no factors from an
                // earlier move to use.
                EXPECT_EQ(thread_band_work().twist.steps - thread_band_work().twist.fallbacks - kept_steps, 5);
            }
            button_release(ed);
            EXPECT_FALSE(ed.warm_drag);
            // The coefficients are copied by value, because the recomputation below overwrites
            // those held in the nodes.
            std::vector<std::vector<double>> released;
            for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next)
                released.push_back(n->coef);
            const double ulen = ed.traj->ulen;
            // the same computation again, with nothing kept from the drag
            ASSERT_EQ(recalc_recorded(ed), EDIT_OK);
            std::size_t i = 0;
            // Comparing the bit patterns is stricter than comparing the numbers: 0.0 and -0.0 are
            // equal as doubles but differ here. A tolerance would hide a small remainder of the
            // warm solution.
            for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next, ++i)
                for (std::size_t c = 0; c < n->coef.size(); ++c)
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(n->coef[c]), std::bit_cast<std::uint64_t>(released[i][c]))
                        << "node " << i << " coefficient " << c;
            // The total parameter length is compared as well, since equal coefficients alone would
            // not show that the parametrization agrees.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ed.traj->ulen), std::bit_cast<std::uint64_t>(ulen));
        }
    }
}

}  // namespace
