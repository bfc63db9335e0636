#pragma once

#include <string>

#include "exchange/export_report.h"
#include "model/trajlist.h"

// $INSUNITS codes of the units a drawing's coordinates are in.
constexpr int DXF_UNITS_NONE = 0;
constexpr int DXF_UNITS_INCH = 1;
constexpr int DXF_UNITS_MM = 4;
constexpr int DXF_UNITS_CM = 5;
constexpr int DXF_UNITS_M = 6;

// The trajectory of a computed planar trajectory (calc_trajlist done, every
// segment a polynomial of degree 1..7, a line or an arc half, all finite) as
// an ASCII DXF R2000 drawing (AC1015), written by hand in group codes (no
// library: it builds where dxflib is absent, and the numbers are written
// to round-trip exactly whatever the locale):
// - a polynomial segment of degree d: a SPLINE of degree d whose d + 1
//   control points are the Bézier form of the segment (bezier_of_trajpol),
//   with the clamped knot vector of d + 1 zeros and d + 1 ones (the spline's
//   parameter is u / len);
// - a line: a LINE between the segment's ends;
// - an arc half: an ARC (centre, radius, start and end angles in degrees,
//   counter-clockwise as DXF draws them).
// Coordinates are the document's with y flipped ((x, y) -> (x, -y)), as the
// DXF import reads them back, so that the drawing looks as the window shows
// it. Numbers are written with the fewest digits that read back to the same
// double. A trajectory of fewer than two points, or with a segment not
// computed or not finite, is refused.
struct dxf_options {
    // $INSUNITS: the unit of one document unit.
    int insunits = DXF_UNITS_MM;
    // When positive, every polynomial segment is also drawn as a LWPOLYLINE
    // of chords within this distance of it (document units,
    // split_into_chords) on the layer "APERCU", for viewers that read no
    // SPLINE (LibreOffice Draw 7.4 shows lines and arcs only). The exact
    // entities stay on layer 0.
    double preview_tolerance = 0.0;
};
constexpr const char* DXF_PREVIEW_LAYER = "APERCU";

export_report export_dxf(const trajlist* traj, std::string& out, const dxf_options& options = {});
