#pragma once

// The program: the main window, its menu, mouse routing, painting, the
// clipboard copy, the help window and the error sound, and the modeless
// scheme dialog. Written in Win32 terms: built on the platform's own
// <windows.h> for Windows, on the Win32-style layer elsewhere.

#include <atomic>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "eval/eval.h"
#include "work/curv_plot.h"
#include "work/export.h"
#include "work/files.h"
#include "work/history.h"
#include "work/motion_work.h"
#include "work/session_writer.h"
#include "work/sessions.h"
#include "work/plot_mark.h"
#include "work/plot_view.h"
#include "work/profile_plot.h"
#include "work/work_document.h"
#include "shell/arc_memo.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "win32/win32.h"
#endif

// --- Resources: the tables of resources.h, registered with the layer by
// register_resources; in the Windows executable, compiled resources.
inline constexpr const char* MAIN_CLASS = "Orvanel";  // class name and window title
inline constexpr const char* MENU_NAME = "MenuSpline";
inline constexpr const char* ACCEL_NAME = "AccelSpline";            // the menu's keyboard shortcuts
inline constexpr const char* ANALYSIS_ACCEL_NAME = "AccelAnalyse";  // the analysis window's
inline constexpr int IDD_SCHEMES = 101;
inline constexpr int IDD_SESSIONS = 102;  // "Reprendre une session…"

// Controls of the sessions dialog: the label above the list, and one radio
// button per session shown, newest first (the unused ones hidden).
inline constexpr int IDC_SESSIONS_LABEL = 1100;
inline constexpr int IDC_SESSION_FIRST = 1101;
inline constexpr int SHOWN_SESSIONS = 10;
inline constexpr int IDC_SESSION_LAST = IDC_SESSION_FIRST + SHOWN_SESSIONS - 1;

// Control ids of the scheme dialog.
inline constexpr int IDC_BI_N = 1000;     // "Cf. N-segm." (two segments)
inline constexpr int IDC_BI_56 = 1001;    // "degré 5-6"
inline constexpr int IDC_BI_65 = 1002;    // "degré 6-5"
inline constexpr int IDC_TRI_N = 1003;    // "Cf. N-segm." (three segments)
inline constexpr int IDC_TRI_546 = 1004;  // "degré 5-4-6"
inline constexpr int IDC_TRI_555 = 1005;  // "degré 5-5-5"
inline constexpr int IDC_TRI_645 = 1006;  // "degré 6-4-5"
// The N-segment radios are the editor's ids: N_RADIO_FIRST + n_option.
inline constexpr int IDC_N_FIRST = N_RADIO_FIRST;        // "degré 64..45"
inline constexpr int IDC_N_6MINC = N_RADIO_FIRST + 2;    // "degré 6 minC"
inline constexpr int IDC_N_656MINC = N_RADIO_FIRST + 4;  // "degré 65..6 minC"
inline constexpr int IDC_N_656MINL = N_RADIO_FIRST + 7;  // "degré 65..6 minL"
inline constexpr int IDC_N_6MINLC = N_RADIO_6MINLC;      // "degré 6 minL-C"
inline constexpr int IDC_N_5MINLC = N_RADIO_6MINLC + 1;  // "degré 5 minL-C"
inline constexpr int IDC_N_LAST = N_RADIO_LAST;          // "degré 65..6 minL-C"
inline constexpr int IDC_WEIGHT_VALUE = 1018;            // value of bar 1019
inline constexpr int IDC_WEIGHT_BAR = 1019;              // C1N1 or Cmuc
inline constexpr int IDC_WEIGHT_LABEL = 1020;            // "C1N1" or "Cmuc"
inline constexpr int IDC_CLISS_LABEL = 1021;             // "Cliss"
inline constexpr int IDC_CLISS_BAR = 1022;
inline constexpr int IDC_CLISS_VALUE = 1023;

// Command the main window sends to the dialog for "C2 lissante": show the
// Cliss bar with its value.
inline constexpr int CMD_SHOW_CLISS = 18;

inline constexpr int SCROLL_MAX = 32000;
inline constexpr int SCROLL_PAGE = 1600;  // SCROLL_MAX / 20

// The wave file of the error sound.
inline constexpr const char* ERROR_SOUND = "c:\\windows\\S_error.wav";

