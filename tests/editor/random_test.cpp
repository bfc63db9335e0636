#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"
#include "support/edit_rng.h"

namespace {

bool finite_rows(const segtraj* n, int first, int last)
{
    for (int r = first; r <= last; ++r)
        for (int j = 0; j < n->dim; ++j)
            if (!std::isfinite(n->row(r)[j]))
                return false;
    return true;
}

// The tangent handle of the head or of the tail, drawn at random, in (x, y);
// false, with (x, y) left alone, when that handle is no pixel.
bool on_end_handle(edit_rng& rng, const trajlist* t, double& x, double& y)
{
    int hx = 0, hy = 0;
    if (!handle_pos(rng.below(2) == 0 ? t->head : t->tail, hx, hy))
        return false;
    x = hx;
    y = hy;
    return true;
}

// Everything that must hold after any gesture or command.
void check_sound(editor_state& ed, const std::string& step)
{
    trajlist* t = ed.traj;
    // Links and count agree.
    int n = 0;
    const segtraj* prev = nullptr;
    bool cur_found = ed.cur == nullptr;
    for (const segtraj* node = t->head; node != nullptr; node = node->next) {
        ASSERT_EQ(node->prev, prev) << step;
        ASSERT_LE(++n, t->count) << step;
        cur_found = cur_found || node == ed.cur;
        prev = node;
    }
    ASSERT_EQ(t->tail, prev) << step;
    ASSERT_EQ(n, t->count) << step;
    ASSERT_TRUE(cur_found) << step;
    // Every pair found from the head has its third node, and its middle node
    // is evaluated as an arc.
    for (const arc_pair& p : scan_arc_pairs(t)) {
        ASSERT_NE(p.b->next, nullptr) << step;
        ASSERT_EQ(p.b->type, SEG_CIRCLE) << step;
        ASSERT_TRUE(arc_computable(p.a->pt, p.b->pt, p.b->next->pt)) << step;
    }
    for (const segtraj* node = t->head; node != nullptr && node->next != nullptr; node = node->next)
        ASSERT_FALSE(points_coincide(node->pt, node->next->pt)) << step;
    if (t->count < 2)
        return;
    // Every coefficient that evaluation reads is finite.
    ASSERT_TRUE(std::isfinite(t->ulen) && t->ulen > 0) << step;
    for (const segtraj* node = t->head; node != t->tail; node = node->next) {
        ASSERT_TRUE(std::isfinite(node->u0) && std::isfinite(node->len) && node->len > 0) << step;
        if (node->type >= 1) {
            ASSERT_LE(node->type, 7) << step;
            ASSERT_TRUE(finite_rows(node, 0, node->type)) << step << " degree " << node->type;
        } else if (node->type == SEG_LINE) {
            ASSERT_TRUE(finite_rows(node, 0, 1)) << step;
        } else if (node->type == SEG_CIRCLE) {
            ASSERT_TRUE(finite_rows(node, 0, 2)) << step;
            ASSERT_TRUE(std::isfinite(node->row(4)[0]) && std::isfinite(node->row(4)[1])) << step;
        } else {
            FAIL() << step << ": segment of type " << node->type << " after a computation";
        }
    }
    ASSERT_TRUE(finite_rows(t->head, 0, 1)) << step;
    ASSERT_TRUE(finite_rows(t->tail, 0, 1)) << step;
    // Every sample is drawn: the polyline is never broken.
    initu_trajlist(t);
    for (int i = 0; i <= 200; ++i) {
        double p[2];
        ptu_trajlist(p, i * (t->ulen / 200.0), t);
        ASSERT_TRUE(std::fabs(p[0]) < PIXEL_LIMIT && std::fabs(p[1]) < PIXEL_LIMIT) << step << " sample " << i;
    }
    surface s;
    draw_traj(ed, s);
    int lines = 0;
    for (const surface_op& op : s.ops)
        lines += op.op == SURF_LINE;
    ASSERT_GE(lines, 200) << step;
}

TEST(EditorRandom, GesturesAndCommandsKeepTheTrajectorySound)
{
    editor_state ed;
    open_editor(ed);
    edit_rng rng{20240611};
    constexpr int steps = 6000;
    const int commands[] = {1, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 100, 40001, 0, 2, 18};
    const int weight_positions[] = {0, 1, 1600, 16000, 31999, 32000};

    // A small grid, so that repeated and collinear points are frequent; now
    // and then a position on a point, a handle or half a pixel off the grid.
    auto position = [&](double& x, double& y) {
        const int k = rng.below(10);
        trajlist* t = ed.traj;
        if (k == 0 && t->count > 0) {
            const segtraj* n = t->head;
            for (int i = rng.below(t->count); i > 0; --i)
                n = n->next;
            x = n->pt[0];
            y = n->pt[1];
            return;
        }
        if (k == 1 && t->count > 1 && on_end_handle(rng, t, x, y))
            return;
        x = 100 + 20 * rng.below(6);
        y = 100 + 20 * rng.below(6);
        if (k == 2) {
            x += 0.5;
            y -= 0.5;
        }
    };

    for (int step = 0; step < steps; ++step) {
        double x = 0, y = 0;
        position(x, y);
        const int mods = rng.below(8);
        bool cs = (mods & 4) != 0, ctrl = (mods & 2) != 0, shift = (mods & 1) != 0;
        std::string what = "step " + std::to_string(step) + ": ";
        // The size limit goes through phases, so that short trajectories (the
        // special cases of two and three points) come back again and again.
        const int limit = 2 + (step / 200) % 9;
        const int action = rng.below(21);
        if (action < 4) {
            // Above the limit a right press deletes instead.
            if (ed.traj->count > limit) {
                what += "delete";
                press_left(ed, x, y, true, true, true);
            } else {
                what += "right " + std::to_string(mods);
                press_right(ed, x, y, cs, ctrl, shift);
            }
        } else if (action < 9) {
            what += "drag " + std::to_string(mods);
            if (rng.below(2) == 0)
                cs = ctrl = false;  // plain and Shift presses start the drags
            press_left(ed, x, y, cs, ctrl, shift);
            for (int m = rng.below(4); m > 0; --m) {
                position(x, y);
                pointer_move(ed, x, y);
                check_sound(ed, what + " move");
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            if (rng.below(4) != 0)
                button_release(ed);
        } else if (action < 11) {
            what += "move";
            pointer_move(ed, x, y);
        } else if (action < 12) {
            what += "release";
            button_release(ed);
        } else if (action < 16) {
            const int id = commands[rng.below(sizeof commands / sizeof commands[0])];
            what += "command " + std::to_string(id);
            apply_command(ed, id);
        } else if (action == 20) {
            // An armed segment toggle and the press it takes.
            const int id = rng.below(2) == 0 ? CMD_LINE : CMD_CIRCLE;
            what += "toggle " + std::to_string(id);
            apply_command(ed, id);
            press_left(ed, x, y, cs, ctrl, shift);
            if (rng.below(2) == 0)
                button_release(ed);
        } else if (action < 18) {
            // What the scheme dialog does: one option or the N-scheme radio, then a recomputation.
            const int which = rng.below(3);
            what += "scheme " + std::to_string(which);
            if (which == 0)
                set_bi_option(ed, rng.below(3));
            else if (which == 1)
                set_tri_option(ed, rng.below(4));
            else {
                ed.n_radio = N_RADIO_FIRST + rng.below(11);
                if (ed.cont_cmd == CMD_C3_SMOOTH && ed.n_radio < N_RADIO_6MINLC)
                    ed.cont_cmd = CMD_C3, set_cont_type(ed, 2);
                set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
            }
            recalc_traj(ed);
        } else {
            // A weight bar of the dialog, at an extreme or a random position.
            const int p = rng.below(2) == 0 ? weight_positions[rng.below(6)] : rng.below(32001);
            const int which = rng.below(3);
            what += "weight " + std::to_string(which) + " at " + std::to_string(p);
            if (which == 0) {
                ed.c1n1 = 0.0001 * std::pow(10.0, p / 4000.0);
                set_c1n1(ed, ed.c1n1);
            } else if (which == 1) {
                ed.cmuc = p / 32000.0;
                set_cmuc(ed, ed.cmuc);
            } else {
                family_cliss(ed) = p / 32000.0;
                set_cliss(ed, family_cliss(ed));
            }
            recalc_traj(ed);
        }
        check_sound(ed, what);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// --- Randomized edits in four coordinate modes, calling the editing entries
// directly so that every refusal is seen with its status. After every step
// the state is sound; a step refused by its recomputation left it exactly as
// it was, and a step refused for its own reasons changed nothing but the
// picks (current node, evaluation cursor) and the pending state.

enum coord_mode {
    MODE_WINDOW,  // whole pixels inside an 800 x 600 window
    MODE_GRID,    // a few whole pixels apart: repeated and collinear points
    MODE_NEAR,    // near-coincident (gaps 1e-12 to 1e-5) and near-collinear points
    MODE_FAR,     // coordinates up to +-1e6, handles dragged far
};

const char* const mode_names[] = {"window", "grid", "near", "far"};

// Steps per mode: a few seconds in all; ORVANEL_RANDOM_STEPS sets another
// count (the long run).
int random_steps()
{
    const char* v = std::getenv("ORVANEL_RANDOM_STEPS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 15000;
}

struct random_editor {
    editor_state ed;
    edit_rng rng;
    coord_mode mode;
    std::uint64_t calls = 0;
    int refusals[5] = {0, 0, 0, 0, 0};  // edits refused, by edit_status
    int refused_moves = 0;              // drag moves refused (for any reason)
    int refused_changes = 0;            // commands and settings refused by their recomputation

    random_editor(coord_mode m, std::uint64_t seed) : rng{seed}, mode(m) { open_editor(ed); }

    double uniform() { return rng.next() / 4294967296.0; }
    double signed_unit() { return 2 * uniform() - 1; }

    const segtraj* some_node()
    {
        const segtraj* n = ed.traj->head;
        for (int i = rng.below(ed.traj->count); i > 0; --i)
            n = n->next;
        return n;
    }

    // A position for the mode: mostly fresh, now and then on or next to a
    // point, on a handle, or on the line through two consecutive points.
    void position(double& x, double& y)
    {
        trajlist* t = ed.traj;
        const int k = rng.below(10);
        if (k < 3 && t->count > 0) {
            const segtraj* n = some_node();
            double gap = 0.0;
            switch (mode) {
            case MODE_NEAR: gap = std::pow(10.0, -12 + 7 * uniform()); break;
            case MODE_FAR: gap = std::pow(10.0, 6 * uniform()); break;
            case MODE_GRID: gap = rng.below(3); break;
            default: gap = rng.below(40); break;
            }
            // Whole pixels stay whole in the pixel modes.
            const bool whole = mode == MODE_GRID || mode == MODE_WINDOW;
            const double dx = gap * signed_unit();
            const double dy = gap * signed_unit();
            x = n->pt[0] + (whole ? std::round(dx) : dx);
            y = n->pt[1] + (whole ? std::round(dy) : dy);
            return;
        }
        if (k == 3 && t->count > 1 && on_end_handle(rng, t, x, y))
            return;
        if (k == 4 && t->count > 1 && mode == MODE_NEAR) {
            // Beyond the far end of a segment, almost on its line.
            const segtraj* n = some_node();
            const segtraj* m = n->next != nullptr ? n->next : n->prev;
            const double a = 1 + uniform();
            const double off = std::pow(10.0, -12 + 7 * uniform());
            x = n->pt[0] + a * (m->pt[0] - n->pt[0]) + off;
            y = n->pt[1] + a * (m->pt[1] - n->pt[1]) - off;
            return;
        }
        switch (mode) {
        case MODE_WINDOW:
            x = rng.below(800);
            y = rng.below(600);
            break;
        case MODE_GRID:
            x = 300 + rng.below(4);
            y = 200 + rng.below(4);
            break;
        case MODE_NEAR:
            // A cluster whose spacing is a few times the gap, or a whole
            // pixel near it, so that chords of very different scales meet.
            if (rng.below(3) == 0) {
                x = 400 + rng.below(60);
                y = 300 + rng.below(60);
            } else {
                const double gap = std::pow(10.0, -12 + 7 * uniform());
                x = 400 + gap * rng.below(12);
                y = 300 + gap * rng.below(12);
            }
            break;
        case MODE_FAR:
            x = 1e6 * signed_unit();
            y = 1e6 * signed_unit();
            break;
        }
    }

    // The state without what a refused edit may change on its own: the
    // picks and the pending state.
    static void forget_picks(editor_snapshot& s)
    {
        s.cur = -1;
        s.cursor = -1;
        s.pending = 0;
        s.walk_panel = 0;
    }

    edit_status counted(edit_status status)
    {
        ++refusals[status];
        return status;
    }

    // Checks the outcome of one step that returned status.
    void check_step(edit_status status, const editor_snapshot& before, const std::string& what)
    {
        ++calls;
        if (status == EDIT_OK)
            return;
        editor_snapshot after;
        take_snapshot(ed, after);
        if (status != EDIT_REFUSED) {
            ASSERT_TRUE(same_snapshot(before, after)) << what << ": refused recomputation " << status;
            return;
        }
        editor_snapshot b = before;
        forget_picks(b);
        forget_picks(after);
        ASSERT_TRUE(same_snapshot(b, after)) << what << ": refused edit changed the trajectory";
    }

    void step(int index)
    {
        std::string what = std::string(mode_names[mode]) + " step " + std::to_string(index) + ": ";
        editor_snapshot before;
        take_snapshot(ed, before);
        double x = 0, y = 0;
        position(x, y);
        const int limit = 2 + (index / 150) % 10;
        const int action = rng.below(20);
        if (action < 4) {
            if (ed.traj->count > limit) {
                what += "delete";
                check_step(counted(delete_point(ed, x, y)), before, what);
            } else {
                const int which = rng.below(3);
                what += "add " + std::to_string(which);
                check_step(counted(which == 0   ? add_head(ed, x, y)
                                   : which == 1 ? add_tail(ed, x, y)
                                                : insert_on_curve(ed, x, y)),
                           before, what);
            }
        } else if (action < 10) {
            // A drag: the press picks (no recomputation), then moves.
            const bool shift = rng.below(3) == 0;
            what += shift ? "shift drag" : "drag";
            press_left(ed, x, y, false, false, shift);
            for (int m = 1 + rng.below(5); m > 0; --m) {
                take_snapshot(ed, before);
                position(x, y);
                const gesture_outcome g = pointer_move(ed, x, y);
                const bool dragging = ed.pending == PEND_POINT || ed.pending == PEND_START_TGT ||
                                      ed.pending == PEND_END_TGT || ed.pending == PEND_PREC;
                if (dragging || g.kind != GESTURE_NONE) {
                    // A refused move, whatever the reason, leaves the state as it was.
                    refused_moves += g.kind == GESTURE_FAIL;
                    check_step(g.kind == GESTURE_FAIL ? EDIT_CALC_FAILED : EDIT_OK, before, what + " move");
                }
                if (::testing::Test::HasFatalFailure())
                    return;
                check_sound(ed, what + " move");
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            button_release(ed);
        } else if (action < 12) {
            const bool line = rng.below(2) == 0;
            what += line ? "line toggle" : "circle toggle";
            apply_command(ed, line ? CMD_LINE : CMD_CIRCLE);
            take_snapshot(ed, before);
            check_step(counted(line ? toggle_line(ed, x, y) : toggle_circle(ed, x, y)), before, what);
            button_release(ed);
        } else if (action < 15) {
            const int ids[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            const int id = ids[rng.below(10)];
            what += "command " + std::to_string(id);
            const int r = apply_command(ed, id);
            refused_changes += r == COMMAND_REFUSED;
            check_step(r == COMMAND_REFUSED ? EDIT_CALC_FAILED : EDIT_OK, before, what);
        } else {
            // What the scheme dialog does: a setting, one recomputation, and
            // the state put back when it is refused.
            const int which = rng.below(6);
            what += "setting " + std::to_string(which);
            const int p = rng.below(32001);
            switch (which) {
            case 0: set_bi_option(ed, rng.below(3)); break;
            case 1: set_tri_option(ed, rng.below(4)); break;
            case 2:
                ed.n_radio = N_RADIO_FIRST + rng.below(11);
                if (ed.cont_cmd == CMD_C3_SMOOTH && ed.n_radio < N_RADIO_6MINLC)
                    ed.n_radio = N_RADIO_6MINLC;
                set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
                break;
            case 3:
                ed.c1n1 = 0.0001 * std::pow(10.0, p / 4000.0);
                set_c1n1(ed, ed.c1n1);
                break;
            case 4:
                ed.cmuc = p / 32000.0;
                set_cmuc(ed, ed.cmuc);
                break;
            default:
                family_cliss(ed) = rng.below(4) == 0 ? 1.0 : p / 32000.0;
                set_cliss(ed, family_cliss(ed));
                break;
            }
            const edit_status r = recalc_traj(ed);
            if (r != EDIT_OK)
                restore_snapshot(ed, before);
            refused_changes += r != EDIT_OK;
            check_step(r, before, what);
        }
        if (::testing::Test::HasFatalFailure())
            return;
        check_sound(ed, what);
    }
};

TEST(EditorRandom, FourCoordinateModesNeverKeepABrokenState)
{
    const int steps = random_steps();
    const struct {
        coord_mode mode;
        std::uint64_t seed;
    } runs[] = {{MODE_WINDOW, 11}, {MODE_GRID, 12}, {MODE_NEAR, 13}, {MODE_FAR, 14}};
    for (const auto& run : runs) {
        random_editor r(run.mode, run.seed);
        for (int i = 0; i < steps; ++i) {
            r.step(i);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        std::printf(
            "%s: %d steps, %llu edits; point and segment edits: %d done, %d refused, %d refused by the "
            "recomputation (%d failed, %d not finite, %d beyond the bound); %d drag moves and %d "
            "setting changes refused\n",
            mode_names[run.mode], steps, static_cast<unsigned long long>(r.calls), r.refusals[EDIT_OK],
            r.refusals[EDIT_REFUSED],
            r.refusals[EDIT_CALC_FAILED] + r.refusals[EDIT_NOT_FINITE] + r.refusals[EDIT_OUT_OF_RANGE],
            r.refusals[EDIT_CALC_FAILED], r.refusals[EDIT_NOT_FINITE], r.refusals[EDIT_OUT_OF_RANGE], r.refused_moves,
            r.refused_changes);
    }
}

}  // namespace
