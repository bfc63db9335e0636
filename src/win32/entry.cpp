// Program entry: the Qt application around the program's WinMain.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/internal.h"
#include "win32/win32_qt.h"

struct win32_instance {
    int unused = 0;
};

namespace {
win32_instance the_instance;

// Qt warns on standard error when XDG_RUNTIME_DIR is unset (a session
// without a login manager, a virtual display): give it a private folder of
// the program's own, as the variable's definition asks (owned, mode 0700).
void provide_runtime_dir()
{
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current && *current)
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
    dir += "/orvanel-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return;  // someone else's: leave the choice to Qt
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0)
        return;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}
}  // namespace

bool PreferX11UnderWayland()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return false;
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = (wayland_display && *wayland_display) || (session && std::strcmp(session, "wayland") == 0);
    const char* display = std::getenv("DISPLAY");
    if (!wayland || !display || !*display)
        return false;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

HINSTANCE GetModuleHandleA(LPCSTR)
{
    return &the_instance;
}

int Win32Main(int argc, char** argv, WINMAIN winmain)
{
    PreferX11UnderWayland();
    provide_runtime_dir();
    int rc = 0;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        // Qt's own dialogs (file dialogs, message boxes) speak French, as the
        // layer's texts do, when the translations are installed.
        QTranslator french;
        if (french.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&french);
        w32::install_input_hooks();
        std::string cmdline;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                cmdline += ' ';
            cmdline += argv[i];
        }
        rc = winmain(&the_instance, nullptr, cmdline.data(), SW_SHOWDEFAULT);
        win32_reset();
    }
    return rc;
}
