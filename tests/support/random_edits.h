// A randomized sequence of editing steps on an editor state, as the mouse,
// the menu and the scheme dialog make them, on whole pixels inside a window.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor.h"
#include "support/edit_rng.h"

// One step; returns what it did, for messages.
inline std::string random_edit(editor_state& ed, edit_rng& rng)
{
    // x falls in 40..639 and y in 40..439. The first pair is drawn before the step is chosen, so
    // steps that ignore the pointer use up two draws as well; moving that first call shifts the
    // whole sequence a given generator yields.
    auto pos = [&](double& x, double& y) {
        x = 40 + rng.below(600);
        y = 40 + rng.below(400);
    };
    double x = 0, y = 0;
    pos(x, y);
    const int count = ed.traj->count;
    // Draws 0 to 10 have their own case and the default is 11. From 12 nodes on, draws 0 and 1
    // fall through to the deletion, so three draws delete while two (head and insert) add, which
    // holds the list's size down.
    switch (rng.below(12)) {
    case 0:
    case 1:
        if (count < 12) {
            press_right(ed, x, y, false, true, false);  // append
            button_release(ed);
            return "append";
        }
        [[fallthrough]];
    case 2:
        press_left(ed, x, y, true, true, true);  // delete
        button_release(ed);
        return "delete";
    case 3:
        press_right(ed, x, y, true, true, true);  // add at the head
        button_release(ed);
        return "head";
    case 4:
        press_right(ed, x, y, false, false, true);  // insert on the curve
        button_release(ed);
        return "insert";
    case 5:
    case 6: {
        const bool prec = rng.below(3) == 0;
        press_left(ed, x, y, false, false, prec);  // point, handle or radius drag
        // One to three moves, each to a fresh position, between the press and the release.
        for (int m = 1 + rng.below(3); m > 0; --m) {
            pos(x, y);
            pointer_move(ed, x, y);
        }
        button_release(ed);
        return prec ? "radius drag" : "drag";
    }
    case 7: {
        const int id = rng.below(2) == 0 ? CMD_LINE : CMD_CIRCLE;
        apply_command(ed, id);
        press_left(ed, x, y, false, false, false);
        button_release(ed);
        return id == CMD_LINE ? "line" : "circle";
    }
    case 8: {
        // Relies on six consecutive command ids starting at CMD_START_TANGENT.
        const int id = CMD_START_TANGENT + rng.below(6);
        apply_command(ed, id);
        return "constraint " + std::to_string(id);
    }
    case 9: {
        const int id = CONTINUITY_COMMANDS[rng.below(CONTINUITY_COMMAND_COUNT)];
        prepare_continuity(ed, id);
        // The option is the selected button's offset from N_RADIO_FIRST; commands of the C2 kind
        // leave it alone.
        if (!command_is_c2(id))
            set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
        recalc_traj(ed);
        return "continuity " + std::to_string(id);
    }
    case 10: {
        // When the current command takes mixed only, draw 2 sets nothing, yet the step still
        // recalculates and reports "scheme".
        const int which = rng.below(3);
        if (which == 0)
            set_bi_option(ed, rng.below(3));
        else if (which == 1)
            set_tri_option(ed, rng.below(4));
        else if (!command_takes_mixed_only(ed.cont_cmd)) {
            ed.n_radio = N_RADIO_FIRST + rng.below(11);
            set_n_option(ed, ed.n_radio - N_RADIO_FIRST);
        }
        recalc_traj(ed);
        return "scheme";
    }
    default: {
        // v runs from 0 to 1 in steps of 1/32000, both ends included. c1n1 becomes 0.0001 at v =
        // 0, 0.0051 at 0.5 and 0.0101 at 1.
        const double v = rng.below(32001) / 32000.0;
        switch (rng.below(3)) {
        case 0:
            ed.c1n1 = 0.0001 * (1 + 100 * v);
            set_c1n1(ed, ed.c1n1);
            break;
        case 1:
            ed.cmuc = v;
            set_cmuc(ed, v);
            break;
        default:
            family_cliss(ed) = v;
            set_cliss(ed, v);
            break;
        }
        recalc_traj(ed);
        return "weight";
    }
    }
}
