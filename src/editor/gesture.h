#pragma once

// The mouse gesture state machine.

#include "editor/editor_state.h"

// Gesture entries. They take pointer positions in client pixels and map
// them through the view before any pick or edit; warp targets are client
// pixels. A warp whose target lies outside the platform's 16-bit pointer
// coordinates is turned into a redraw only.
enum gesture_kind {
    GESTURE_NONE = 0,    // nothing to do (the shell may pass the message on)
    GESTURE_FAIL = 1,    // refused: play the error sound
    GESTURE_WARP = 2,    // success: move the pointer to (x, y) and redraw
    GESTURE_REDRAW = 3,  // success: redraw only
};

struct gesture_outcome {
    gesture_kind kind = GESTURE_NONE;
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
// Also ends a pan and a warm drag, and measures the distance of a reference
// that a drag deferred (reference.h).
void button_release(editor_state& ed);

// A drag under a tolerance type solves every move from the results of the
// moves before it (tol_set_warm_start), several times faster, and one under
// "Continuité C3" solves only the rows a move changes through the factors
// kept from the steps before it (band_set_drag); its end
// recomputes once without them, so that what the drag leaves (and what the
// steps and documents keep) is what the same data always give, bit for bit.
// pointer_move begins it at the first move of a drag; button_release and
// the next press end it. end_warm_drag returns whether it recomputed (the
// trajectory is then to be redrawn); should that recomputation be refused,
// the drag's last result stays.
void begin_warm_drag(editor_state& ed);
bool end_warm_drag(editor_state& ed);

// Pan drag (middle button, or Space + left button): from begin_pan to
// end_pan every pointer_move shifts the view by the pointer's step and edits
// nothing; pending is left as it is.
void begin_pan(editor_state& ed, double x, double y);
void end_pan(editor_state& ed);
