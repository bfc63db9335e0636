#pragma once

#include <string>
#include <vector>

#include "exchange/export_report.h"
#include "model/trajlist.h"

// A feed rate along the trajectory: from arc length s (document units, 0 at
// the start) on, the feed (mm/min).
struct feed_point {
    double s = 0.0;
    double feed = 0.0;
};

struct gcode_options {
    double tolerance_mm = 0.01;  // largest distance of the curve from a G1 chord
    double mm_per_unit = 1.0;    // millimetres per document unit
    double feed = 600.0;         // mm/min, when feed_table is empty
    // Feed against arc length, s increasing (linear between entries, the
    // first and last feeds before and after): a block takes the lowest feed
    // over its stretch of arc length, so that no point of it goes faster
    // than the table allows.
    std::vector<feed_point> feed_table;
    std::string document;  // named in the comment lines
    std::string scheme;
};

// The program for a machine following a computed planar trajectory
// (calc_trajlist done; segments polynomial, lines or arc halves, all
// finite): comment lines naming the document, the scheme and the tolerance,
// G21 (millimetres), G90 (absolute), G17 (XY plane), a rapid move G0 to the
// start, then one block per stretch, each with its feed F, and M2.
// - Lines: one G1 block.
// - Arc halves: one G2 (clockwise) or G3 (counter-clockwise) block, I and J
//   the centre relative to the block's start.
// - Polynomial segments: G1 chords, chosen by adaptive subdivision
//   (split_into_chords): from the start of a segment, the longest chord
//   whose distance to the curve stays within 0.9 tolerance_mm, then again
//   from its end. The tenth kept back covers the rounding of the written
//   coordinates. So blocks follow the curvature, few on flat parts; their
//   number stays within 1.25 times the least number a chord error of
//   tolerance_mm allows, plus one per segment (tests/exchange measure it
//   against the integral of sqrt(curvature / (8 tolerance)) ds).
// Machine coordinates are the document's times mm_per_unit with y flipped
// ((x, y) -> (x, -y)), as in the DXF export: the part looks as the window
// shows it. Coordinates are written with enough decimals that their
// rounding stays within a twentieth of the tolerance.
// Refused (with out empty): fewer than two points, a segment not computed
// or not finite, a tolerance, scale or feed that is not a positive finite
// number, a feed table whose arc lengths decrease.
export_report export_gcode(const trajlist* traj, const gcode_options& options, std::string& out);
