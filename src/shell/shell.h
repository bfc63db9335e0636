#pragma once

// The program: the main window, its menu, mouse routing, painting, the
// clipboard copy, the help window and the error sound, and the modeless
// scheme dialog. Written against the Win32-style layer only.

#include <string>
#include <vector>

#include "editor/editor.h"
#include "eval/eval.h"
#include "win32/win32.h"

// --- Resources (resources.cpp), registered by register_resources.
inline constexpr const char* MAIN_CLASS = "Orvanel";  // class name and window title
inline constexpr const char* MENU_NAME = "MenuSpline";
inline constexpr const char* ACCEL_NAME = "AccelSpline";  // the menu's keyboard shortcuts
inline constexpr const char* ANALYSIS_ACCEL_NAME = "AccelAnalyse";  // the analysis window's
inline constexpr int IDD_SCHEMES = 101;

// Control ids of the scheme dialog.
inline constexpr int IDC_BI_N = 1000;       // "Cf. N-segm." (two segments)
inline constexpr int IDC_BI_56 = 1001;      // "degré 5-6"
inline constexpr int IDC_BI_65 = 1002;      // "degré 6-5"
inline constexpr int IDC_TRI_N = 1003;      // "Cf. N-segm." (three segments)
inline constexpr int IDC_TRI_546 = 1004;    // "degré 5-4-6"
inline constexpr int IDC_TRI_555 = 1005;    // "degré 5-5-5"
inline constexpr int IDC_TRI_645 = 1006;    // "degré 6-4-5"
// The N-segment radios are the editor's ids: N_RADIO_FIRST + n_option.
inline constexpr int IDC_N_FIRST = N_RADIO_FIRST;        // "degré 64..45"
inline constexpr int IDC_N_6MINC = N_RADIO_FIRST + 2;    // "degré 6 minC"
inline constexpr int IDC_N_656MINC = N_RADIO_FIRST + 4;  // "degré 65..6 minC"
inline constexpr int IDC_N_656MINL = N_RADIO_FIRST + 7;  // "degré 65..6 minL"
inline constexpr int IDC_N_6MINLC = N_RADIO_6MINLC;      // "degré 6 minL-C"
inline constexpr int IDC_N_LAST = N_RADIO_LAST;          // "degré 65..6 minL-C"
inline constexpr int IDC_WEIGHT_VALUE = 1018;  // value of bar 1019
inline constexpr int IDC_WEIGHT_BAR = 1019;    // C1N1 or Cmuc
inline constexpr int IDC_WEIGHT_LABEL = 1020;  // "C1N1" or "Cmuc"
inline constexpr int IDC_CLISS_LABEL = 1021;   // "Cliss"
inline constexpr int IDC_CLISS_BAR = 1022;
inline constexpr int IDC_CLISS_VALUE = 1023;

// Command the main window sends to the dialog for "C2 lissante": show the
// Cliss bar with its value.
inline constexpr int CMD_SHOW_CLISS = 18;

inline constexpr int SCROLL_MAX = 32000;
inline constexpr int SCROLL_PAGE = 1600;  // SCROLL_MAX / 20

// The wave file of the error sound.
inline constexpr const char* ERROR_SOUND = "c:\\windows\\S_error.wav";

// The help window's text: 43 lines, each ended by CR LF.
extern const char* const help_text;

// The scheme dialog template 101.
extern const DIALOG_RESOURCE schemes_dialog;

// The keyboard shortcuts of the menu commands.
extern const ACCEL_RESOURCE accel_spline;

void register_resources();

// --- Curvature analysis window (analysis_wnd_proc.cpp, curv_plot.cpp). Its
// WM_COMMAND CMD_COPY (Ctrl+C while it has the focus) copies its drawing.
inline constexpr const char* ANALYSIS_CLASS = "OrvanelAnalyse";
inline constexpr const char* ANALYSIS_TITLE = "Analyse de courbure";
inline constexpr int ANALYSIS_WIDTH = 600;
inline constexpr int ANALYSIS_HEIGHT = 400;
// Arc-length table step of the analysis, as in orvanel-calc.
inline constexpr double ARC_TABLE_STEP = 10.0;

// The curvature the window plots: equal arc-length samples, the joints, the
// plotted sequence (the samples with both sides of every joint in place, so
// that a jump is a vertical step) and the largest relative jumps.
struct curv_view {
    double slen = 0.0;
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    std::vector<curv_sample> points;
    curv_jump jump;
};

// One plot in client pixels: the box, the line of its label above it, the
// arc-length span and the value range shown (zero included), and the
// extreme values plotted.
struct plot_frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int label_y = 0;
    double smax = 0.0;
    double vmin = -1.0;
    double vmax = 1.0;
    double lo = 0.0;
    double hi = 0.0;
};

void merge_curv_plot(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints,
                     std::vector<curv_sample>& out);
// Builds the arc-length table of traj and the view at resolution + 1
// samples; an empty view with fewer than 2 nodes.
void fill_curv_view(trajlist* traj, int resolution, curv_view& v);
// The two plots, kappa above dkappa/ds, in a client area of width x height.
void layout_curv_plots(int width, int height, const curv_view& v, plot_frame& kappa, plot_frame& dkappa);
// Client coordinates of arc length s and of value v: x grows with s, y
// decreases as v grows; both stay inside the box.
int plot_x(const plot_frame& f, double s);
int plot_y(const plot_frame& f, double v);
// "0.0123": three significant digits, a decimal point whatever the locale.
std::string curv_value_text(double v);
// "κ max = 0.0123   κ min = -0.004"
std::string curv_extremes_text(const char* name, const plot_frame& f);
// "saut κ max 2.1e-12 · saut dκ/ds max 3.4e-02"
std::string curv_jump_text(const curv_jump& j);

LRESULT analysis_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// "Analyse de courbure": creates the window or brings it forward.
void show_analysis();
// Draws the analysis of the current trajectory on a device context of the
// given client size.
void draw_analysis(HDC hdc, int width, int height);
// Redraw requests for the main window and, when it is shown, the analysis
// window: after every recomputation.
void invalidate_views();
// Puts a drawing on the clipboard as an enhanced metafile.
void copy_drawing(HWND owner, void (*draw)(HDC hdc));

// --- Shell state: one instance for the run.
struct shell_state {
    HINSTANCE instance = nullptr;
    HWND main = nullptr;     // main window
    HMENU menu = nullptr;    // its menu, for the check marks
    HACCEL accel = nullptr;  // the shortcuts, translated in the message loop
    HACCEL analysis_accel = nullptr;  // the analysis window's shortcuts
    HWND dialog = nullptr;   // scheme dialog, never destroyed by the program
    HWND help = nullptr;     // help window, or a destroyed handle
    HFONT help_font = nullptr;
    HWND analysis = nullptr;  // curvature analysis window, or none
    curv_view analysis_view;  // reused by every drawing of the analysis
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
    // The change in progress (begin_change .. end_change): the state to put
    // back when one of its recomputations is refused.
    int change_depth = 0;
    bool change_refused = false;
    editor_snapshot before_change;
    int before_pos[3] = {0, 0, 0};  // pos_c1n1, pos_cmuc, pos_cliss
};

shell_state& shell();

// --- Weight mappings between scroll positions and values.
double c1n1_from_pos(int p);
int pos_from_c1n1(double c1n1);
double unit_from_pos(int p);       // Cmuc and Cliss
int pos_from_unit(double v);       // Cmuc and Cliss
// The value text of a weight: four decimals.
std::string format_weight(double v);

// --- Window and dialog procedures.
LRESULT main_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR scheme_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
void show_weight_bars(HWND dlg);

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
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);
