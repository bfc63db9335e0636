// The process entry: --help and --version on the terminal, else the window
// layer's application around WinMain.
#include <cstdio>

#include "shell/shell.h"

int main(int argc, char** argv)
{
    if (argc == 2) {
        const terminal_answer a = terminal_option(argv[1]);
        if (a.kind != TERMINAL_NONE) {
            std::fputs(a.text.c_str(), a.kind == TERMINAL_OUT ? stdout : stderr);
            return a.kind == TERMINAL_OUT ? 0 : 2;
        }
    }
    return Win32Main(argc, argv, WinMain);
}