// The help window's text: the 43 lines of the mouse bindings and the C3
// rules, each ended by CR LF, then a second section on what the program
// added since (files, undo, view, comb and analysis, shortcuts).
extern const char* const help_text;
inline constexpr int HELP_WIDTH = 400;
inline constexpr int HELP_HEIGHT = 200;

// Margin of the empty window's hint; child id of the status line.
inline constexpr int HINT_MARGIN = 10;
inline constexpr int IDC_STATUS = 200;

// --- Placement of the other windows (window_places.cpp).
// Moves a top-level window beside the main window: at its right, else at its
// left, else at the right of the screen, below the scheme dialog when the
// dialog is on that side already; its frame stays on the screen's work area.
void place_beside_main(HWND w);
// "Dialogue des schémas": shows the scheme dialog again (restored when it
// was minimised) and gives it the focus.
void show_scheme_dialog();

// Makes the menu and the dialog template available to the window
// functions (the Windows executable carries them as compiled resources).
void register_resources();

// --- Status line (status_line.cpp): a child window along the bottom of the
// main window's client area with the pointer's position in trajectory units,
// the number of points, the arc length, the zoom and, for a few seconds, the
// reason of the last refusal.
inline constexpr const char* STATUS_CLASS = "OrvanelEtat";
inline constexpr int STATUS_HEIGHT = 20;
inline constexpr UINT_PTR REFUSAL_TIMER = 1;
inline constexpr UINT REFUSAL_SHOWN_MS = 4000;
// The one-line hint the empty window shows.
inline constexpr const char* EMPTY_HINT =
    "Ctrl + clic droit : placer le premier point (F1 : aide)";

LRESULT CALLBACK status_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Registers the status line's class (before the main window is created).
void register_status_class(HINSTANCE instance);
// The status line's text as it is shown now.
std::string status_text();
// The pointer moved over the drawing, at a client position.
void note_pointer(double x, double y);
// The arc length of the trajectory (0 below two points), measured with its
// arc-length table once after every change shown (invalidate_views forgets
// it; a pointer move that changes nothing measures nothing), for the status
// line and the comparison's line alike.
double work_arc_length();
// The error sound, and the reason of the refusal (the editor's, when it
// gave one) in the status line for REFUSAL_SHOWN_MS.
void signal_refusal();
// The part of the main window's client area the drawing takes: all of it
// but the status line.
RECT drawing_rect();

// --- Curvature analysis window (analysis_wnd_proc.cpp; what it plots is in
// work/curv_plot.h). Its WM_COMMAND CMD_COPY (Ctrl+C while it has the
// focus) copies its drawing.
inline constexpr const char* ANALYSIS_CLASS = "OrvanelAnalyse";
inline constexpr const char* ANALYSIS_TITLE = "Analyse de courbure";
inline constexpr int ANALYSIS_WIDTH = 600;
inline constexpr int ANALYSIS_HEIGHT = 400;

LRESULT CALLBACK analysis_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// "Analyse de courbure": creates the window or brings it forward.
void show_analysis();
// Draws the analysis of the current trajectory on a device context of the
// given client size.
void draw_analysis(HDC hdc, int width, int height);
// Redraw requests for the main window and, when it is shown, the analysis
// window: after every recomputation.
void invalidate_views();
// A drag along the horizontal axis of a plot window: the pointer's x and
// the span shown when the button went down.
struct plot_drag {
    bool on = false;
    int x = 0;
    plot_span from;
};
// The analysis window's plots: the arc-length span shown (wheel zoom, drag),
// the cursor under the pointer, a drag in progress, the plots as last drawn
// (where the pointer lands), whether analysis_view still matches the
// trajectory and its resolution, and storage for the drawings.
struct analysis_plots {
    plot_span span;
    curv_cursor cursor;
    plot_drag drag;
    plot_view kappa;
    plot_view dkappa;
    bool fresh = false;
    int resolution = 0;
    plot_ticks ticks;
    std::vector<int> marks;
};
// Creates a plot window of its own class (resizable, white) or brings it
// forward, and asks for its redraw.
void show_plot_window(HWND& window, const char* cls, const char* title, int width, int height, WNDPROC proc);
// The messages of a plot window: painted by draw at its client size,
// redrawn when resized, hidden when closed, its drawing (draw_window)
// copied by CMD_COPY.
LRESULT plot_window_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, void (*draw)(HDC, int, int),
                            void (*draw_window)(HDC));
