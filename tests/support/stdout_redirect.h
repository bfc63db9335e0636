#pragma once

// Sends standard output to standard error, byte for byte: the fatal helper
// writes to standard output, a death test reads standard error.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

inline void send_stdout_to_stderr()
{
#ifdef _WIN32
    _dup2(2, 1);
    _setmode(1, _O_BINARY);
#else
    dup2(2, 1);
#endif
}
