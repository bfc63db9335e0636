#pragma once

// The reference: a second setting computed on the trajectory's points
// (their types as the last computation started from them, radii and end
// tangents) after every computation of the trajectory, by the same
// computation, and compared with it by the Hausdorff distance. It is part of
// the state that snapshots keep (on or off, its settings); its trajectory is
// derived from the points and computed again whenever they are restored.

#include <string>

#include "compute/compute.h"
#include "editor/editor_state.h"

// The settings the trajectory on the screen was computed with: those in
// force, with the end constraints its last computation took.
calc_settings settings_in_force(const editor_state& ed);
// Turns the reference on with settings s and computes it.
void set_reference(editor_state& ed, const calc_settings& s);
// Turns it off; its trajectory's storage is kept for the next time.
void clear_reference(editor_state& ed);
// Computes the reference from the trajectory's points when it is on:
// reference_ok says whether it could be computed and drawn (a failed or
// undrawable reference is not drawn and leaves the trajectory alone), and
// reference_distance is its distance to the trajectory. During a drag
// (pending a drag state) the distance, which costs several times the
// computation, is left undefined and reference_due set: button_release
// measures it. Storage is reused: no allocation when the number of points
// is unchanged.
void recalc_reference(editor_state& ed);
// The reference's trajectory alone, as recalc_reference computes it, its
// distance left undefined; returns reference_ok.
bool compute_reference(editor_state& ed);
// Measures the distance of a computed reference; clears reference_due.
void measure_reference(editor_state& ed);
// The status line text of the comparison under the view's scale: the
// largest distance in pixels and both arc lengths, trajectory first
// ("écart max 3.2 px · longueurs 812.4 / 815.0"; "écart max … px" while a
// drag defers it); empty when the reference is off, "référence non
// calculable" when it could not be computed. main is the trajectory's
// length (gens_trajlist after its last computation, which whoever shows it
// has measured); builds the reference's arc-length table.
std::string reference_summary(editor_state& ed, double main);
