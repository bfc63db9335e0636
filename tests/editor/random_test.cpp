#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "editor/edit_guards.h"
#include "editor/editor.h"
#include "eval/eval.h"

namespace {

bool finite_rows(const segtraj* n, int first, int last)
{
    for (int r = first; r <= last; ++r)
        for (int j = 0; j < n->dim; ++j)
            if (!std::isfinite(n->row(r)[j]))
                return false;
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

struct Rng {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

TEST(EditorRandom, GesturesAndCommandsKeepTheTrajectorySound)
{
    editor_state ed;
    open_editor(ed);
    Rng rng{20240611};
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
        if (k == 1 && t->count > 1) {
            int hx = 0, hy = 0;
            if (handle_pos(rng.below(2) == 0 ? t->head : t->tail, hx, hy)) {
                x = hx;
                y = hy;
                return;
            }
        }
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

}  // namespace
