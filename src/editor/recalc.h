#pragma once

// The recomputation of the trajectory and its checks.

#include <vector>

#include "editor/curve_walk.h"
#include "editor/edit_status.h"
#include "editor/editor_state.h"
#include "model/trajlist.h"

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
// EDIT_NOT_FINITE or EDIT_OUT_OF_RANGE. The samples of the curve walk
// (curve_walk.h) go into samples (cleared first), all of them when the
// result is EDIT_OK, so that the renderer draws them without walking the
// curve again. Moves the evaluation cursor.
edit_status check_drawable_trajlist(trajlist* traj, std::vector<curve_sample>& samples);
