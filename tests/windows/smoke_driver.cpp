// Drives orvanel.exe as a user would, through the platform's own input and
// window functions: the main window "Orvanel" and the scheme dialog exist;
// Ctrl+O shows the file dialog "Ouvrir" painted, Escape closes it; Ctrl +
// right clicks add points and the curve's pixels appear between them;
// "Affichage" > "Analyse de courbure", by keyboard, shows the analysis
// window painted on screen: a light client area, the grey frames of its two
// plots and the curvature's line across the first; F1 opens the help
// window, which shows its accents; the menu, by keyboard, switches to "C3
// lissante" and the dialog's caption follows; Ctrl+C ("Copier") puts the
// drawing on the clipboard as an enhanced metafile; "Fin", by keyboard too,
// asks "Enregistrer les modifications de la trajectoire ?", "Annuler" keeps
// the program running, and "Fin" again answered "Non" ends it with status 0.
// The program runs on a state folder of its own (LOCALAPPDATA), so that
// sessions of earlier runs offer nothing. A second run on that folder offers the first run's session in its dialog;
// "Reprendre" brings the work back, unsaved, and the close box asks again.
//
//   orvanel-smoke ORVANEL.EXE [SHOT_FOLDER]
//
// With a folder it writes there a picture of the screen at each step
// (window, dialog, open, curve, analysis, help, c3; BMP files of the pixels
// the checks read). Exit status 0 when every check passed; otherwise 1, with
// the failed check on standard output.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

DWORD g_pid = 0;
std::wstring g_shots;  // folder of the pictures, or empty
int g_failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++g_failures;
}

struct found_window {
    const wchar_t* class_name;
    HWND hwnd;
};

BOOL CALLBACK match_window(HWND hwnd, LPARAM param)
{
    auto* f = reinterpret_cast<found_window*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64];
    if (pid == g_pid && IsWindowVisible(hwnd) && GetClassNameW(hwnd, cls, 64) > 0 &&
        lstrcmpiW(cls, f->class_name) == 0) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the program of that class, waited for.
HWND wait_window(const wchar_t* class_name, DWORD timeout_ms)
{
    for (DWORD waited = 0;; waited += 100) {
        found_window f{class_name, nullptr};
        EnumWindows(match_window, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd != nullptr || waited >= timeout_ms)
            return f.hwnd;
        Sleep(100);
    }
}

std::wstring text_of(HWND hwnd)
{
    std::vector<wchar_t> buf(4096);
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_BLOCK, 5000, &n))
        return L"<no answer>";
    return std::wstring(buf.data(), n);
}

// Waits until the program has handled everything queued so far.
void settle(HWND hwnd)
{
    DWORD_PTR r = 0;
    for (int i = 0; i < 3; ++i) {
        Sleep(150);
        SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &r);
    }
}

void send_key(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
    Sleep(40);
}

void tap_key(WORD vk)
{
    send_key(vk, false);
    send_key(vk, true);
}

void send_mouse(DWORD flags, POINT screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
    Sleep(40);
}

void ctrl_right_click(POINT screen)
{
    send_mouse(0, screen);
    send_key(VK_CONTROL, false);
    send_mouse(MOUSEEVENTF_RIGHTDOWN, screen);
    send_mouse(MOUSEEVENTF_RIGHTUP, screen);
    send_key(VK_CONTROL, true);
}

// The screen's pixels, top-down rows of 32-bit BGRX values.
struct screen_picture {
    int w = 0;
    int h = 0;
    std::vector<DWORD> px;

    DWORD at(int x, int y) const { return px[std::size_t(y) * w + x] & 0xFFFFFF; }

    bool dark(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const DWORD p = at(x, y);
        return ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 384;
    }
};