// The client coordinates a mouse message carries.
int message_x(LPARAM lparam);
int message_y(LPARAM lparam);
// The plot of a window's plots under client point (x, y), or none.
const plot_view* plot_under(const plot_view* const* plots, int count, int x, int y);
// WM_MOUSEWHEEL over one of the plots (the pointer in screen coordinates):
// zooms span (within 0..whole) around the pointer's x and asks for the
// window's redraw; false, with nothing done, off the plots or when whole is
// not positive.
bool plot_wheel(HWND hwnd, WPARAM wparam, LPARAM lparam, const plot_view* const* plots, int count, plot_span& span,
                double whole);
// WM_LBUTTONDOWN at client x: a drag starts when the pointer is on a plot.
void plot_press(plot_drag& drag, bool on_plot, int x, const plot_span& span);
// WM_MOUSEMOVE at client x: while the drag is on and the button down, moves
// span (within 0..whole) by the pointer's way since the press, sets every
// plot's horizontal axis to it and asks for the window's redraw; a move
// without the button ends the drag.
void plot_drag_to(HWND hwnd, WPARAM wparam, int x, plot_drag& drag, plot_span& span, double whole,
                  plot_view* const* plots, int count);
// Puts a drawing on the clipboard as an enhanced metafile.
void copy_drawing(HWND owner, void (*draw)(HDC hdc));
// Drag frame timing (frame_log.cpp), active when ORVANEL_FRAME_LOG names a
// file: FRAME_MOVE at a pointer move of a drag, FRAME_MOVED after its edit,
// FRAME_START before the records of a repaint, FRAME_RECORDED after them,
// FRAME_REPLAYED after their replay, FRAME_PAINTED at the end of the repaint.
enum frame_stage { FRAME_MOVE, FRAME_MOVED, FRAME_START, FRAME_RECORDED, FRAME_REPLAYED, FRAME_PAINTED };
void frame_mark(frame_stage s);


// --- Motion (motion_commands.cpp, profile_wnd_proc.cpp): the menu
// "Mouvement", the plan of the work made off the interface thread after
// every recomputation, the curve coloured by speed, the speed profile
// window and the export of the timed samples.
inline constexpr int CMD_EXPORT_MOTION = 57;  // "Fenêtre" / "Exporter le mouvement…"
inline constexpr int CMD_LIMITS = 60;         // "Mouvement" / "Limites de la machine…"
inline constexpr int CMD_PROFILE = 61;        // "Mouvement" / "Profil de vitesse"
inline constexpr int CMD_SPEED_COLOUR = 62;   // "Mouvement" / "Couleur selon la vitesse"
// Posted to the main window by the planner's thread when a plan is finished.
inline constexpr UINT WM_MOTION_PLANNED = WM_USER + 1;
inline constexpr const char* PROFILE_CLASS = "OrvanelProfil";
inline constexpr const char* PROFILE_TITLE = "Profil de vitesse";
inline constexpr int PROFILE_WIDTH = 640;
inline constexpr int PROFILE_HEIGHT = 680;

