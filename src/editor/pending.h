#pragma once

// The pending command or gesture state of the editor.

// Pending command or gesture state (editor_state::pending). Any other
// command id stored there acts like PEND_IDLE.
constexpr int PEND_IDLE = 0;
constexpr int PEND_POINT = 2;      // dragging the current point
constexpr int PEND_LINE = 3;       // next left press toggles a straight line
constexpr int PEND_CIRCLE = 4;     // next left press toggles a circular arc
constexpr int PEND_START_TGT = 5;  // dragging the start tangent handle
constexpr int PEND_END_TGT = 6;    // dragging the end tangent handle
constexpr int PEND_PREC = 17;      // dragging the precision radius of the current point
