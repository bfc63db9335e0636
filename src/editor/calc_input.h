#pragma once

// What the last computation of the editor started from.

#include <vector>

// What the last computation started from besides the points and the radii:
// the type of every node (a kept degree changes how a free C3 start is
// computed) and rows 1 of the head and the tail (the start and end
// tangents), all of which the computation overwrites, and the settings (a
// picked tangent handle sets its end's constraint before the drag
// recomputes). A document of the work holds these, so that computing it
// again gives the trajectory on the screen to the last bit.
struct calc_input {
    std::vector<int> types;
    double start_tangent[2] = {0.0, 0.0};
    double end_tangent[2] = {0.0, 0.0};
    int start_code = 0;
    int end_code = 0;
    bool recorded = false;  // a computation has run since open_editor
};
