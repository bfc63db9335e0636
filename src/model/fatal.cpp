/*
 * Prints a last message and ends the process through std::exit.
 */
#include "model/fatal.h"

#include <cstdio>
#include <cstdlib>

void fatal_exit(const char* message)
{
    std::puts(message);
    std::fflush(stdout);
    std::exit(1);
}
