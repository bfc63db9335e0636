// The plain plot windows (the speed profile): their class, placement beside
// the main window and messages.
#include "shell/shell.h"

void draw_plot_box(HDC hdc, HPEN pen, int left, int top, int right, int bottom)
{
    SelectObject(hdc, pen);
    MoveToEx(hdc, left, top, nullptr);
    LineTo(hdc, right, top);
    LineTo(hdc, right, bottom);
    LineTo(hdc, left, bottom);
    LineTo(hdc, left, top);
}

void show_plot_window(HWND& window, const char* cls, const char* title, int width, int height, WNDPROC proc)
{
    shell_state& sh = shell();
    if (!IsWindow(window)) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = sh.instance;
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = cls;
        wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
        // Fails harmlessly when the class is registered already.
        RegisterClassExA(&wc);
        // owned by the main window, beside it
        window = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                 sh.main, nullptr, sh.instance, nullptr);
        ShowWindow(window, SW_SHOW);
        place_beside_main(window);
    } else {
        ShowWindow(window, SW_RESTORE);
    }
    InvalidateRect(window, nullptr, TRUE);
    SetFocus(window);
}

LRESULT plot_window_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, void (*draw)(HDC, int, int),
                            void (*draw_window)(HDC))
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd, &r);
        draw(hdc, r.right - r.left, r.bottom - r.top);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == CMD_COPY) {
            copy_drawing(hwnd, draw_window);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
