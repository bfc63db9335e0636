#pragma once

// Interactive editor: the editor state and computation settings, picking and
// editing of points, handles and segment types, the mouse gesture state
// machine and the renderer. No window system here: the shell passes pointer
// positions and modifier keys in, acts on the returned outcomes, and binds the
// drawing surface (a recorded list of move_to / line_to calls) to a window or
// a metafile by replaying it.
//
// The editor state is one plain record owned by the shell (for instance a
// static object next to its window procedures) and passed explicitly to every
// entry; the editor keeps no global state of its own.

#include <vector>

#include "compute/compute.h"
#include "model/trajlist.h"

// --- Menu command ids handled by apply_command.
constexpr int CMD_QUIT = 1;             // "Fin"
constexpr int CMD_LINE = 3;             // "Droite/Pol"
constexpr int CMD_CIRCLE = 4;           // "Cercle/Pol"
constexpr int CMD_START_TANGENT = 7;    // "Contraintes début" / "Tangente"
constexpr int CMD_END_TANGENT = 8;      // "Contraintes fin" / "Tangente"
constexpr int CMD_START_ZEROCURV = 9;   // "Contraintes début" / "Courbure nulle"
constexpr int CMD_END_ZEROCURV = 10;    // "Contraintes fin" / "Courbure nulle"
constexpr int CMD_START_NONE = 11;      // "Contraintes début" / "Neant"
constexpr int CMD_END_NONE = 12;        // "Contraintes fin" / "Neant"
constexpr int CMD_C2 = 13;              // "Continuité C2 "
constexpr int CMD_C2_SMOOTH = 14;       // "C2 lissante"
constexpr int CMD_C3 = 15;              // "Continuité C3"
constexpr int CMD_C3_SMOOTH = 16;       // "C3 lissante"
constexpr int CMD_ORTHO = 19;           // "Orthodromie/Pol"
constexpr int CMD_HELP = 100;           // "Aide"
constexpr int CMD_COPY = 40001;         // "Copier"

// --- Control ids of the N-segment scheme radio buttons (option = id - 1007).
constexpr int N_RADIO_FIRST = 1007;   // "degré 64..45"
constexpr int N_RADIO_6MINLC = 1015;  // "degré 6 minL-C", first of the three mixed schemes
constexpr int N_RADIO_LAST = 1017;    // "degré 65..6 minL-C"

// --- Pending command or gesture state (editor_state::pending). Any other
// command id stored there acts like PEND_IDLE.
constexpr int PEND_IDLE = 0;
constexpr int PEND_POINT = 2;       // dragging the current point
constexpr int PEND_LINE = 3;        // next left press toggles a straight line
constexpr int PEND_CIRCLE = 4;      // next left press toggles a circular arc
constexpr int PEND_START_TGT = 5;   // dragging the start tangent handle
constexpr int PEND_END_TGT = 6;     // dragging the end tangent handle
constexpr int PEND_PREC = 17;       // dragging the precision radius of the current point

// --- Results of pick_handle.
constexpr int PICK_NONE = 0;
constexpr int PICK_START_TGT = 1;
constexpr int PICK_POINT = 2;
constexpr int PICK_END_TGT = 3;

