#pragma once

#include <cstdint>
#include <string>

#include "exchange/point_import.h"

// Largest file an import reads: far above any table or drawing of
// IMPORT_MAX_POINTS points, small enough to be held in memory at once.
constexpr std::uintmax_t IMPORT_MAX_FILE_BYTES = 64ull * 1024 * 1024;

// The whole content of a file to import, or why it cannot be had (in French,
// naming the file): missing, not a regular file (a directory, a FIFO, a
// device: refused before it is opened, so a FIFO does not block), larger
// than IMPORT_MAX_FILE_BYTES, or unreadable. path is UTF-8.
struct file_text {
    bool ok = false;
    std::string message;
    std::string text;
};
file_text read_import_file(const std::string& path);

// Reads and imports a file: a DXF drawing when its name ends in ".dxf" (any
// case), else a text table. A file that cannot be read gives
// IMPORT_UNREADABLE with the reader's reason.
point_import import_points_file(const std::string& path);
