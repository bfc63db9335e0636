// On Windows the menu, its shortcuts and the dialog template are resources
// of the executable, compiled from the script generated from the tables,
// and the window functions find them through the instance handle: nothing
// to do at run time.
#include "shell/shell.h"

void register_resources() {}