screen_picture grab_screen()
{
    screen_picture s;
    s.w = GetSystemMetrics(SM_CXSCREEN);
    s.h = GetSystemMetrics(SM_CYSCREEN);
    s.px.assign(std::size_t(s.w) * s.h, 0);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, s.w, s.h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.w, s.h, screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.w;
    bi.bmiHeader.biHeight = -s.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    GetDIBits(mem, bmp, 0, UINT(s.h), s.px.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return s;
}

// With a folder asked for, writes the screen there as NAME.bmp.
void save_shot(const char* name)
{
    if (g_shots.empty())
        return;
    screen_picture s = grab_screen();
    // The fourth byte opaque: some readers take it for alpha.
    for (DWORD& p : s.px)
        p |= 0xFF000000u;
    const std::wstring path = g_shots + L"\\" + std::wstring(name, name + std::strlen(name)) + L".bmp";
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = s.w;
    info.biHeight = -s.h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = DWORD(s.px.size() * sizeof(DWORD));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, &file, sizeof file, &written, nullptr) &&
                    WriteFile(f, &info, sizeof info, &written, nullptr) &&
                    WriteFile(f, s.px.data(), bytes, &written, nullptr);
    if (f != INVALID_HANDLE_VALUE)
        CloseHandle(f);
    std::printf("%s: %s.bmp\n", ok ? "shot" : "no shot", name);
    std::fflush(stdout);
}

// Dark pixels in the column x, within `reach` of row y.
bool column_has_ink(const screen_picture& s, int x, int y, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy)
        if (s.dark(x, y + dy))
            return true;
    return false;
}

bool point_in(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A window's client area in screen coordinates, cut to the screen.
RECT client_on_screen(HWND hwnd, const screen_picture& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    return RECT{std::max(0L, o.x), std::max(0L, o.y), std::min(LONG(s.w), o.x + r.right),
                std::min(LONG(s.h), o.y + r.bottom)};
}

// The share of light pixels in a rectangle of the screen: near 1 for a
// painted white client area, 0 for one left black.
double light_share(const screen_picture& s, const RECT& r)
{
    long light = 0;
    long all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            light += s.dark(x, y) ? 0 : 1;
    return all > 0 ? double(light) / double(all) : 0.0;
}

// Rows of the rectangle with at least `count` pixels of the colour.
std::vector<int> rows_with_colour(const screen_picture& s, const RECT& r, DWORD colour, int count)
{
    std::vector<int> rows;
    for (int y = r.top; y < r.bottom; ++y) {
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            n += s.at(x, y) == colour ? 1 : 0;
        if (n >= count)
            rows.push_back(y);
    }
    return rows;
}

// A visible top-level window of the program of that class other than `not_this`.
HWND wait_other_window(const wchar_t* class_name, HWND not_this, DWORD timeout_ms)
{
    for (DWORD waited = 0;; waited += 100) {
        HWND found = nullptr;
        for (HWND h = GetTopWindow(nullptr); h != nullptr && found == nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            wchar_t cls[64];
            if (h != not_this && pid == g_pid && IsWindowVisible(h) && GetClassNameW(h, cls, 64) > 0 &&
                lstrcmpiW(cls, class_name) == 0)
                found = h;
        }
        if (found != nullptr || waited >= timeout_ms)
            return found;
        Sleep(100);
    }
}

}  // namespace

