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
//
// Each concept has its own header; this one includes them all.

#include "editor/calc_input.h"
#include "editor/comb.h"
#include "editor/command_ids.h"
#include "editor/commands.h"
#include "editor/curve_walk.h"
#include "editor/edit_status.h"
#include "editor/editor_state.h"
#include "editor/edits.h"
#include "editor/gesture.h"
#include "editor/pending.h"
#include "editor/picking.h"
#include "editor/point_values.h"
#include "editor/recalc.h"
#include "editor/reference.h"
#include "editor/render.h"
#include "editor/settings.h"
#include "editor/snapshot.h"
#include "editor/surface.h"
#include "editor/view.h"
#include "editor/view_xf.h"
