#pragma once

// Writing the layer's resource tables (menus, accelerator tables, dialog
// templates) as a resource script for the platform's resource compiler. The
// script's text is in the ANSI code page 1252, the one the program's "A"
// functions use on Windows; the tables are UTF-8.

#include <ostream>
#include <string>

#include "win32/win32.h"

// The UTF-8 text in code page 1252; false (and out unspecified) when the
// text is not valid UTF-8 or holds a character that page lacks.
bool encode_cp1252(const std::string& utf8, std::string& out);

// A resource script string literal of a cp1252 text: quotes doubled,
// backslashes, tabs and line feeds escaped. False for any other control
// character.
bool quote_rc_text(const std::string& cp1252, std::string& out);

// A menu or an accelerator table under a name, a dialog template under an
// integer id. False (with the offending text in `bad`) when a text or the
// name cannot be written.
bool write_menu_rc(std::ostream& out, const std::string& name, const MENU_RESOURCE& menu, std::string& bad);
bool write_accelerators_rc(std::ostream& out, const std::string& name, const ACCEL_RESOURCE& table, std::string& bad);
bool write_dialog_rc(std::ostream& out, int id, const DIALOG_RESOURCE& dialog, std::string& bad);
