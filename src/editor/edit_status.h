#pragma once

// The outcome of an edit and of a recomputation.

// Outcome of an edit and of a recomputation. The first two are the 0 / 1
// results of the editing operations; the others say why a recomputation
// was refused, in which case the edit that asked for it was undone.
enum edit_status {
    EDIT_OK = 0,
    EDIT_REFUSED = 1,       // the edit does not apply here; nothing was recomputed
    EDIT_CALC_FAILED = 2,   // the computation failed (a singular or too large system)
    EDIT_NOT_FINITE = 3,    // it gave a coefficient that is not finite
    EDIT_OUT_OF_RANGE = 4,  // a drawn coordinate lies beyond PIXEL_LIMIT
};
