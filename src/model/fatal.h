#pragma once

// Ends the process after an unrecoverable condition: writes the French line
// (and the newline puts adds) to standard output, then exits with status 1.
[[noreturn]] void fatal_exit(const char* message);