// Hands the work to the planner (nothing when the trajectory and the
// limits are those of the last plan asked); the drawing goes on at once.
// During a drag the work is handed over only while a plan is on view (the
// speed colours or the profile window, planner_shown); otherwise
// plan_deferred is set and the drag's release hands it over.
void plan_in_background();
bool planner_shown();
// WM_MOTION_PLANNED: takes the finished plan, shows its time in the
// caption, redraws the profile window and the coloured curve.
void show_motion_plan();
// The motion commands; false for another command.
bool motion_command(int id);
// " · durée 12.345 s" for the caption, or empty while there is no plan.
std::string motion_caption();
// With "Couleur selon la vitesse": the coloured path and stops appended to
// a drawing of the main window.
void draw_motion_overlay(surface& s);
// Sets the work's limits as one change (an undo step), then plans again;
// false, with nothing changed, when a limit is not usable.
bool set_motion_limits(const motion_limits& lim);
LRESULT CALLBACK profile_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// "Limites de la machine…" (limits_dlg_proc.cpp): a modeless dialog (one
// at a time, open while the points are edited) with the work's limits in
// mm-based units; a bad value is said as it is typed, and OK or "Appliquer"
// refuse it with the error sound, the work unchanged; otherwise they set
// the limits as one undo step (set_motion_limits). The jerk fields are
// greyed while "Limiter le jerk" is not ticked. Its close box, Escape and
// "Annuler" close it.
inline constexpr int IDD_LIMITS = 106;
inline constexpr int IDC_LIMITS_FEED = 1230;
inline constexpr int IDC_LIMITS_VX = 1231;
inline constexpr int IDC_LIMITS_VY = 1232;
inline constexpr int IDC_LIMITS_AX = 1233;
inline constexpr int IDC_LIMITS_AY = 1234;
inline constexpr int IDC_LIMITS_JERK = 1235;  // "Limiter le jerk"
inline constexpr int IDC_LIMITS_JX = 1236;
inline constexpr int IDC_LIMITS_JY = 1237;
inline constexpr int IDC_LIMITS_SCALE = 1238;
inline constexpr int IDC_LIMITS_PERIOD = 1239;
inline constexpr int IDC_LIMITS_REASON = 1240;
inline constexpr int IDC_LIMITS_APPLY = 1241;  // "Appliquer"
// Opens the dialog, or brings the open one forward.
void command_limits();
// When the dialog is open and the work's limits are no longer those it
// last showed or set (undo, a document opened), shows the work's.
void show_limits_dialog();
INT_PTR CALLBACK limits_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
void show_profile();
// Draws the last finished plan on a device context of the given client size.
void draw_profile(HDC hdc, int width, int height);
// The profile window's plots: the time span shown (wheel zoom, drag), the
// cursor under the pointer, a drag in progress, the plots as last drawn,
// and storage for the drawings.
struct profile_plots {
    plot_span span;
    profile_cursor cursor;
    plot_drag drag;
    profile_view view;
    plot_ticks ticks;
    std::vector<double> stops;
    std::vector<int> marks;
};
// The profile's cursor and its mark on the main curve taken away (the plan
// or the trajectory changed).
void clear_profile_cursor();
// Called on the planner's thread: posts WM_MOTION_PLANNED to the main window.
void post_motion_planned();

// The points of the polylines a drawing is replayed as, and their point
// counts, kept from one drawing to the next.
struct replay_buffers {
    std::vector<POINT> points;
    std::vector<DWORD> counts;
};

