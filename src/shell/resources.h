#pragma once

// The program's resources as the layer's data tables: the one description
// of the menu, its shortcuts and the dialog template. The layer registers them at start-up;
// the resource script of the Windows executable is generated from them.

#include "shell/shell.h"

extern const MENU_RESOURCE menu_spline;       // the menu MENU_NAME
extern const ACCEL_RESOURCE accel_spline;     // its keyboard shortcuts, ACCEL_NAME
extern const ACCEL_RESOURCE accel_analysis;   // the analysis window's, ANALYSIS_ACCEL_NAME
extern const DIALOG_RESOURCE schemes_dialog;  // the dialog template IDD_SCHEMES
extern const DIALOG_RESOURCE sessions_dialog;  // the dialog template IDD_SESSIONS
// The same template for the Windows executable, whose font is wider and
// whose labels are cut rather than condensed: the optimised N-segment column
// and the weights a few dialog units wider (a platform difference).
extern const DIALOG_RESOURCE schemes_dialog_native;
extern const DIALOG_RESOURCE gcode_dialog;    // IDD_GCODE, the G-code export's tolerance
extern const DIALOG_RESOURCE point_dialog;    // IDD_POINT, a point by its numbers
extern const DIALOG_RESOURCE limits_dialog;   // IDD_LIMITS, "Limites de la machine"
// IDD_COMPARE, "Comparer avec": the continuity types beside the scheme
// dialog's controls (those of schemes_dialog_native in the Windows build).
extern const DIALOG_RESOURCE compare_dialog;
extern const DIALOG_RESOURCE compare_dialog_native;
