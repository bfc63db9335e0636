#pragma once

// Exported files: the drawing as SVG, samples along arc length as CSV.

#include <string>

#include "document/calc_document.h"
#include "editor/editor.h"

// The grey of the curvature comb's pen (red, green and blue), in the window
// and in the SVG picture.
inline constexpr unsigned char COMB_GREY = 192;

// The drawing, from the renderer's line records, as an SVG picture of the
// window's client area: one-pixel lines through pixel centres on white, one
// path per pen (the curve's black, the comb's grey).
std::string svg_of_drawing(const surface& s, int width, int height);
// Samples at equal arc-length steps: a header line "s,x,y,u,kappa", then
// csv_sample_count + 1 lines (s from 0 to the length), numbers with a dot
// and every digit needed to read back the same double; kappa is "nan" where
// the curvature is undefined. Only the header for fewer than two points.
inline constexpr int CSV_MIN_SAMPLES = 200;
inline constexpr int CSV_SAMPLES_PER_SEGMENT = 10;
int csv_sample_count(int segments);
std::string csv_of_samples(const calc_document& doc);
