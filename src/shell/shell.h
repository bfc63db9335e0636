#pragma once

// The program: the main window, its menu, mouse routing, painting, the
// clipboard copy, the help window and the error sound, and the modeless
// scheme dialog. Written against the Win32-style layer only.

#include <string>

#include "editor/editor.h"
#include "win32/win32.h"

// --- Resources (resources.cpp), registered by register_resources.
inline constexpr const char* MAIN_CLASS = "Orvanel";  // class name and window title
inline constexpr const char* MENU_NAME = "MenuSpline";
inline constexpr const char* ACCEL_NAME = "AccelSpline";  // the menu's keyboard shortcuts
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

// --- Shell state: one instance for the run.
struct shell_state {
    HINSTANCE instance = nullptr;
    HWND main = nullptr;     // main window
    HMENU menu = nullptr;    // its menu, for the check marks
    HACCEL accel = nullptr;  // the shortcuts, translated in the message loop
    HWND dialog = nullptr;   // scheme dialog, never destroyed by the program
    HWND help = nullptr;     // help window, or a destroyed handle
    HFONT help_font = nullptr;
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
// still receive input while the main window is being torn down).
void shell_recalc();

// --- Program entry, in steps: registers the main class and creates the
// main window (whose creation creates the editor state and the dialog);
// then the message loop until the quit message, whose code it returns. The
// loop turns shortcut keys into menu commands of the main window, except in
// the help window, whose keys are its own (Ctrl+C copies its text).
HWND create_main_window(HINSTANCE instance);
int run_message_loop();
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);