// The editor's one state record. open_editor creates the empty trajectory;
// close_editor (or the destructor) releases it.
struct editor_state {
    trajlist* traj = nullptr;  // the trajectory being edited (dimension 2)
    segtraj* cur = nullptr;    // current node, or null
    int pending = PEND_IDLE;   // pending command or gesture state
    int cont_cmd = CMD_C2;     // continuity command in force, 13..16
    int n_radio = N_RADIO_6MINLC;  // selected N-segment radio, 1007..1017
    double c1n1 = 1.0;         // weights as edited in the scheme dialog
    double cmuc = 0.5;
    double cliss_c2 = 0.5;     // Cliss of the C2 family (13, 14)
    double cliss_c3 = 0.5;     // Cliss of the C3 family (15, 16)
    calc_settings settings;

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

// --- The nine setters of calc_settings: each stores its argument, nothing else.
void set_cliss(editor_state& ed, double v);
void set_c1n1(editor_state& ed, double v);
void set_cmuc(editor_state& ed, double v);
void set_bi_option(editor_state& ed, int v);
void set_tri_option(editor_state& ed, int v);
void set_n_option(editor_state& ed, int v);
void set_cont_type(editor_state& ed, int v);
void set_start_code(editor_state& ed, int cmd);  // 7 -> 1, 9 -> -1, 11 -> 0, others ignored
void set_end_code(editor_state& ed, int cmd);    // 8 -> 1, 10 -> -1, 12 -> 0, others ignored
// The menu command of the start or end constraint in force (7, 9, 11 and
// 8, 10, 12 as above), 0 for a code without one.
int start_code_command(const editor_state& ed);
int end_code_command(const editor_state& ed);

// Smoothing weight of the family of the continuity command in force:
// cliss_c2 while cont_cmd < 15, else cliss_c3. The reference may be assigned.
double& family_cliss(editor_state& ed);
double family_cliss(const editor_state& ed);

// Recomputes the trajectory from traj and the settings, then stores the end
// tangent of the last segment in row 1 of the tail.
void recalc_traj(editor_state& ed);

// Menu commands and the commands forwarded by the scheme dialog. Stores the
// id in pending first; returns true when a redraw is due. Ids 13..16 run
// select_continuity.
bool apply_command(editor_state& ed, int id);

// Continuity selection, id 13..16: prepare_continuity, then for 15 and 16
// set_n_option (n_radio - 1007), then recalc_traj. Returns true (redraw).
bool select_continuity(editor_state& ed, int id);

// The setting steps of a continuity selection, for a shell that runs the
// remaining steps itself (the N-scheme choice in its dialog, then one
// recalc_traj): pending := id, cont_cmd := id, cont_type, c1n1, family Cliss
// and cmuc into the settings, and for 16 n_radio moved to 1015 when it lies
// outside 1015..1017. Neither sets n_option nor recomputes. Such a shell calls
// it in place of apply_command for ids 13..16, so that the trajectory is
// recomputed once.
void prepare_continuity(editor_state& ed, int id);

// --- Picking and editing. Positions are doubles; where a position is passed
// by reference it is overwritten with the position that was found. Int
// results are 0 for success and 1 for failure (refused edit, nothing changed
// in the trajectory), unless stated.

// Handle position of a node: (trunc(30 * row1.x + row0.x), trunc(30 * row1.y + row0.y)).
// Returns false, leaving hx, hy unchanged, when a coordinate is not finite or
// not representable as a pixel.
bool handle_pos(const segtraj* node, int& hx, int& hy);

int pick_point(editor_state& ed, double& x, double& y);
int pick_handle(editor_state& ed, double& x, double& y);  // PICK_NONE .. PICK_END_TGT
int pick_curve(editor_state& ed, double& x, double& y);

// Adding at either end is refused only when the new point would coincide
// with the end point it is attached to.
int add_head(editor_state& ed, double x, double y);
int add_tail(editor_state& ed, double x, double y);
int insert_on_curve(editor_state& ed, double& x, double& y);
int delete_point(editor_state& ed, double& x, double& y);

// Drags: a move that would make the current point coincide with a
// neighbour, or an arc through it collinear, leaves the point where it is.
void move_point(editor_state& ed, double x, double y);
void drag_prec(editor_state& ed, double x, double y);
void drag_start_tgt(editor_state& ed, double x, double y);
void drag_end_tgt(editor_state& ed, double x, double y);

int toggle_line(editor_state& ed, double x, double y);
int toggle_circle(editor_state& ed, double x, double y);

// --- Gesture entries.
constexpr int GESTURE_NONE = 0;    // nothing to do (the shell may pass the message on)
constexpr int GESTURE_FAIL = 1;    // refused: play the error sound
constexpr int GESTURE_WARP = 2;    // success: move the pointer to (x, y) and redraw
constexpr int GESTURE_REDRAW = 3;  // success: redraw only

struct gesture_outcome {
    int kind = GESTURE_NONE;
    int x = 0;  // pointer target (client coordinates) for GESTURE_WARP
    int y = 0;
};

// ctrl_shift: Ctrl and Shift both held (keyboard state); ctrl, shift: the
// modifier bits of the press itself. Rows are tested in that order.
gesture_outcome press_left(editor_state& ed, double x, double y, bool ctrl_shift, bool ctrl, bool shift);
gesture_outcome press_right(editor_state& ed, double x, double y, bool ctrl_shift, bool ctrl, bool shift);
// Returns true in the four drag states (a redraw is due).
bool pointer_move(editor_state& ed, double x, double y);
void button_release(editor_state& ed);

// --- Line-drawing surface: the calls in the order they were made.
constexpr int SURF_MOVE = 0;
constexpr int SURF_LINE = 1;

struct surface_op {
    int op;  // SURF_MOVE or SURF_LINE
    int x;
    int y;
    friend bool operator==(const surface_op&, const surface_op&) = default;
};

struct surface {
    std::vector<surface_op> ops;
};

void move_to(surface& s, int x, int y);
void line_to(surface& s, int x, int y);

// --- Renderer. Non-finite or unrepresentable coordinates are never drawn:
// such a sample breaks the polyline, and a marker or handle that cannot be
// placed is left out. A zero tangent draws the handle line without arrow head.
void draw_traj(editor_state& ed, surface& s);
void draw_cross(surface& s, int x, int y);
void draw_hexagon(surface& s, int x, int y, int r);
void draw_handle(surface& s, const segtraj* node);

// --- Samples along the trajectory, as the renderer draws it and pick_curve
// searches it: u = i * ulen / count for i = 0..count, where count is 200 up
// to 20 segments and 10 per segment beyond (so that a long trajectory is
// drawn as a curve, not as chords that miss its points). The walk carries
// the segment of the previous sample forward, so a whole walk is linear in
// segments plus samples. The trajectory needs at least 2 nodes.
constexpr int CURVE_SAMPLES = 200;
constexpr int CURVE_SAMPLE_SEGMENTS = 20;    // up to this many: CURVE_SAMPLES in all
constexpr int SAMPLES_PER_SEGMENT = 10;      // beyond it: this many per segment

struct curve_sample {
    int i = 0;
    double u = 0.0;
    double p[2] = {0.0, 0.0};  // the point at u (plane trajectories)
    segtraj* seg = nullptr;    // the node that starts the sample's segment
};

struct curve_walk {
    trajlist* traj = nullptr;
    int count = 0;  // index of the last sample
    int next = 0;   // index of the next sample
    double step = 0.0;
};

int count_curve_samples(const trajlist* traj);
// Rewinds the sequential evaluator; the walk starts at sample first.
curve_walk start_curve_walk(trajlist* traj, int first);
// The next sample, or false when the walk has passed sample count.
bool next_curve_sample(curve_walk& walk, curve_sample& out);
