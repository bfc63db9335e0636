#pragma once

#include <string_view>

#include "exchange/point_import.h"

// Whether this build reads DXF (through dxflib; the Windows build has none).
bool dxf_import_available();

// Passage points from an ASCII DXF drawing, in the order of the ENTITIES
// section (entities inside block definitions are not part of the drawing,
// nor the polylines of the layer DXF_PREVIEW_LAYER, the chords an export
// draws beside its splines: the notes count them):
// - LWPOLYLINE and POLYLINE: their vertices (a closed one ends with its
//   first vertex again; polygon and polyface meshes are skipped);
// - POINT: its point;
// - SPLINE: its fit points, or its control points when it has none (the
//   message says which splines gave control points).
// A bulge between two polyline vertices (an arc) becomes the editor's arc:
// the arc's midpoint is added as a passage point between the two vertices,
// and the first vertex and the midpoint take SEG_CIRCLE, so that the arc
// pair through vertex, midpoint and next vertex is that arc.
// DXF's y axis points up and the document's down: a point (x, y) of the
// drawing is (x, -y) in the document, so that the drawing looks the same in
// the window (the DXF export flips back). Units ($INSUNITS) are not
// converted. Precision radii are 0. Other entities are counted in the notes.
// The text is checked before dxflib reads it: a binary or truncated file,
// a malformed group, or a count of vertices or spline points that the file
// cannot hold is refused (IMPORT_BAD_FILE). dxflib reads numbers with
// streams in the global C++ locale: the reading puts the classic locale in
// place meanwhile (not to be run beside other threads that use it). Without dxflib: IMPORT_NO_DXF,
// "DXF non disponible dans cette version".
point_import import_dxf(std::string_view text);
