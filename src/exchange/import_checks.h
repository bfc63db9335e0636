#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "exchange/point_import.h"

// The checks every import ends with, on a record whose points were all read
// (status IMPORT_OK, message holding the reader's notes):
// - a coordinate beyond IMPORT_MAX_COORDINATE refuses the record, naming the
//   point's source where(i) (a line, an entity) for the i-th point read;
// - consecutive points that coincide (points_coincide) are merged into the
//   first of them; an arc whose points took part in a merge, or whose three
//   points do not make a computable arc (check_arc), becomes free segments;
// - a record left with no point, or more than IMPORT_MAX_POINTS, is refused.
// The number of points merged (merged_before: those a reader merged already
// as it read) and of arcs given up are added to message.
void finish_import(point_import& r, const std::function<std::string(std::size_t)>& where,
                   std::size_t merged_before = 0);
