#pragma once

// The line-drawing surface the renderer records on.

#include <vector>

// Line-drawing surface: the calls in the order they were made.
constexpr int SURF_MOVE = 0;
constexpr int SURF_LINE = 1;
constexpr int SURF_PEN = 2;  // x is the pen of the lines that follow

// Pens of the surface. Lines start with PEN_CURVE.
constexpr int PEN_CURVE = 0;  // the default pen, black
constexpr int PEN_COMB = 1;   // light grey
constexpr int PEN_REFERENCE = 2;       // the reference curve and its largest distance
constexpr int PEN_REFERENCE_COMB = 3;  // the reference's comb, lighter
// The curve coloured by the speed of the feed: SPEED_PENS pens from the
// slowest to the fastest, then the pen of the stops' marks.
constexpr int PEN_SPEED_FIRST = 4;
constexpr int SPEED_PENS = 8;
constexpr int PEN_STOP = PEN_SPEED_FIRST + SPEED_PENS;

struct surface_op {
    int op;  // SURF_MOVE, SURF_LINE or SURF_PEN
    int x;
    int y;
    friend bool operator==(const surface_op&, const surface_op&) = default;
};

struct surface {
    std::vector<surface_op> ops;
};

void move_to(surface& s, int x, int y);
void line_to(surface& s, int x, int y);
void select_pen(surface& s, int pen);
