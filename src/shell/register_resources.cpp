// The resource tables handed to the layer.
#include "shell/resources.h"

// Hands the menu, shortcut and dialog tables to the layer under the names and ids that identify
// them, taking schemes_dialog and compare_dialog rather than their native variants.
void register_resources()
{
    RegisterMenuResource(MENU_NAME, menu_spline);
    RegisterAcceleratorResource(ACCEL_NAME, accel_spline);
    RegisterAcceleratorResource(ANALYSIS_ACCEL_NAME, accel_analysis);
    RegisterDialogResource(IDD_SCHEMES, schemes_dialog);
    RegisterDialogResource(IDD_SESSIONS, sessions_dialog);
    RegisterDialogResource(IDD_GCODE, gcode_dialog);
    RegisterDialogResource(IDD_POINT, point_dialog);
    RegisterDialogResource(IDD_LIMITS, limits_dialog);
    RegisterDialogResource(IDD_COMPARE, compare_dialog);
}
