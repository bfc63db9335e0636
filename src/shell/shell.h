#pragma once

// The program: the main window, its menu, mouse routing, painting, the
// clipboard copy, the help window and the error sound, and the modeless
// scheme dialog. Written in Win32 terms: built on the platform's own
// <windows.h> for Windows, on the Win32-style layer elsewhere.

#include <string>

#include "editor/editor.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "win32/win32.h"
#endif

// --- Resources: the tables of resources.h, registered with the layer by
// register_resources; in the Windows executable, compiled resources.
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

// Makes the menu and the dialog template available to the window
// functions (the Windows executable carries them as compiled resources).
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
LRESULT CALLBACK main_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK scheme_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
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
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);
