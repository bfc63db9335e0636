#pragma once

// Exported files: the drawing as SVG, samples along arc length as CSV.

#include <string>

#include "document/calc_document.h"
#include "editor/editor.h"

// The whole trajectory as an SVG picture in trajectory units, whatever the
// view: a viewBox of the drawing's bounds (curve, points, comb teeth) with a
// margin, the curve through the renderer's samples at their true
// coordinates, the crosses of the points while they are shown and the comb
// while it is on, in lines one pixel wide at any size. The picture is
// SVG_PICTURE_SIZE pixels across; the crosses and teeth keep their pixel
// sizes at that scale.
inline constexpr double SVG_PICTURE_SIZE = 800.0;
inline constexpr double SVG_CROSS_PIXELS = 4.0;
inline constexpr double SVG_MARGIN_PIXELS = 8.0;
std::string svg_of_work(editor_state& ed);
// The same with the speed colours of a plan over the curve, while they are
// shown (plan null: none); their marks keep their pixel sizes at the
// picture's scale.
struct motion_plan;
std::string svg_of_work(editor_state& ed, const motion_plan* plan);
// Samples at equal arc-length steps: a header line "s,x,y,u,kappa", then
// csv_sample_count + 1 lines (s from 0 to the length), numbers with a dot
// and every digit needed to read back the same double; kappa is "nan" where
// the curvature is undefined. Only the header for fewer than two points.
inline constexpr int CSV_MIN_SAMPLES = 200;
inline constexpr int CSV_SAMPLES_PER_SEGMENT = 10;
int csv_sample_count(int segments);
std::string csv_of_samples(const calc_document& doc);
