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

#include <string>
#include <vector>

#include "compute/compute.h"
#include "model/trajlist.h"

// --- Menu command ids handled by apply_command.
constexpr int CMD_QUIT = 1;            // "Fin"
constexpr int CMD_LINE = 3;            // "Droite/Pol"
constexpr int CMD_CIRCLE = 4;          // "Cercle/Pol"
constexpr int CMD_START_TANGENT = 7;   // "Contraintes début" / "Tangente"
constexpr int CMD_END_TANGENT = 8;     // "Contraintes fin" / "Tangente"
constexpr int CMD_START_ZEROCURV = 9;  // "Contraintes début" / "Courbure nulle"
constexpr int CMD_END_ZEROCURV = 10;   // "Contraintes fin" / "Courbure nulle"
constexpr int CMD_START_NONE = 11;     // "Contraintes début" / "Neant"
constexpr int CMD_END_NONE = 12;       // "Contraintes fin" / "Neant"
constexpr int CMD_C2 = 13;             // "Continuité C2 "
constexpr int CMD_C2_SMOOTH = 14;      // "C2 lissante"
constexpr int CMD_C3 = 15;             // "Continuité C3"
constexpr int CMD_C3_SMOOTH = 16;      // "C3 lissante"
constexpr int CMD_ORTHO = 19;          // "Orthodromie/Pol"
constexpr int CMD_COMB = 30;           // "Affichage" / "Peigne de courbure"
constexpr int CMD_ANALYSIS = 31;       // "Affichage" / "Analyse de courbure"
constexpr int CMD_MARKERS = 32;        // "Affichage" / "Afficher les points"
constexpr int CMD_SCHEMES = 33;        // "Affichage" / "Dialogue des schémas" (handled by the shell)
constexpr int CMD_VIEW_FIT = 40;       // "Affichage" / "Ajuster à la fenêtre"
constexpr int CMD_ZOOM_IN = 41;        // "Affichage" / "Zoom avant"
constexpr int CMD_ZOOM_OUT = 42;       // "Affichage" / "Zoom arrière"
constexpr int CMD_VIEW_ACTUAL = 43;    // "Affichage" / "Taille réelle"
constexpr int CMD_OPEN = 50;           // "Fenêtre" / "Ouvrir…" (handled by the shell)
constexpr int CMD_SAVE = 51;           // "Enregistrer"
constexpr int CMD_SAVE_AS = 52;        // "Enregistrer sous…"
constexpr int CMD_EXPORT = 53;         // "Exporter…"
constexpr int CMD_RECOVER = 54;        // "Reprendre la dernière session"
constexpr int CMD_UNDO = 55;           // "Annuler"
constexpr int CMD_REDO = 56;           // "Rétablir"
constexpr int CMD_HELP = 100;          // "Aide"
constexpr int CMD_COPY = 40001;        // "Copier"

// --- Control ids of the N-segment scheme radio buttons (option = id - 1007).
constexpr int N_RADIO_FIRST = 1007;   // "degré 64..45"
constexpr int N_RADIO_6MINLC = 1015;  // "degré 6 minL-C", first of the three mixed schemes
constexpr int N_RADIO_LAST = 1017;    // "degré 65..6 minL-C"

// --- Pending command or gesture state (editor_state::pending). Any other
// command id stored there acts like PEND_IDLE.
constexpr int PEND_IDLE = 0;
constexpr int PEND_POINT = 2;      // dragging the current point
constexpr int PEND_LINE = 3;       // next left press toggles a straight line
constexpr int PEND_CIRCLE = 4;     // next left press toggles a circular arc
constexpr int PEND_START_TGT = 5;  // dragging the start tangent handle
constexpr int PEND_END_TGT = 6;    // dragging the end tangent handle
constexpr int PEND_PREC = 17;      // dragging the precision radius of the current point

// --- Results of pick_handle.
constexpr int PICK_NONE = 0;
constexpr int PICK_START_TGT = 1;
constexpr int PICK_POINT = 2;
constexpr int PICK_END_TGT = 3;

