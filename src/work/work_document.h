#pragma once

// The editor's work as a document, and a document as the editor's work.

#include "document/calc_document.h"
#include "editor/editor.h"

// The editor's trajectory, settings and weights as a document that
// orvanel-calc computes to the same trajectory, with the reference's
// settings as its one "compare" entry when the reference is on.
calc_document document_of(const editor_state& ed);
// Replaces the editor's work by the document's (pending idle; the first
// "compare" entry, if any, as the reference) and recomputes once; the result is the recomputation's (EDIT_OK for fewer
// than two points).
edit_status load_document(editor_state& ed, const calc_document& doc);
