#pragma once

// The editor state, its opening and closing.

#include <string>
#include <vector>

#include "compute/compute.h"
#include "editor/calc_input.h"
#include "editor/comb.h"
#include "editor/command_ids.h"
#include "editor/curve_walk.h"
#include "editor/pending.h"
#include "editor/snapshot.h"
#include "editor/view_xf.h"
#include "eval/curve_distance.h"
#include "model/trajlist.h"
#include "motion/motion_limits.h"

// The limits of a small machine, the work's limits until the user changes
// them: feed 100 mm/s, 150 mm/s per axis, 2000 mm/s^2 per axis, jerk
// 50000 mm/s^3 per axis when limited (not at first), 1 mm per unit, samples
// every millisecond.
motion_limits default_motion_limits();

// The editor's one state record. open_editor creates the empty trajectory;
// close_editor (or the destructor) releases it.
struct editor_state {
    trajlist* traj = nullptr;      // the trajectory being edited (dimension 2)
    segtraj* cur = nullptr;        // current node, or null
    int pending = PEND_IDLE;       // pending command or gesture state
    int cont_cmd = CMD_C2;         // continuity command in force (CONTINUITY_COMMANDS)
    int n_radio = N_RADIO_6MINLC;  // selected N-segment radio, 1007..1017
    double c1n1 = 1.0;             // weights as edited in the scheme dialog
    double cmuc = 0.5;
    double cliss_c2 = 0.5;  // Cliss of the C2 family (13, 14, 20)
    double cliss_c3 = 0.5;  // Cliss of the C3 family (15, 16, 21)
    calc_settings settings;
    // The machine that follows the trajectory: part of the work, saved with
    // it and taken back by undo.
    motion_limits motion = default_motion_limits();
    calc_input last_input;  // recorded by recalc_traj
    // The state at the start of the edit in progress, put back when its
    // recomputation is refused (kept here so that its storage is reused).
    editor_snapshot before_edit;
    view_xf view;          // 1:1 at the origin until the user zooms or pans
    bool panning = false;  // a pan drag is in progress
    // A drag under a tolerance type is solving with the warm start
    // (begin_warm_drag .. end_warm_drag).
    bool warm_drag = false;
    double pan_x = 0.0;    // pointer position of the last pan step (client pixels)
    double pan_y = 0.0;
    bool comb = false;        // curvature comb drawn ("Peigne de courbure")
    bool markers = true;      // point markers drawn ("Afficher les points")
    double comb_scale = 0.0;  // pixels per unit of curvature of the last comb drawn
    // Why the last refused edit or press was refused, in French, points
    // counted from 1 ("les points 3 et 4 sont confondus"); set by every
    // refusal and cleared by every accepted edit or press.
    std::string refusal;
    // Storage the renderer reuses from one drawing to the next. The samples
    // of the curve walk are those of the trajectory as it is when
    // samples_walked is set: the check of every accepted computation leaves
    // them (recalc_traj), and a drawing walks the curve itself otherwise.
    std::vector<curve_sample> samples;
    bool samples_walked = false;
    std::vector<comb_tooth> teeth;
    // The reference: other settings computed on the same points after every
    // computation of the trajectory, drawn under it (see reference.h).
    bool reference_on = false;
    calc_settings reference_settings;
    trajlist* reference = nullptr;  // its own trajectory, once it has been on
    bool reference_ok = false;      // computed and drawable from the points in force
    curve_distance reference_distance;  // to the trajectory, when reference_ok and measured
    bool reference_due = false;         // its distance is measured when the drag ends
    curve_distance_work reference_work;
    std::vector<curve_sample> reference_samples;  // its walk, while reference_ok
    std::vector<comb_tooth> reference_teeth;

    editor_state() = default;
    editor_state(const editor_state&) = delete;
    editor_state& operator=(const editor_state&) = delete;
    ~editor_state();
};

// Resets every field to its default and creates the empty trajectory
// (releasing any previous one).
void open_editor(editor_state& ed);
// Releases the trajectory; traj and cur become null.
void close_editor(editor_state& ed);