// What the last computation started from besides the points and the radii:
// the type of every node (a kept degree changes how a free C3 start is
// computed) and rows 1 of the head and the tail (the start and end
// tangents), all of which the computation overwrites, and the settings (a
// picked tangent handle sets its end's constraint before the drag
// recomputes). A document of the work holds these, so that computing it
// again gives the trajectory on the screen to the last bit.
struct calc_input {
    std::vector<int> types;
    double start_tangent[2] = {0.0, 0.0};
    double end_tangent[2] = {0.0, 0.0};
    int start_code = 0;
    int end_code = 0;
    bool recorded = false;  // a computation has run since open_editor
};

// A sample of the curve walk below (count_curve_samples): its index, the
// global parameter, the point, and the node that starts its segment.
struct curve_sample {
    int i = 0;
    double u = 0.0;
    double p[2] = {0.0, 0.0};  // the point at u (plane trajectories)
    segtraj* seg = nullptr;    // the node that starts the sample's segment
};

// A tooth of the curvature comb: from the curve point (x0, y0), in
// trajectory coordinates, to that point's pixel plus (dx, dy) pixels, along
// the normal to the outside of the bend, of length comb scale * |kappa|
// whatever the view. A sample without a defined curvature has no tooth.
struct comb_tooth {
    bool defined = false;
    double kappa = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double dx = 0.0;
    double dy = 0.0;
};

// Length in pixels of the comb's longest tooth.
constexpr double COMB_LONGEST = 80.0;

// --- Outcome of an edit and of a recomputation. The first two are the 0 / 1
// results of the editing operations; the others say why a recomputation
// was refused, in which case the edit that asked for it was undone.
enum edit_status {
    EDIT_OK = 0,
    EDIT_REFUSED = 1,       // the edit does not apply here; nothing was recomputed
    EDIT_CALC_FAILED = 2,   // the computation failed (a singular or too large system)
    EDIT_NOT_FINITE = 3,    // it gave a coefficient that is not finite
    EDIT_OUT_OF_RANGE = 4,  // a drawn coordinate lies beyond PIXEL_LIMIT
};

// --- Snapshot of the whole editor state: every field of every node (type,
// parameters, all coefficient rows with the passage point, radius,
// arc-length fields), the list's own fields, the current node and the
// evaluation cursor (by their place in the list), pending, the continuity
// command, the N-scheme radio, the weights and the settings. Restoring it
// gives back a state equal bit for bit to the one taken; the nodes are
// reused in list order, and created or released at the tail when the count
// differs. Snapshots are plain values: keep as many as needed (refused
// edits use one, an undo history may keep a list of them).
struct node_snapshot {
    int type;
    double u0;
    double len;
    double step;
    double s0;
    double slen;
    double prec;
};

struct editor_snapshot {
    int dim = 0;
    std::vector<node_snapshot> nodes;  // head to tail
    std::vector<double> coefs;         // COEF_ROWS * dim per node, in list order
    double ulen = 0.0;
    double slen = 0.0;
    double walk_s = 0.0;
    double walk_u = 0.0;
    double walk_duds = 0.0;
    double walk_step = 0.0;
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
    calc_input input;  // what the last computation started from
};

struct editor_state;
// Copies the state into snap, reusing snap's storage.
void take_snapshot(const editor_state& ed, editor_snapshot& snap);
// Puts the state back as it was when snap was taken (same dimension).
void restore_snapshot(editor_state& ed, const editor_snapshot& snap);
// Whether two snapshots hold the same state, comparing numbers bit for bit.
bool same_snapshot(const editor_snapshot& a, const editor_snapshot& b);

// How the trajectory is shown: client pixel = scale * trajectory coordinate
// + offset, the same scale on both axes. The view is not part of the
// trajectory: the computation never sees it, and a document or a snapshot of
// the trajectory does not change with it.
struct view_xf {
    double scale = 1.0;
    double off_x = 0.0;
    double off_y = 0.0;
};

