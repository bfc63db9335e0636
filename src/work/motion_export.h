#pragma once

// "Exporter le mouvement…": the timed samples of the work's motion as CSV.

#include <string>

#include "document/calc_document.h"

// The document's motion planned as orvanel-calc plans it (its request with
// the timed samples asked), as CSV: the header "t,x,y,vx,vy,ax,ay,jx,jy",
// then one line per sample at the limits' period, in millimetres and
// seconds, every number with a dot and the digits that read back to the
// same double. False with a French reason when the plan cannot be made.
bool motion_csv(const calc_document& doc, std::string& out, std::string& reason);