// The whole frame of a window (caption and borders) within the screen's
// work area.
bool frame_on_screen(HWND w)
{
    RECT r{}, work{};
    if (!GetWindowRect(w, &r) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return false;
    const bool inside = r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    if (!inside)
        std::printf("frame %ld,%ld,%ld,%ld outside the work area %ld,%ld,%ld,%ld\n", long(r.left), long(r.top),
                    long(r.right), long(r.bottom), long(work.left), long(work.top), long(work.right),
                    long(work.bottom));
    return inside;
}

// Ctrl+C in a window of the program, then the clipboard opened (false when
// it stays taken).
bool copy_and_open_clipboard(HWND w)
{
    SetForegroundWindow(w);
    settle(w);
    send_key(VK_CONTROL, false);
    tap_key('C');
    send_key(VK_CONTROL, true);
    settle(w);
    bool opened = false;
    for (int i = 0; i < 50 && !(opened = OpenClipboard(nullptr)); ++i)
        Sleep(100);
    return opened;
}

// The bytes of a metafile; false when they cannot be had.
bool metafile_bytes(HENHMETAFILE mf, std::vector<BYTE>& b)
{
    const UINT size = GetEnhMetaFileBits(mf, 0, nullptr);
    b.assign(size, 0);
    return size != 0 && GetEnhMetaFileBits(mf, size, b.data()) == size;
}

std::uint32_t u32_at(const std::vector<BYTE>& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The lines a metafile draws: one per line record, one per point of a
// polyline record (the window draws its runs of lines as polylines); -1
// when the metafile cannot be read.
long metafile_lines(HENHMETAFILE mf)
{
    std::vector<BYTE> b;
    if (!metafile_bytes(mf, b))
        return -1;
    auto u32 = [&](std::size_t at) { return u32_at(b, at); };
    long lines = 0;
    for (std::size_t at = 0; at + 8 <= b.size();) {
        const std::uint32_t type = u32(at);
        const std::uint32_t rec = u32(at + 4);
        if (rec < 8 || at + rec > b.size())
            return -1;
        if (type == EMR_LINETO)
            ++lines;
        else if ((type == EMR_POLYLINETO || type == EMR_POLYLINETO16 || type == EMR_POLYLINE ||
                  type == EMR_POLYLINE16) && rec >= 28)
            lines += long(u32(at + 24)) - (type == EMR_POLYLINE || type == EMR_POLYLINE16 ? 1 : 0);
        at += rec;
    }
    return lines;
}

// The text records of a metafile as its readers take them: a width for
// every character, and bounds (the record's and the header's) that contain
// the text's reference point. Returns the number of text records, -1 when
// one of them is not so.
int check_metafile_texts(HENHMETAFILE mf)
{
    std::vector<BYTE> b;
    if (!metafile_bytes(mf, b))
        return -1;
    auto u32 = [&](std::size_t at) { return u32_at(b, at); };
    auto i32 = [&](std::size_t at) { return static_cast<std::int32_t>(u32(at)); };
    const RECT header{i32(8), i32(12), i32(16), i32(20)};  // inclusive
    int texts = 0;
    for (std::size_t at = 0; at + 8 <= b.size();) {
        const std::uint32_t type = u32(at);
        const std::uint32_t rec = u32(at + 4);
        if (rec < 8 || at + rec > b.size())
            return -1;
        if (type == EMR_EXTTEXTOUTW && rec >= 76) {
            const RECT bounds{i32(at + 8), i32(at + 12), i32(at + 16), i32(at + 20)};
            const POINT ref{i32(at + 36), i32(at + 40)};
            const std::uint32_t chars = u32(at + 44);
            const std::uint32_t off_dx = u32(at + 72);
            if (off_dx == 0 || at + off_dx + 4 * std::size_t(chars) > at + rec)
                return -1;
            for (std::uint32_t i = 0; i < chars; ++i)
                if (i32(at + off_dx + 4 * i) <= 0) {
                    std::printf("text record %d: character %u has width %d\n", texts, i, i32(at + off_dx + 4 * i));
                    return -1;
                }
            const bool inside = bounds.left <= ref.x && ref.x < bounds.right && bounds.top <= ref.y &&
                                ref.y < bounds.bottom;
            const bool in_header = header.left <= bounds.left && bounds.right <= header.right + 1 &&
                                   header.top <= bounds.top && bounds.bottom <= header.bottom + 1;
            if (!inside || !in_header) {
                std::printf("text record %d at %ld,%ld: bounds %ld,%ld,%ld,%ld, header %ld,%ld,%ld,%ld\n", texts,
                            long(ref.x), long(ref.y), long(bounds.left), long(bounds.top), long(bounds.right),
                            long(bounds.bottom), long(header.left), long(header.top), long(header.right),
                            long(header.bottom));
                return -1;
            }
            ++texts;
        }
        at += rec;
    }
    return texts;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::printf("usage: orvanel-smoke ORVANEL.EXE [SHOT_FOLDER]\n");
        return 2;
    }
    if (argc > 2)
        g_shots = argv[2];
    // a state folder of its own, inherited by the program
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // (process ids come back from one run to the next: the time too)
    const std::wstring state = std::wstring(temp) + L"orvanel-smoke-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64());
    CreateDirectoryW(state.c_str(), nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", state.c_str());
    std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[1], cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("FAIL: cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }
    g_pid = pi.dwProcessId;
    WaitForInputIdle(pi.hProcess, 60000);

    // The main window and the dialog.
    HWND main = wait_window(L"Orvanel", 120000);
    check(main != nullptr, "the main window of class \"Orvanel\" exists");
    HWND dialog = wait_window(L"#32770", 20000);
    check(dialog != nullptr, "the scheme dialog exists");
    if (main == nullptr || dialog == nullptr) {
        TerminateProcess(pi.hProcess, 3);
        return 1;
    }
    settle(main);
    check(text_of(main) == L"Orvanel", "the main window's title is \"Orvanel\"");
    check(text_of(dialog) == L"Fenêtre inopérante en continuité C2", "the dialog's caption, accents included");
    check(text_of(GetDlgItem(dialog, 1001)) == L"degré 5-6", "the dialog's radio button 1001 \"degré 5-6\"");
    check(text_of(GetDlgItem(dialog, 1004)) == L"degré 5-4-6", "the dialog's radio button 1004 \"degré 5-4-6\"");
    check(frame_on_screen(main) && frame_on_screen(dialog), "the main window's and the dialog's frames on the screen");
    {
        RECT m{}, d{};
        GetWindowRect(main, &m);
        GetWindowRect(dialog, &d);
        check(d.left >= m.right || d.right <= m.left, "the dialog beside the main window, not under it");
    }
    save_shot("window");
    if (!g_shots.empty()) {
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        settle(dialog);
        save_shot("dialog");
    }

    // "Ouvrir…" by its shortcut Ctrl+O, on a new work (no question first):
    // the system's file dialog, painted on screen; Escape closes it.
    SetForegroundWindow(main);
    settle(main);
    send_key(VK_CONTROL, false);
    tap_key('O');
    send_key(VK_CONTROL, true);
    HWND open = wait_other_window(L"#32770", dialog, 10000);
    check(open != nullptr && text_of(open) == L"Ouvrir", "Ctrl+O shows the file dialog \"Ouvrir\"");
    if (open != nullptr) {
        settle(open);
        Sleep(500);
        const screen_picture s = grab_screen();
        const double share = light_share(s, client_on_screen(open, s));
        std::printf("file dialog light share %.3f\n", share);
        check(share > 0.5, "the file dialog is painted on screen");
        save_shot("open");
        SetForegroundWindow(open);
        tap_key(VK_ESCAPE);
        bool closed = false;
        for (int i = 0; i < 50 && !(closed = !IsWindow(open) || !IsWindowVisible(open)); ++i)
            Sleep(100);
        check(closed, "Escape closes the file dialog");
        settle(main);
    }

    // Four points in a zigzag, in the part of the client area the dialog
    // leaves free.
    SetForegroundWindow(main);
    settle(main);
    RECT client;
    GetClientRect(main, &client);
    POINT origin{0, 0};
    ClientToScreen(main, &origin);
    RECT dialog_rect;
    GetWindowRect(dialog, &dialog_rect);
    const int base_y = origin.y + (client.bottom * 3) / 4;
    const int left_x = origin.x + client.right / 2 - 180;
    POINT pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = POINT{left_x + 120 * i, base_y - (i % 2) * 60};
    bool free = true;
    for (const POINT& p : pts)
        free = free && WindowFromPoint(p) == main && !point_in(dialog_rect, p);
    check(free, "the click points lie on the main window's client area");

    const screen_picture before = grab_screen();
    for (const POINT& p : pts) {
        ctrl_right_click(p);
        settle(main);
    }
    const screen_picture after = grab_screen();
    bool blank_before = true;
    bool ink_after = true;
    for (int i = 0; i < 3; ++i) {
        const int x = (pts[i].x + pts[i + 1].x) / 2;
        const int y = (pts[i].y + pts[i + 1].y) / 2;
        blank_before = blank_before && !column_has_ink(before, x, y, 90);
        ink_after = ink_after && column_has_ink(after, x, y, 90);
    }
    check(blank_before, "no curve before the clicks");
    check(ink_after, "the curve's pixels between every two consecutive points");
    bool markers = true;
    for (const POINT& p : pts)
        markers = markers && column_has_ink(after, p.x, p.y, 6);
    check(markers, "a marker at every point");
    save_shot("curve");

    // A double click on the second point: the "Point" dialog, its fields
    // holding the point's numbers; Escape in a field closes it.
    SetForegroundWindow(main);
    settle(main);
    send_mouse(0, pts[1]);
    for (int i = 0; i < 2; ++i) {
        send_mouse(MOUSEEVENTF_LEFTDOWN, pts[1]);
        send_mouse(MOUSEEVENTF_LEFTUP, pts[1]);
    }
    HWND point_dlg = wait_other_window(L"#32770", dialog, 10000);
    check(point_dlg != nullptr && text_of(point_dlg) == L"Point", "a double click on a point opens \"Point\"");
    if (point_dlg != nullptr) {
        settle(point_dlg);
        const std::wstring x = text_of(GetDlgItem(point_dlg, 1210));
        const std::wstring y = text_of(GetDlgItem(point_dlg, 1211));
        std::printf("point dialog x %ls y %ls\n", x.c_str(), y.c_str());
        check(!x.empty() && !y.empty() && x.find_first_not_of(L"0123456789.-") == std::wstring::npos,
              "the dialog's fields hold the point's coordinates");
        Sleep(300);
        const screen_picture s = grab_screen();
        check(light_share(s, client_on_screen(point_dlg, s)) > 0.5, "the point dialog is painted on screen");
        save_shot("point");
        SetForegroundWindow(point_dlg);
        SetFocus(GetDlgItem(point_dlg, 1210));
        tap_key(VK_ESCAPE);
        bool closed = false;
        for (int i = 0; i < 50 && !(closed = !IsWindow(point_dlg) || !IsWindowVisible(point_dlg)); ++i)
            Sleep(100);
        check(closed, "Escape closes the point dialog");
        settle(main);
    }

    // "Affichage" > "Analyse de courbure" by keyboard: the sixth top-level
    // menu, its second item. The window's client area on screen: light,
    // with the grey frames of the two plots (top, zero line and bottom of
    // each, across the width) and the curvature's line inside the first.
    SetForegroundWindow(main);
    settle(main);
    tap_key(VK_F10);
    for (int i = 0; i < 5; ++i)
        tap_key(VK_RIGHT);
    tap_key(VK_DOWN);
    tap_key(VK_DOWN);
    tap_key(VK_RETURN);
    HWND analysis = wait_window(L"OrvanelAnalyse", 10000);
    check(analysis != nullptr, "\"Analyse de courbure\" shows the analysis window");
    if (analysis != nullptr) {
        settle(analysis);
        Sleep(500);
        const screen_picture s = grab_screen();
        const RECT r = client_on_screen(analysis, s);
        const double share = light_share(s, r);
        std::printf("analysis light share %.3f\n", share);
        check(share > 0.8, "the analysis window's client area is painted on screen");
        const int width = r.right - r.left;
        const std::vector<int> grid = rows_with_colour(s, r, RGB(192, 192, 192), width * 3 / 4);
        // Rows of one line come in bands: count the lines.
        std::vector<int> lines;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (i == 0 || grid[i] != grid[i - 1] + 1)
                lines.push_back(grid[i]);
        std::printf("analysis grid lines %zu\n", lines.size());
        check(lines.size() == 6, "the plots' grey frames and zero lines");
        int curve_columns = 0;
        if (lines.size() >= 2) {
            // inside the first plot's frame, away from its edges
            for (int x = r.left + width / 10; x < r.right - width / 10; ++x) {
                bool ink = false;
                for (int y = lines[0] + 2; y < lines.back() && !ink; ++y)
                    ink = s.at(x, y) == 0 && (lines.size() < 3 || y < lines[2] - 1);
                curve_columns += ink ? 1 : 0;
            }
        }
        std::printf("analysis curve columns %d of %d\n", curve_columns, width - 2 * (width / 10));
        check(curve_columns > (width * 8 / 10) * 9 / 10, "the curvature's line across the first plot");
        check(frame_on_screen(analysis), "the analysis window's frame on the screen");
        check(GetWindow(analysis, GW_OWNER) == main, "the analysis window is owned by the main window");
        save_shot("analysis");
        // its "Copier" (Ctrl+C there): text records its readers can place
        const bool copied = copy_and_open_clipboard(analysis);
        int texts = -1;
        if (copied) {
            if (HENHMETAFILE mf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)))
                texts = check_metafile_texts(mf);
            CloseClipboard();
        }
        std::printf("analysis metafile text records %d\n", texts);
        check(texts >= 3, "the analysis copy's texts have a width for every character, within their bounds");
        SendMessageTimeoutW(analysis, WM_CLOSE, 0, 0, SMTO_BLOCK, 5000, nullptr);
        check(!IsWindowVisible(analysis), "closing the analysis window hides it");
        settle(main);
    }

    // "Aide" by its shortcut F1 (the executable's accelerator table).
    SetForegroundWindow(main);
    settle(main);
    tap_key(VK_F1);
    settle(main);
    HWND help = wait_window(L"Edit", 10000);
    check(help != nullptr, "F1 opens the help window");
    if (help != nullptr) {
        const std::wstring t = text_of(help);
        check(t.rfind(L"\r\n    Avec les boutons de la souris :\r\n", 0) == 0, "the help text's first lines");
        check(t.find(L"Ctrl+Shift+DROITE : ajoute un point en tête\r\n") != std::wstring::npos &&
                  t.find(L"Même quand elles sont cochées") != std::wstring::npos &&
                  t.find(L"pondéra-\r\ntion de miminimisation") != std::wstring::npos,
              "the help text's accents");
        check(frame_on_screen(help), "the help window's frame, its caption and close box, on the screen");
        check(GetWindow(help, GW_OWNER) == main, "the help window is owned by the main window");
        save_shot("help");
        SendMessageTimeoutW(help, WM_CLOSE, 0, 0, SMTO_BLOCK, 5000, nullptr);
        settle(main);
    }

    // "Type continuité" > "C3 lissante" by keyboard: the second top-level
    // menu, its fourth item.
    SetForegroundWindow(main);
    settle(main);
    tap_key(VK_F10);
    tap_key(VK_RIGHT);
    tap_key(VK_DOWN);
    for (int i = 0; i < 3; ++i)
        tap_key(VK_DOWN);
    tap_key(VK_RETURN);
    settle(main);
    check(text_of(dialog) == L"Seuls 3 derniers modes opérants en lissage C3",
          "\"C3 lissante\" sets the dialog's caption");
    const screen_picture c3 = grab_screen();
    bool ink_c3 = true;
    for (int i = 0; i < 3; ++i)
        ink_c3 = ink_c3 && column_has_ink(c3, (pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2, 90);
    check(ink_c3, "the C3 smoothing curve is drawn");
    save_shot("c3");

    // "Copier" by its shortcut Ctrl+C: the drawing as an enhanced metafile,
    // with its lines (line or polyline records). The formats offered are listed.
    const bool opened = copy_and_open_clipboard(main);
    check(opened && IsClipboardFormatAvailable(CF_ENHMETAFILE), "\"Copier\" offers an enhanced metafile");
    if (opened) {
        for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
            std::printf("clipboard format %u\n", f);
        HENHMETAFILE mf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
        ENHMETAHEADER header{};
        const bool read = mf != nullptr && GetEnhMetaFileHeader(mf, sizeof header, &header) > 0;
        const long lines = read ? metafile_lines(mf) : -1;
        std::printf("metafile records %lu, lines %ld\n", read ? static_cast<unsigned long>(header.nRecords) : 0ul,
                    lines);
        check(lines > 200, "the metafile holds the drawing");
        CloseClipboard();
    }

    // "Fenêtre" > "Fin", its last item: Up from the first wraps to it. The
    // work has unsaved changes: the program asks first, in a message box
    // captioned "Fin" whose text is its static control 0xFFFF.
    const auto ask_to_quit = [&] {
        SetForegroundWindow(main);
        settle(main);
        tap_key(VK_F10);
        tap_key(VK_DOWN);
        tap_key(VK_UP);
        tap_key(VK_RETURN);
        HWND box = nullptr;
        for (int i = 0; i < 100 && box == nullptr; ++i) {
            box = FindWindowW(L"#32770", L"Fin");
            if (box == nullptr)
                Sleep(100);
        }
        return box;
    };
    HWND box = ask_to_quit();
    wchar_t question[256] = {};
    if (box != nullptr)
        GetDlgItemTextW(box, 0xFFFF, question, 256);
    std::printf("quit question: %ls\n", question);
    check(box != nullptr && std::wcscmp(question, L"Enregistrer les modifications de la trajectoire ?") == 0,
          "\"Fin\" asks about the unsaved changes");
    if (box != nullptr)
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    check(WaitForSingleObject(pi.hProcess, 2000) == WAIT_TIMEOUT, "\"Annuler\" keeps the program running");
    box = ask_to_quit();
    check(box != nullptr, "\"Fin\" asks again");
    if (box != nullptr)
        PostMessageW(box, WM_COMMAND, IDNO, 0);
    const bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD code = 1234;
    GetExitCodeProcess(pi.hProcess, &code);
    check(ended && code == 0, "\"Fin\" ends the program with status 0");
    if (!ended)
        TerminateProcess(pi.hProcess, 3);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // A second run on the same state folder.
    if (!CreateProcessW(argv[1], cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("FAIL: cannot start the program again (error %lu)\n", GetLastError());
        return 1;
    }
    g_pid = pi.dwProcessId;
    WaitForInputIdle(pi.hProcess, 60000);
    main = wait_window(L"Orvanel", 120000);
    check(main != nullptr, "the second run's main window exists");
    if (main != nullptr) {
        settle(main);
        PostMessageW(main, WM_COMMAND, 54, 0);
        HWND sessions = nullptr;
        for (int i = 0; i < 100 && sessions == nullptr; ++i) {
            sessions = FindWindowW(L"#32770", L"Reprendre une session");
            if (sessions == nullptr)
                Sleep(100);
        }
        check(sessions != nullptr, "\"Reprendre une session…\" shows its dialog");
        if (sessions != nullptr) {
            const std::wstring first = text_of(GetDlgItem(sessions, 1101));
            std::printf("first session: %ls\n", first.c_str());
            check(first.find(L" points \u00b7 sans document") != std::wstring::npos,
                  "the dialog lists the first run's session with its points and document");
            check(!IsWindowVisible(GetDlgItem(sessions, 1102)), "and no other");
            save_shot("sessions");
            PostMessageW(sessions, WM_COMMAND, IDOK, 0);
            settle(main);
            check(!IsWindow(sessions), "\"Reprendre\" closes the dialog");
        }
        // the work is back, unsaved: the close box asks
        PostMessageW(main, WM_CLOSE, 0, 0);
        box = nullptr;
        for (int i = 0; i < 100 && box == nullptr; ++i) {
            box = FindWindowW(L"#32770", L"Fin");
            if (box == nullptr)
                Sleep(100);
        }
        check(box != nullptr, "the close box asks about the resumed work");
        if (box != nullptr)
            PostMessageW(box, WM_COMMAND, IDNO, 0);
    }
    const bool ended_again = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    check(ended_again, "the second run ends");
    if (!ended_again)
        TerminateProcess(pi.hProcess, 3);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return g_failures == 0 ? 0 : 1;
}
