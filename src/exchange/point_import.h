#pragma once

// The passage points read from a file (a text table or a DXF drawing), in the
// shape of the editor's document: one entry of each vector per point.

#include <array>
#include <string>
#include <vector>

enum import_status {
    IMPORT_OK = 0,
    IMPORT_EMPTY = 1,          // no point in the file
    IMPORT_BAD_LINES = 2,      // lines that are not points (text tables)
    IMPORT_TOO_MANY = 3,       // more points than IMPORT_MAX_POINTS
    IMPORT_OUT_OF_RANGE = 4,   // a coordinate beyond IMPORT_MAX_COORDINATE
    IMPORT_BAD_FILE = 5,       // not a file of the expected kind (binary, truncated, malformed)
    IMPORT_UNREADABLE = 6,     // the file cannot be read (missing, not a regular file, too large)
    IMPORT_NO_DXF = 7,         // DXF reading is not part of this build
};

// Bounds of what an import may give: the drawable range of a document's
// coordinates and the number of points a document is meant to hold.
constexpr double IMPORT_MAX_COORDINATE = 1e7;
constexpr int IMPORT_MAX_POINTS = 100000;

// On refusal (status not IMPORT_OK) the vectors are empty and message says
// why, in French, naming the lines or entities at fault. On success message
// holds notes for the user (points merged, control points used...), or is
// empty.
struct point_import {
    import_status status = IMPORT_OK;
    std::string message;
    std::vector<std::array<double, 2>> points;  // document coordinates (y downwards)
    std::vector<double> prec;                   // precision radius of every point, >= 0
    std::vector<int> types;                     // segment type code of every point (SEG_POLY, SEG_CIRCLE)
};

// A refused import: status and message, nothing else.
point_import refused_import(import_status status, std::string message);
