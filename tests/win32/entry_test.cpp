// The program entry: platform choice under Wayland, and Win32Main running a
// WinMain with its own message loop to the quit code.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "win32/win32.h"
#include "win32/win32_qt.h"

namespace {

// Sets or clears environment variables for one test, restoring them after.
class env_guard {
public:
    void set(const char* name, const char* value)
    {
        // Saves a name on its first use only. A second set() of the same name would otherwise save
        // the guard's own value, and the destructor would restore that.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was not set, which differs from set to an empty
            // string. The text is copied, since a later setenv may invalidate the pointer from
            // getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~env_guard()
    {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Entry, XcbIsChosenUnderWaylandOnlyWhenNoPlatformIsSetAndXIsThere)
{
    struct row {
        const char* platform;
        const char* wayland_display;
        const char* session;
        const char* display;
        bool chooses_xcb;
        const char* platform_after;
    };
    // A null entry unsets the variable. An empty platform counts as not set, either of the two
    // Wayland signs is enough, and without DISPLAY nothing is chosen.
    const row rows[] = {
        {nullptr, "wayland-0", "wayland", ":0", true, "xcb"},
        {nullptr, "wayland-0", nullptr, ":0", true, "xcb"},
        {nullptr, nullptr, "wayland", ":1", true, "xcb"},
        {"", "wayland-0", "wayland", ":0", true, "xcb"},
        {"wayland", "wayland-0", "wayland", ":0", false, "wayland"},
        {"offscreen", "wayland-0", "wayland", ":0", false, "offscreen"},
        {nullptr, "wayland-0", "wayland", nullptr, false, nullptr},
        {nullptr, nullptr, "x11", ":0", false, nullptr},
        {nullptr, nullptr, nullptr, ":0", false, nullptr},
    };
    for (const row& r : rows) {
        // A guard for each row restores the environment before the next row starts.
        env_guard g;
        g.set("QT_QPA_PLATFORM", r.platform);
        g.set("WAYLAND_DISPLAY", r.wayland_display);
        g.set("XDG_SESSION_TYPE", r.session);
        g.set("DISPLAY", r.display);
        EXPECT_EQ(PreferX11UnderWayland(), r.chooses_xcb);
        const char* after = std::getenv("QT_QPA_PLATFORM");
        if (r.platform_after) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, r.platform_after);
        } else {
            // Accepts unset as well as empty.
            EXPECT_TRUE(after == nullptr || *after == '\0');
        }
    }
}

// A WinMain has a fixed signature without room for a context, so test_winmain reports through
// these globals.
HINSTANCE seen_instance = nullptr;
std::string seen_cmdline;
int seen_show = -1;
bool had_app = false;

LRESULT entry_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // WM_CLOSE reaches DefWindowProcA, which destroys the window; the WM_DESTROY that follows
    // posts the quit code 23.
    if (m == WM_DESTROY) {
        PostQuitMessage(23);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

int test_winmain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show)
{
    seen_instance = instance;
    seen_cmdline = cmdline;
    seen_show = show;
    // Also requires that previous is null, as Win32 passes it to each program.
    had_app = QApplication::instance() != nullptr && previous == nullptr;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = entry_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "EntryTest";
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "EntryTest", "Entrée", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(h, show);
    UpdateWindow(h);
    // the user closes the window once the loop runs
    QTimer::singleShot(0, [h] { SendMessageA(h, WM_CLOSE, 0, 0); });
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT but still fills msg, so wParam holds the code given to
    // PostQuitMessage.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}

TEST(Entry, Win32MainRunsWinmainAndReturnsTheQuitCode)
{
    env_guard g;
    // The offscreen platform lets the application start without a display.
    g.set("QT_QPA_PLATFORM", "offscreen");
    char prog[] = "orvanel";
    char a1[] = "un";
    char a2[] = "deux";
    // The closing null is not counted in the 3 passed below. The program name is left out of the
    // command line, which gives "un deux".
    char* argv[] = {prog, a1, a2, nullptr};
    for (int round = 0; round < 2; ++round) {  // a second run starts afresh
        // Cleared so that the second round cannot pass on the value of the first.
        seen_instance = nullptr;
        EXPECT_EQ(Win32Main(3, argv, test_winmain), 23);
        EXPECT_EQ(seen_instance, GetModuleHandleA(nullptr));
        EXPECT_NE(seen_instance, nullptr);
        EXPECT_EQ(seen_cmdline, "un deux");
        EXPECT_EQ(seen_show, SW_SHOWDEFAULT);
        EXPECT_TRUE(had_app);
        EXPECT_EQ(QApplication::instance(), nullptr) << "the application ends with Win32Main";
    }
}

}  // namespace
