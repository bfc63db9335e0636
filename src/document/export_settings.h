#pragma once

// What the exports take from a document beside its points: the feed of a
// G-code program and the words naming the scheme.

#include <string>

#include "compute/compute.h"

// The feed a document's "motion" object gives a G-code export: its "feed"
// (the path speed, in scaled units per second: mm/s with "scale" the
// millimetres per document unit) and its "scale" (default 1). Without a
// "motion" object (or without "feed" in it) given is false and the export
// keeps its own default. Only these two keys are read here; the other limits
// of the object are the motion planner's.
struct motion_feed {
    bool given = false;
    double feed_mm_min = 0.0;  // feed * 60
    double mm_per_unit = 1.0;
};
// Reads the document's "motion" object; throws request_error when "feed" or
// "scale" is not a positive finite number, or "motion" not an object.
motion_feed motion_feed_of(const std::string& text);

// The settings of a computation in a few words, for the comment lines of an
// export: "C2, options bi 1 tri 2 n 8, c1n1 1 cmuc 0.5 cliss 0.5, debut none, fin none" (ASCII, for machines).
std::string scheme_description(const calc_settings& s);
