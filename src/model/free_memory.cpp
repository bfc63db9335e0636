/*
 * Asks the operating system how much memory is available, through a branch chosen at compile time,
 * and turns a failed query into 0.
 */
#include "model/free_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// Where size_t has 32 bits, 6 GiB becomes SIZE_MAX instead of wrapping to 2 GiB.
std::size_t clamp_bytes(unsigned long long bytes)
{
    return bytes > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

}  // namespace

std::size_t free_memory_bytes()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless dwLength is set beforehand.
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status) == 0)
        return 0;
    return clamp_bytes(status.ullAvailPhys);
#elif defined(__linux__)
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr)
        return 0;
    // "MemAvailable:   123456 kB"; kernels before 3.14 do not give it.
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr)
        found = std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kib) == 1;
    std::fclose(f);
    // Tested before multiplying, because kib * 1024 could wrap; 123456 kB gives 126418944 bytes.
    if (!found || kib > UINT64_MAX / 1024)
        return 0;
    return clamp_bytes(kib * 1024);
#else
    return 0;
#endif
}
