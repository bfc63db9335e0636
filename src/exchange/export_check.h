#pragma once

#include <string>

#include "model/trajlist.h"

// Whether a trajectory can be exported: at least two planar points, every
// segment computed (a polynomial of degree 1..MAXDEG, a line or an arc
// half), of positive length and finite. Returns the French reason of a
// refusal, starting with what ("Export DXF"...), or an empty string.
std::string export_refusal(const trajlist* traj, const char* what);
