#pragma once

#include <string>

// Outcome of an export: whether the text was written, and if not why (in
// French). A refused export leaves its output string empty.
struct export_report {
    bool ok = false;
    std::string message;
};
