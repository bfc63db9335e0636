// Program entry: the main window class, the main window and the message loop.
#include "shell/shell.h"

shell_state& shell()
{
    static shell_state state;
    return state;
}

void shell_recalc()
{
    shell_state& sh = shell();
    if (sh.ed.traj == nullptr)
        return;
    const edit_status status = recalc_traj(sh.ed);
    if (status != EDIT_OK) {
        sh.change_refused = true;
        sh.ed.refusal = recalc_refusal(status);
    } else if (!sh.change_refused) {
        sh.ed.refusal.clear();
    }
}

HWND create_main_window(HINSTANCE instance)
{
    shell_state& sh = shell();
    sh.instance = instance;
    start_sessions();
    sh.sessions_dialog = nullptr;
    register_resources();
    register_status_class(instance);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = main_wnd_proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = MENU_NAME;
    wc.lpszClassName = MAIN_CLASS;
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    RegisterClassExA(&wc);
    // The creation message builds the editor state and the scheme dialog.
    sh.main = CreateWindowExA(0, MAIN_CLASS, MAIN_CLASS, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    sh.accel = LoadAcceleratorsA(instance, ACCEL_NAME);
    sh.analysis_accel = LoadAcceleratorsA(instance, ANALYSIS_ACCEL_NAME);
    return sh.main;
}

int run_message_loop()
{
    MSG msg{};
    // A negative result is an error of the loop itself: stop rather than spin.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        shell_state& sh = shell();
        // The analysis and profile windows have their own "Copier"; the help window keeps its keys.
        if ((msg.hwnd == sh.analysis || msg.hwnd == sh.profile) &&
            TranslateAcceleratorA(msg.hwnd, sh.analysis_accel, &msg))
            continue;
        if (msg.hwnd != sh.help && TranslateAcceleratorA(sh.main, sh.accel, &msg))
            continue;
        if (IsWindow(sh.sessions_dialog) && IsDialogMessageA(sh.sessions_dialog, &msg))
            continue;
        if (IsWindow(sh.limits) && IsDialogMessageA(sh.limits, &msg))
            continue;
        if (!IsDialogMessageA(sh.dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return int(msg.wParam);
}

std::string file_argument(const char* cmdline)
{
    std::string s = cmdline != nullptr ? cmdline : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t start = s.find_first_not_of(" \t");
    s = start == std::string::npos ? std::string() : s.substr(start);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

#ifdef _WIN32
namespace {

// A program of the GUI subsystem has no terminal of its own: it writes to
// the handle it was given (a redirection), else to the console of the
// program that started it.
void write_terminal(const std::string& text, bool error)
{
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        h = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return;
    }
    DWORD written = 0;
    WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
}

}  // namespace
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdline, int show)
{
    const std::string file = file_argument(cmdline);
#ifdef _WIN32
    // --help and --version (the layer's entry answers them before it starts)
    if (const terminal_answer a = terminal_option(file); a.kind != TERMINAL_NONE) {
        write_terminal(a.text, a.kind == TERMINAL_ERROR);
        return a.kind == TERMINAL_OUT ? 0 : 2;
    }
#endif
    HWND hwnd = create_main_window(instance);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    // work a crash left unsaved comes first: the named file can be opened after
    if (!offer_lost_session() && !file.empty())
        open_argument(file);
    return run_message_loop();
}
