#pragma once

// The program's document: an orvanel-calc input document (calc_request.h)
// whose "editor" object holds what the program keeps beside the computation.
// The tool accepts that object and does not use it.

#include <string>

#include "request/calc_request.h"

// The program's own keys, all optional in a document.
struct editor_keys {
    // The weights as edited in the scheme dialog, the smoothing weight of
    // both continuity families and the N-segment radio (1007..1017).
    double c1n1 = 1.0;
    double cmuc = 0.5;
    double cliss_c2 = 0.5;
    double cliss_c3 = 0.5;
    int n_radio = 1015;
    int current = -1;  // index of the current point, -1 for none
    // The end constraints the next computation takes, when they differ from
    // those the trajectory was computed with (a picked tangent handle sets
    // its end's constraint before the drag recomputes): -1..1, or absent.
    bool codes_given = false;
    int start_code = 0;
    int end_code = 0;
    // Only in the last-session file: the document the work belongs to
    // (empty for none) and whether it had unsaved changes.
    std::string path;
    bool modified = false;
};

struct calc_document {
    calc_request request;
    bool has_editor = false;  // the document had an "editor" object
    editor_keys editor;
};

// Parses and checks a document as orvanel-calc does, then its "editor"
// object; throws request_error (unknown keys inside "editor" are ignored).
calc_document read_document(const std::string& text);

// The document as JSON text: every key of the request but the sample
// counts ("compare" only when it has entries; the "motion" object when
// asked, with every field), and the "editor" object. Every number reads back to the same
// double.
std::string write_document(const calc_document& doc);

// A refusal reason of read_document, or of the computation
// ("the computation gave a non-finite value"), in French.
std::string french_reason(const std::string& reason);