// --- Shell state: one instance for the run.
struct shell_state {
    HINSTANCE instance = nullptr;
    HWND main = nullptr;              // main window
    HMENU menu = nullptr;             // its menu, for the check marks
    HACCEL accel = nullptr;           // the shortcuts, translated in the message loop
    HACCEL analysis_accel = nullptr;  // the analysis window's shortcuts
    HWND dialog = nullptr;            // scheme dialog, never destroyed by the program
    HWND help = nullptr;              // help window, or a destroyed handle
    HFONT help_font = nullptr;
    HWND analysis = nullptr;  // curvature analysis window, or none
    curv_view analysis_view;  // reused by every drawing of the analysis
    surface main_drawing;     // reused by every drawing of the main window
    surface main_clipped;     // the same cut to the drawing's area
    replay_buffers main_replay;  // its lines as they are replayed
    // The status line: its window, the pointer's last position over the
    // drawing (trajectory units), the refusal shown (empty when none), and
    // the arc length, measured again after every change that is shown.
    HWND status = nullptr;
    bool pointer_known = false;
    double pointer_x = 0.0;
    double pointer_y = 0.0;
    std::string refusal_shown;
    std::string reference_shown;  // the comparison's line while comparing, else empty
    bool arc_known = false;
    double arc_length = 0.0;
    arc_memo arc_tables;  // what the last measure integrated
    analysis_plots analysis_plot;
    // the analysis cursor's place on the main window's curve
    curve_mark mark;
    // scheme dialog controls 1018..1023
    HWND weight_value = nullptr;
    HWND weight_bar = nullptr;
    HWND weight_label = nullptr;
    HWND cliss_label = nullptr;
    HWND cliss_bar = nullptr;
    HWND cliss_value = nullptr;
    // scroll positions, 0..32000
    int pos_c1n1 = 0;
    int pos_cmuc = 0;
    int pos_cliss = 0;
    editor_state ed;
    // The document: its file (empty while there is none) and the text of
    // the work as last opened or saved there, to tell unsaved changes.
    std::string doc_path;
    std::string saved_text;
    file_stamp doc_stamp;  // the document on disk as last read or written here
    work_history history;  // undo and redo
    // This run's session file, written by session_out off the interface
    // thread; the sessions of earlier runs as the program found them at its
    // start, newest first, offered by "Reprendre une session…" in
    // sessions_dialog (while it is open).
    std::string session_file;
    session_writer session_out;
    std::vector<session_info> earlier_sessions;
    HWND sessions_dialog = nullptr;
    bool session_warned = false;  // the session could not be written once
    // Called with the temporary file of a save once it is written, before it
    // is checked and put in place (tests use it to interfere).
    void (*save_hook)(const std::string& temp_path) = nullptr;
    // The change in progress (begin_change .. end_change): the state to put
    // back when one of its recomputations is refused.
    int change_depth = 0;
    bool change_refused = false;
    work_step before_change;
    // Motion: the planner, the last finished plan, the colouring, the
    // profile window.
    motion_worker planner{post_motion_planned};
    std::atomic<HWND> plan_window{nullptr};  // where the planner's thread posts
    motion_plan plan;
    bool plan_deferred = false;  // a drag step was not handed to the planner
    bool speed_colour = false;
    HWND profile = nullptr;
    profile_plots profile_plot;
    curv_view analysis_reference;  // the reference's curvature while comparing
    calc_settings compare_pick;   // the reference's settings the compare dialog picked
    HWND limits = nullptr;        // the limits dialog while it is open
    motion_limits limits_shown;   // what it last showed or set
};

shell_state& shell();

// The work as an undo step keeps it, and back: the editor state and the
// dialog's scroll positions.
void take_work_step(work_step& step);
void restore_work_step(const work_step& step);

// --- Weight mappings between scroll positions and values.
double c1n1_from_pos(int p);
int pos_from_c1n1(double c1n1);
double unit_from_pos(int p);  // Cmuc and Cliss
int pos_from_unit(double v);  // Cmuc and Cliss
// The value text of a weight: four decimals.
std::string format_weight(double v);

// --- Files (file_commands.cpp; how files are written in work/files.h: a
// document saved over keeps its previous version as "name.json~").

// The commands of the "Fenêtre" menu that handle files. A failure shows a
// message box with the reason and leaves the work as it was.
bool open_document(const std::string& path);  // also `orvanel FILE`
bool save_document(const std::string& path);
void command_open();
bool command_save();  // "Save as" while there is no document
bool command_save_as();
void command_export();
// Helpers of the file commands: a file's name, "« name »", a message box
// with the error icon, and the file a dialog chose (empty when cancelled;
// the dialog starts in folder when one is given).
std::string file_name(const std::string& path);
std::string quoted_name(const std::string& path);
void error_box(const std::string& text, const char* caption);
std::string choose_file(bool save, const char* title, const char* filter, const char* ext, DWORD& filter_index,
                        const std::string& initial, const std::string& folder = std::string());
// A message of the document or work library (UTF-8) in the encoding of the
// "A" functions: the ANSI code page on Windows.
std::string shown_text(const std::string& utf8);
// Before the work is replaced or the program ends: unsaved changes are saved
// (Save as while there is no document), dropped, or the replacement is given
// up (false, also when the save failed or was cancelled).
bool unsaved_changes_settled(const char* caption);
// "Fin" and the close box: whether the program may end now.
bool quit_allowed();
// "Reprendre une session…": the dialog of the earlier sessions.
void command_recover();
// Replaces the work by the one a session file holds (after asking about
// unsaved changes); false when it was refused or given up.
bool resume_session(const session_info& s);
// At start, before any change: a session that a program which did not quit
// (a crash, a power cut) left with unsaved work is offered; true when it was
// resumed. Answered either way, it is not offered again.
bool offer_lost_session();
// The caption: "Orvanel", or "Orvanel - name.json" for a document, led by
// "*" while the work has unsaved changes.
void show_caption();
void show_caption(bool modified);  // work_modified() known
bool work_modified();
// Before this run writes its session: its session file's name, the oldest
// sessions pruned, the earlier ones listed.
void start_sessions();
// Greys "Reprendre une session…" while there is no earlier session.
void show_recover_command();
// The last write of the session at the end of the run: written now, marked
// as ended normally (or removed for an empty work).
void end_session();
// Whether a document computes, aside from the work (false with the reason
// in French).
bool document_computes(const calc_document& doc, std::string& reason);

