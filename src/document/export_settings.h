#pragma once

// The words naming the scheme in the comment lines of an export.

#include <string>

#include "compute/compute.h"

// The settings of a computation in a few words, for the comment lines of an
// export: "C2, options bi 1 tri 2 n 8, c1n1 1 cmuc 0.5 cliss 0.5, debut none, fin none" (ASCII, for machines).
std::string scheme_description(const calc_settings& s);
