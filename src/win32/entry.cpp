// Program entry: the Qt application around the program's WinMain.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <cstring>

#include "win32/internal.h"
#include "win32/win32_qt.h"

struct win32_instance {
    int unused = 0;
};

namespace {
win32_instance the_instance;
}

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