// --- Points in and trajectories out (exchange_commands.cpp; the formats are
// src/exchange's). "Importer des points…" replaces the passage points of
// the work by a file's, as one undo step that keeps the settings and the
// document (which the work then differs from), and fits the view; a refused
// file leaves the work as it was, with a message saying why.
bool import_points(const std::string& path);
void command_import();
// "Exporter en DXF…" and "Exporter en G-code…" (after the tolerance dialog).
void command_export_dxf();
void command_export_gcode();
// The commands above and "Point…"; false for another command.
bool exchange_command(int id);
inline constexpr int IDD_GCODE = 104;
inline constexpr int IDC_GCODE_TOLERANCE = 1200;
inline constexpr int IDC_GCODE_REASON = 1201;
// The chord tolerance of the last G-code export, in mm (the dialog's start).
inline constexpr double GCODE_DEFAULT_TOLERANCE = 0.01;
INT_PTR CALLBACK gcode_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);

// --- A point by its numbers (point_dlg_proc.cpp): "Point…" and a double
// click on a point open a modal dialog with x, y, the precision radius and
// the kind of the segment from the point; OK applies them as one undo step
// (set_point), a refusal sounds and shows its reason in the dialog, which
// stays open.
inline constexpr int IDD_POINT = 105;
inline constexpr int IDC_POINT_X = 1210;
inline constexpr int IDC_POINT_Y = 1211;
inline constexpr int IDC_POINT_PREC = 1212;
inline constexpr int IDC_POINT_FREE = 1213;
inline constexpr int IDC_POINT_LINE = 1214;
inline constexpr int IDC_POINT_ARC = 1215;
inline constexpr int IDC_POINT_REASON = 1216;
// Opens the dialog for the current point (an information box when there
// is none).
void command_point();
INT_PTR CALLBACK point_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
// A number typed by the user: a decimal point or comma, surrounding spaces;
// false for anything else (or a non-finite value).
bool read_number(const std::string& text, double& v);
// The text a number is shown with: the fewest digits that read back to it.
std::string number_text(double v);

// --- Steps of the work in the program (history.cpp, on work/history.h):
// undo, redo, unsaved changes and the last-session file. An input that may
// change the work opens a step (the work before it is kept); its end closes
// it, and a step that changed the trajectory or what shapes it becomes one
// undo step, written to the last-session file. Selecting a point is no
// change.
void open_step();   // no effect while a step is open
void close_step();  // no effect while none is open
// A command as one step, whatever it sends to other windows meanwhile: the
// outermost of nested commands closes any step in progress, opens its own
// and closes it at its end.
struct command_step {
    command_step();
    ~command_step();
    command_step(const command_step&) = delete;
    command_step& operator=(const command_step&) = delete;
};
void undo_step();
void redo_step();
// Forgets every step (a document opened or resumed starts a new history).
void clear_steps();
// Greys "Annuler" / "Rétablir" when there is nothing to take back or redo.
void show_step_commands();
// Hands the work to the session writer (the file is removed while the work
// is empty); a failure is said once.
void write_session();
void write_session(bool modified);  // work_modified() known
// Waits until the session is on disk.
void flush_session();

// Replaces the work by a document: the editor, the view (1:1, or fitted to
// the window when the document does not fit it so), the menu check marks,
// the scheme dialog's radios, scroll bars and caption, and a redraw.
void show_document(const calc_document& doc);
// Shows the editor's continuity, constraints, schemes and weights in the
// menu and the scheme dialog, and redraws.
void show_work();