// The editor's one state record. open_editor creates the empty trajectory;
// close_editor (or the destructor) releases it.
struct editor_state {
    trajlist* traj = nullptr;      // the trajectory being edited (dimension 2)
    segtraj* cur = nullptr;        // current node, or null
    int pending = PEND_IDLE;       // pending command or gesture state
    int cont_cmd = CMD_C2;         // continuity command in force, 13..16
    int n_radio = N_RADIO_6MINLC;  // selected N-segment radio, 1007..1017
    double c1n1 = 1.0;             // weights as edited in the scheme dialog
    double cmuc = 0.5;
    double cliss_c2 = 0.5;  // Cliss of the C2 family (13, 14)
    double cliss_c3 = 0.5;  // Cliss of the C3 family (15, 16)
    calc_settings settings;
    calc_input last_input;  // recorded by recalc_traj
    // The state at the start of the edit in progress, put back when its
    // recomputation is refused (kept here so that its storage is reused).
    editor_snapshot before_edit;
    view_xf view;          // 1:1 at the origin until the user zooms or pans
    bool panning = false;  // a pan drag is in progress
    double pan_x = 0.0;    // pointer position of the last pan step (client pixels)
    double pan_y = 0.0;
    bool comb = false;        // curvature comb drawn ("Peigne de courbure")
    bool markers = true;      // point markers drawn ("Afficher les points")
    // Why the last refused edit or command was refused, in French, points
    // counted from 1; empty when no reason was given.
    std::string refusal;
    double comb_scale = 0.0;  // pixels per unit of curvature of the last comb drawn
    // Storage the renderer reuses from one drawing to the next.
    std::vector<curve_sample> samples;
    std::vector<comb_tooth> teeth;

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

// Records last_input, recomputes the trajectory from traj and the settings,
// then stores the end tangent of the last segment in row 1 of the tail. The
// result says whether the trajectory can be kept: EDIT_OK, or EDIT_CALC_FAILED, EDIT_NOT_FINITE
// or EDIT_OUT_OF_RANGE (every coefficient is checked, and every coordinate
// the renderer draws: samples, handles and passage points). It restores
// nothing itself: the editing entries below put their state back, and a
// caller that changes settings directly does so with a snapshot.
edit_status recalc_traj(editor_state& ed);

// Recomputes from what the last computation started from (last_input:
// types, end tangents and constraints), so that the trajectory comes out as
// that computation left it, bit for bit; the constraints picked for the
// next computation stay in the settings.
edit_status recalc_recorded(editor_state& ed);

// Checks a computed trajectory as recalc_traj does: EDIT_OK,
// EDIT_NOT_FINITE or EDIT_OUT_OF_RANGE. Moves the evaluation cursor.
edit_status check_drawable_trajlist(trajlist* traj);

// --- Outcome of apply_command and select_continuity. COMMAND_NONE and
// COMMAND_REDRAW read as false and true.
constexpr int COMMAND_NONE = 0;     // nothing changed that shows
constexpr int COMMAND_REDRAW = 1;   // a redraw is due
constexpr int COMMAND_REFUSED = 2;  // the recomputation was refused: error sound; state as before the command

// Menu commands and the commands forwarded by the scheme dialog. Stores the
// id in pending first. Ids 13..16 run select_continuity; CMD_COMB switches
// the comb on or off, CMD_MARKERS the point markers (COMMAND_REDRAW).
int apply_command(editor_state& ed, int id);

// Continuity selection, id 13..16: prepare_continuity, then for 15 and 16
// set_n_option (n_radio - 1007), then recalc_traj. COMMAND_REDRAW, or
// COMMAND_REFUSED with the state as before (cont_cmd and settings included).
int select_continuity(editor_state& ed, int id);

// The setting steps of a continuity selection, for a shell that runs the
// remaining steps itself (the N-scheme choice in its dialog, then one
// recalc_traj): pending := id, cont_cmd := id, cont_type, c1n1, family Cliss
// and cmuc into the settings, and for 16 n_radio moved to 1015 when it lies
// outside 1015..1017. Neither sets n_option nor recomputes. Such a shell calls
// it in place of apply_command for ids 13..16, so that the trajectory is
// recomputed once.
void prepare_continuity(editor_state& ed, int id);

// --- Picking and editing. Positions are doubles; where a position is passed
// by reference it is overwritten with the position that was found. Results
// are EDIT_OK for success and EDIT_REFUSED for an edit that does not apply
// (nothing changed in the trajectory; a pick may have moved cur). An edit
// whose recomputation is refused returns that status (EDIT_CALC_FAILED ..
// EDIT_OUT_OF_RANGE) with the whole state, cur and pending included, as it
// was before the call.

// Handle position of a node: (trunc(30 * row1.x + row0.x), trunc(30 * row1.y + row0.y)).
// Returns false, leaving hx, hy unchanged, when a coordinate is not finite or
// not representable as a pixel.
bool handle_pos(const segtraj* node, int& hx, int& hy);
// The pixel of the handle under a view: the handle row0 + 30 * row1 is a
// trajectory position, mapped and then truncated.
bool handle_pos(const view_xf& v, const segtraj* node, int& hx, int& hy);

int pick_point(editor_state& ed, double& x, double& y);
// The handles are candidates at their pixel under the view (handle_pos with
// ed.view), mapped back to trajectory coordinates; a handle drawn on the
// pixel of the nearest point is hidden under it and is no candidate.
int pick_handle(editor_state& ed, double& x, double& y);  // PICK_NONE .. PICK_END_TGT
int pick_curve(editor_state& ed, double& x, double& y);

// Adding at either end is refused only when the new point would coincide
// with the end point it is attached to.
edit_status add_head(editor_state& ed, double x, double y);
edit_status add_tail(editor_state& ed, double x, double y);
edit_status insert_on_curve(editor_state& ed, double& x, double& y);
edit_status delete_point(editor_state& ed, double& x, double& y);

// Drags: a move that would make the current point coincide with a
// neighbour, or an arc through it collinear, is refused (EDIT_REFUSED) and
// leaves the point where it is; so is a move whose recomputation is refused.
// A move that changes nothing is EDIT_OK.
edit_status move_point(editor_state& ed, double x, double y);
edit_status drag_prec(editor_state& ed, double x, double y);
edit_status drag_start_tgt(editor_state& ed, double x, double y);
edit_status drag_end_tgt(editor_state& ed, double x, double y);

edit_status toggle_line(editor_state& ed, double x, double y);
edit_status toggle_circle(editor_state& ed, double x, double y);

// --- Gesture entries. They take pointer positions in client pixels and map
// them through the view before any pick or edit; warp targets are client
// pixels. A warp whose target lies outside the platform's 16-bit pointer
// coordinates is turned into a redraw only.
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
// In the four drag states: GESTURE_REDRAW, or GESTURE_FAIL when the move was
// refused (the drag goes on from where the last accepted move left it);
// while panning GESTURE_REDRAW; otherwise GESTURE_NONE.
gesture_outcome pointer_move(editor_state& ed, double x, double y);
// Also ends a pan.
void button_release(editor_state& ed);

// Pan drag (middle button, or Space + left button): from begin_pan to
// end_pan every pointer_move shifts the view by the pointer's step and edits
// nothing; pending is left as it is.
void begin_pan(editor_state& ed, double x, double y);
void end_pan(editor_state& ed);

// --- View operations. Zoom is bounded so that the view keeps every node
// (passage points, segment starts, handles) within VIEW_COORD_LIMIT pixels of
// the origin, well inside what the renderer draws, and its scale within
// VIEW_MIN_SCALE .. VIEW_MAX_SCALE, and its offset below VIEW_MAX_OFFSET
// (where pixels are still resolved exactly); a change past those bounds is refused
// and leaves the view as it was (false).
constexpr double VIEW_ZOOM_STEP = 1.25;  // factor of one wheel notch or menu step
constexpr double VIEW_MIN_SCALE = 1e-6;
constexpr double VIEW_MAX_SCALE = 1e6;
constexpr double VIEW_COORD_LIMIT = 1e8;
constexpr double VIEW_MAX_OFFSET = 1e12;
constexpr double VIEW_FIT_MARGIN = 0.05;  // of the client size, on every side

void to_screen(const view_xf& v, double x, double y, double& sx, double& sy);
void to_traj(const view_xf& v, double sx, double sy, double& x, double& y);
// trunc of to_screen, false when a coordinate is no pixel (to_pixel).
bool view_pixel(const view_xf& v, double x, double y, int& px, int& py);
// Whether a view keeps the scene within the bounds above.
bool view_allowed(const editor_state& ed, const view_xf& v);

// Multiplies the scale by factor around the client point (sx, sy): the
// trajectory point under it stays under it.
bool zoom_view(editor_state& ed, double sx, double sy, double factor);
// Zoom by wheel notches (fractions allowed): VIEW_ZOOM_STEP per notch away
// from the user (positive), its inverse towards.
bool wheel_view(editor_state& ed, double sx, double sy, double notches);
// Shifts the view by (dx, dy) client pixels.
bool pan_view(editor_state& ed, double dx, double dy);
// Shows the whole drawing (trajectory, markers, handles, comb) centred in a
// client area of width x height pixels with VIEW_FIT_MARGIN on every side;
// what keeps its size in pixels (crosses, arrow heads, teeth) takes its room
// first, up to half of it. A
// drawing without extent (one point) keeps the scale and is centred. False
// for an empty trajectory or an empty client area.
bool fit_view(editor_state& ed, int width, int height);
// Back to 1:1 at the origin.
void reset_view(editor_state& ed);
// For a newly opened document: 1:1 at the origin when the drawing fits the
// client area that way, else fit_view. Returns true (redraw).
bool fit_view_if_outside(editor_state& ed, int width, int height);
// The "Affichage" commands 40..43 on a client area of width x height pixels;
// zoom in and out act around its centre. pending is left as it is (a view
// change is no edit). Returns whether the view changed.
bool view_command(editor_state& ed, int id, int width, int height);

// --- Line-drawing surface: the calls in the order they were made.
constexpr int SURF_MOVE = 0;
constexpr int SURF_LINE = 1;
constexpr int SURF_PEN = 2;  // x is the pen of the lines that follow

// Pens of the surface. Lines start with PEN_CURVE.
constexpr int PEN_CURVE = 0;  // the default pen, black
constexpr int PEN_COMB = 1;   // light grey

struct surface_op {
    int op;  // SURF_MOVE, SURF_LINE or SURF_PEN
    int x;
    int y;
    friend bool operator==(const surface_op&, const surface_op&) = default;
};

struct surface {
    std::vector<surface_op> ops;
};

void move_to(surface& s, int x, int y);
void line_to(surface& s, int x, int y);
void select_pen(surface& s, int pen);

// --- Renderer. Non-finite or unrepresentable coordinates are never drawn:
// such a sample breaks the polyline, and a marker or handle that cannot be
// placed is left out. A zero tangent draws the handle line without arrow head.
// Every position drawn goes through the view (view_pixel); the precision
// radius and the handles scale with it, the crosses and arrow heads keep
// their size in pixels, as does the comb. With the comb on, the comb is
// drawn first in PEN_COMB, then PEN_CURVE is selected again for the scene;
// with it off no pen is selected.
void draw_traj(editor_state& ed, surface& s);  // with ed.view
void draw_traj(editor_state& ed, const view_xf& v, surface& s);

// The comb's teeth at the samples; returns the scale, COMB_LONGEST over the
// largest |kappa|, or 0 (and teeth of no length) when the curve is straight.
double calc_comb(const std::vector<curve_sample>& samples, std::vector<comb_tooth>& teeth);
// Each tooth from its point's pixel under the view, then the polyline
// through the tooth ends, broken where a tooth is missing or cannot be drawn.
void draw_comb(surface& s, const std::vector<comb_tooth>& teeth, const view_xf& v);
void draw_cross(surface& s, int x, int y);
void draw_hexagon(surface& s, int x, int y, int r);
void draw_handle(surface& s, const segtraj* node);  // at 1:1
void draw_handle(surface& s, const segtraj* node, const view_xf& v);

// --- Samples along the trajectory, as the renderer draws it and pick_curve
// searches it: u = i * ulen / count for i = 0..count, where count is 200 up
// to 20 segments and 10 per segment beyond (so that a long trajectory is
// drawn as a curve, not as chords that miss its points). The walk carries
// the segment of the previous sample forward, so a whole walk is linear in
// segments plus samples. The trajectory needs at least 2 nodes.
constexpr int CURVE_SAMPLES = 200;
constexpr int CURVE_SAMPLE_SEGMENTS = 20;  // up to this many: CURVE_SAMPLES in all
constexpr int SAMPLES_PER_SEGMENT = 10;    // beyond it: this many per segment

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
// Every sample of a whole walk, 0 to count, into out (cleared first).
void collect_curve_samples(trajlist* traj, std::vector<curve_sample>& out);
