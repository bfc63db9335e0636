#pragma once

// The colour of every pen of the renderer, wherever a drawing is shown or
// written: the window, the clipboard copy and the SVG picture.

// The colour of a surface pen (editor/surface.h) as 0xRRGGBB: black for the
// curve, light grey for the comb, blue for the reference and a lighter blue
// for its comb, the speed ramp from blue (standing) through green and yellow
// to red (at the feed), magenta for the stops.
unsigned pen_rgb(int pen);