// --- Window and dialog procedures.
LRESULT CALLBACK main_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK scheme_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
// The sessions dialog: IDOK resumes the checked session, IDCANCEL closes it.
INT_PTR CALLBACK session_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
void show_weight_bars(HWND dlg);
// The scheme controls (ids 1000..1023) serve the scheme dialog, on the
// editor's settings, and the compare dialog, on the reference's it picks:
// the continuity command, the N-segment radio, the weights and their bars'
// positions.
struct scheme_weights {
    int cont_cmd;
    int n_radio;
    double c1n1;
    double cmuc;
    double cliss;
    int pos_c1n1;
    int pos_cmuc;
    int pos_cliss;
};
// The weight bar (C1N1 or Cmuc after the N-segment scheme, or none) and the
// Cliss bar (smoothing types only) shown with their values.
void show_scheme_weights(HWND dlg, const scheme_weights& w);
enum scroll_result { SCROLL_IGNORED, SCROLL_SAME, SCROLL_MOVED };
// WM_VSCROLL of a dialog with the scheme controls: the bar's position and
// weight moved in w and shown; SCROLL_IGNORED for another bar, a hidden
// weight or another request.
scroll_result scroll_scheme_weights(HWND dlg, scheme_weights& w, WPARAM wparam, LPARAM lparam);
// The continuity command a scheme radio (id) needs under cont_cmd: the C3
// type of the family under a C2 type, "Continuité C3" for a scheme that is
// not mixed under C3 smoothing or tolerance, else cont_cmd.
int continuity_for_scheme(int cont_cmd, int id);

// --- "Comparer avec…" (compare_dlg_proc.cpp): a modal dialog that picks
// the reference's settings, the continuity type and the scheme controls,
// starting from the settings in force. OK starts or changes the comparison
// with them (one undo step), "Annuler" leaves everything as it is.
inline constexpr int IDD_COMPARE = 107;
inline constexpr int IDC_COMPARE_TYPE = 1250;  // 1250..1255: the continuity types, in CONTINUITY_COMMANDS' order
inline constexpr int IDC_COMPARE_TYPE_LAST = IDC_COMPARE_TYPE + 5;
// Runs the dialog: true on OK, with the settings picked in s.
bool pick_reference(calc_settings& s);
INT_PTR CALLBACK compare_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);

// Recomputes the trajectory while the main window lives (the dialog may
// still receive input while the main window is being torn down). A refused
// recomputation marks the change in progress as refused.
void shell_recalc();

// Menu commands and dialog input are changes: their outermost handler runs
// between begin_change and end_change (nested handlers, reached through
// messages sent between the two windows, only count the depth). When a
// recomputation of the change was refused, end_change puts the editor state
// and the scroll positions back, sets the menu check marks, the dialog
// caption, radio buttons and bars to match, plays the error sound and
// redraws.
void begin_change();
void end_change();

// --- Program entry, in steps: registers the main class and creates the
// main window (whose creation creates the editor state and the dialog);
// then the message loop until the quit message, whose code it returns. The
// loop turns shortcut keys into menu commands of the main window, except in
// the help window, whose keys are its own (Ctrl+C copies its text).
HWND create_main_window(HINSTANCE instance);
int run_message_loop();
// The file named on the command line (the whole line, without surrounding
// spaces and quotes), or empty.
std::string file_argument(const char* cmdline);
// What the command line asks of the terminal instead of a window: --help
// and --version print their text on standard output (status 0), another
// option is an error on standard error (status 2); anything else is a
// document to open (TERMINAL_NONE).
inline constexpr int TERMINAL_NONE = 0;
inline constexpr int TERMINAL_OUT = 1;
inline constexpr int TERMINAL_ERROR = 2;
struct terminal_answer {
    int kind = TERMINAL_NONE;
    std::string text;
};
terminal_answer terminal_option(const std::string& argument);
// "« text »" for a message, with no-break spaces inside the quotation marks
// and for the text's own spaces, so that no line break falls inside it.
std::string quoted(const std::string& text);
// `orvanel FILE`: the points of a table or a drawing (.csv, .txt, .dxf),
// else open_document_argument.
void open_argument(const std::string& path);
// Opens the document, or, when no such file exists, starts a new work under
// that name (the first save writes it).
void open_document_argument(const std::string& path);
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);
