// The process entry: the window layer's application around WinMain.
#include "shell/shell.h"

int main(int argc, char** argv)
{
    return Win32Main(argc, argv, WinMain);
}
