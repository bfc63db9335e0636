#pragma once

#include <cstddef>

// Memory the system reports as available to a new allocation without
// swapping, in bytes: MemAvailable of /proc/meminfo on Linux, the available
// physical memory of GlobalMemoryStatusEx on Windows. 0 when the system does
// not say (another system, or the report cannot be read): callers then keep
// to their own fixed bounds.
std::size_t free_memory_bytes();
