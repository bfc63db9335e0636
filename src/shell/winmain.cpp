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
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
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
    sh.main = CreateWindowExA(0, MAIN_CLASS, MAIN_CLASS, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdline, int show)
{
    HWND hwnd = create_main_window(instance);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    const std::string file = file_argument(cmdline);
    // work a crash left unsaved comes first: the named file can be opened after
    if (!offer_lost_session() && !file.empty())
        open_document(file);
    return run_message_loop();
}
