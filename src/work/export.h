#pragma once

// Exported files: the drawing as SVG, samples along arc length as CSV.

#include <string>

#include "document/calc_document.h"
#include "editor/editor.h"

// The grey of the curvature comb's pen (red, green and blue), in the window
// and in the SVG picture.
inline constexpr unsigned char COMB_GREY = 192;

// The colour of every pen of the renderer, in the window and in the SVG
// picture: the curve black, the comb grey, the reference blue and its comb
// a lighter blue.
struct pen_colour {
    unsigned char r, g, b;
};
inline constexpr pen_colour colour_of_pen(int pen)
{
    switch (pen) {
    case PEN_COMB: return {COMB_GREY, COMB_GREY, COMB_GREY};
    case PEN_REFERENCE: return {0, 102, 204};
    case PEN_REFERENCE_COMB: return {150, 190, 235};
    default: return {0, 0, 0};
    }
}

// The drawing, from the renderer's line records, as an SVG picture of the
// window's client area: one-pixel lines through pixel centres on white, one
// path per pen in its colour_of_pen.
std::string svg_of_drawing(const surface& s, int width, int height);
// Samples at equal arc-length steps: a header line "s,x,y,u,kappa", then
// csv_sample_count + 1 lines (s from 0 to the length), numbers with a dot
// and every digit needed to read back the same double; kappa is "nan" where
// the curvature is undefined. Only the header for fewer than two points.
inline constexpr int CSV_MIN_SAMPLES = 200;
inline constexpr int CSV_SAMPLES_PER_SEGMENT = 10;
int csv_sample_count(int segments);
std::string csv_of_samples(const calc_document& doc);
