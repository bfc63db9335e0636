#pragma once

#include <string_view>

#include "exchange/point_import.h"

// Points from a text table (CSV, a spreadsheet's export, a column file): one
// point per line, "x y" or "x y prec" in document coordinates (y downwards,
// as the window and the program's own files have them; no flip).
// - Separators: comma, semicolon, tab, or spaces; the first line holding
//   numbers decides which, and every other line must use the same. Where the
//   separator is not a comma the numbers may have a decimal comma ("1,5";
//   a French spreadsheet's export).
// - One header line (the first line that is not a comment, with a letter in
//   it and no field that starts like a number) is skipped; empty lines and what follows
//   '#' on a line are skipped too; a UTF-8 byte order mark is ignored.
// - Numbers are read by std::from_chars: no locale, no hexadecimal, no
//   "inf" or "nan"; a precision radius is finite and >= 0.
// Any line that is not a point refuses the whole table: the message names
// every such line by its number (ranges "7 à 12"), with the reason for the
// first ones. Types are all SEG_POLY. finish_import makes the last checks.
point_import import_csv(std::string_view text);
