#pragma once

// Clipping of a recorded drawing to a box, so that a device shows the same
// picture without rasterising lines far beyond its edges: zoomed in, one
// line of the curve may be a hundred million pixels long.

#include "editor/surface.h"

// The box of a device, in its pixels, inclusive on every side.
struct clip_box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Replays in into out (cleared first, its storage reused) as a device with
// a current position (the origin at first) would draw it, keeping of every
// line the part inside the box: a line wholly outside is dropped, one that
// crosses the edge ends on it (the crossing rounded to the nearest pixel).
// Moves inside the box are kept; a move is added where a kept line starts
// away from the last position written. Pens are kept in order. A drawing
// wholly inside the box comes out unchanged.
void clip_surface(const surface& in, const clip_box& box, surface& out);
