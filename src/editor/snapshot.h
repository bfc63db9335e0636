#pragma once

// Snapshots of the whole editor state, for refused edits and undo.

#include <vector>

#include "compute/compute.h"
#include "editor/calc_input.h"
#include "motion/motion_limits.h"

// Snapshot of the whole editor state: every field of every node (type,
// parameters, all coefficient rows with the passage point, radius,
// arc-length fields), the list's own fields, the current node and the
// evaluation cursor (by their place in the list), pending, the continuity
// command, the N-scheme radio, the weights, the settings, the machine limits
// and the reference's (whether it is on and its settings; restoring
// recomputes its trajectory from the restored points). Restoring it gives
// back a state equal bit for bit to the one taken; the nodes are
// reused in list order, and created or released at the tail when the count
// differs. Snapshots are plain values: keep as many as needed (refused
// edits use one, an undo history may keep a list of them).
struct node_snapshot {
    int type;
    double u0;
    double len;
    double s0;
    double slen;
    double prec;
    std::size_t arcs;  // panels of its arc-length table
};

struct editor_snapshot {
    int dim = 0;
    std::vector<node_snapshot> nodes;  // head to tail
    std::vector<double> coefs;         // COEF_ROWS * dim per node, in list order
    std::vector<arc_panel> arcs;       // the nodes' arc-length panels, in list order
    double ulen = 0.0;
    double slen = 0.0;
    double walk_s = 0.0;
    double walk_u = 0.0;
    double walk_duds = 0.0;
    int walk_panel = 0;
    int cursor = -1;  // place of the evaluation cursor, -1 for none
    int cur = -1;     // place of the current node, -1 for none
    int pending = 0;
    int cont_cmd = 0;
    int n_radio = 0;
    double c1n1 = 0.0;
    double cmuc = 0.0;
    double cliss_c2 = 0.0;
    double cliss_c3 = 0.0;
    calc_settings settings;
    motion_limits motion;
    calc_input input;  // what the last computation started from
    bool reference_on = false;
    calc_settings reference_settings;
};

struct editor_state;
// Copies the state into snap, reusing snap's storage.
void take_snapshot(const editor_state& ed, editor_snapshot& snap);
// Puts the state back as it was when snap was taken (same dimension).
void restore_snapshot(editor_state& ed, const editor_snapshot& snap);
// Whether two settings are the same, comparing numbers bit for bit.
bool same_settings(const calc_settings& a, const calc_settings& b);
// Whether two snapshots hold the same state, comparing numbers bit for bit.
bool same_snapshot(const editor_snapshot& a, const editor_snapshot& b);
