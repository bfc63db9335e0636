// Win32-style window layer on Qt 6 Widgets.
//
// The shell is written in the vocabulary of Win32 (window classes, window
// and dialog procedures, messages, a message loop, GDI line drawing,
// enhanced metafiles, the clipboard, PlaySoundA). This header declares
// exactly the part of that vocabulary the shell uses; the implementation
// maps it onto Qt widgets and never exposes Qt to its users.
//
// Conventions:
// - Every "A" function takes and returns UTF-8 text.
// - A window procedure is a plain function `LRESULT proc(HWND, UINT,
//   WPARAM, LPARAM)`. The calling-convention names CALLBACK and WINAPI
//   exist and are empty, so that a program written with the platform's
//   conventions builds on both.
// - Constants are constexpr values, helpers such as LOWORD are constexpr
//   functions; apart from CALLBACK and WINAPI nothing here is a macro.
// - Resources (menus, dialog templates) are plain data tables that the
//   program registers at start-up with RegisterMenuResource and
//   RegisterDialogResource; LoadMenuA, the class menu name and
//   CreateDialogParamA then find them by name or integer id.
// - The program entry is Win32Main (below), which creates the Qt
//   application and calls the program's WinMain.
//
// Index, in the order of this header (each section implemented in the
// source named):
//   Scalar types, handles, records, word packing   (types only)
//   Messages, styles                                (constants only)
//   Resources                                       menu.cpp (the tables are the program's)
//   Program entry                                   entry.cpp
//   Window classes and windows                      window.cpp; icons and cursors icons.cpp;
//                                                   where windows lie geometry.cpp
//   Message loop                                    message_loop.cpp
//   Accelerators                                    accel.cpp
//   Menus                                           menu.cpp
//   Dialogs and controls                            dialog.cpp; modal dialogs modal_dialog.cpp;
//                                                   single-line edit controls edit.cpp;
//                                                   enabled windows enable.cpp
//   Painting and GDI                                paint.cpp, gdi.cpp, metafile.cpp
//   Clipboard                                       clipboard.cpp
//   Input                                           input.cpp, keyboard.cpp
//   Timers                                          timer.cpp
//   Message box and common file dialogs             common_dialogs.cpp
//   Sound                                           sound.cpp
//   Qt access for tests and the entry               win32_qt.h; qt_access.cpp
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Scalar types

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using CHAR = char;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using HANDLE = void*;
using COLORREF = DWORD;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Calling conventions of window procedures and of the entry: none here.
#define CALLBACK
#define WINAPI

// ---------------------------------------------------------------------------
// Handles: opaque pointers, never dereferenced by the program.

struct win32_window;
struct win32_instance;
struct win32_menu;
struct win32_dc;
struct win32_gdi;
struct win32_icon;
struct win32_metafile;
struct win32_accel_table;

using HWND = win32_window*;
using HINSTANCE = win32_instance*;
using HMODULE = win32_instance*;
using HMENU = win32_menu*;
using HDC = win32_dc*;
using HGDIOBJ = void*;
using HFONT = win32_gdi*;
using HBRUSH = win32_gdi*;
using HPEN = win32_gdi*;
using HICON = win32_icon*;
using HCURSOR = win32_icon*;
using HENHMETAFILE = win32_metafile*;
using HACCEL = win32_accel_table*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Records

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// What WM_CREATE carries in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

// One accelerator: flags (FVIRTKEY, FSHIFT, FCONTROL, FALT), the virtual
// key or character code, and the command id that WM_COMMAND carries.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// The common open and save dialogs. lpstrFilter is pairs of strings, a
// description and its patterns separated by ';', each ended by a NUL, the
// list ended by a second NUL: "Documents\0*.json\0Tous\0*.*\0". lpstrFile is
// the caller's buffer of nMaxFile bytes, holding the initial name on entry
// and the chosen path on return; nFilterIndex (1-based) the chosen filter;
// lpstrDefExt (without dot) is appended to a name typed without extension.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPMSG = MSG*;
using LPPAINTSTRUCT = PAINTSTRUCT*;
using LPCREATESTRUCTA = CREATESTRUCTA*;
using LPLOGFONTA = LOGFONTA*;
using LPACCEL = ACCEL*;
using LPOPENFILENAMEA = OPENFILENAMEA*;

// ---------------------------------------------------------------------------
// Word packing

constexpr WORD LOWORD(std::uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFFu);
}
constexpr WORD HIWORD(std::uintptr_t v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFFu);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi)
{
    return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi)
{
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi)
{
    return static_cast<LRESULT>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// An integer resource id passed where a resource name is expected.
inline LPCSTR MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline LPCSTR MAKEINTRESOURCE(WORD id)
{
    return MAKEINTRESOURCEA(id);
}
inline bool IS_INTRESOURCE(LPCSTR name)
{
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// ---------------------------------------------------------------------------
// Messages

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
// A timer of SetTimer elapsed: wParam the timer's id.
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// A second left press soon after the first, at about the same place, to a
// window whose class has CS_DBLCLKS (without it, a second WM_LBUTTONDOWN):
// down, up, WM_LBUTTONDBLCLK, up.
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
// The wheel: the rotation in the high word of wParam (a signed multiple of
// WHEEL_DELTA per notch, positive away from the user), the key bits in its
// low word, the pointer in screen coordinates in lParam (two signed 16-bit
// values). Sent to the window under the pointer.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_USER = 0x0400;

// Button messages and notifications
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;

// Edit control notifications (high word of wParam of WM_COMMAND): EN_CHANGE
// after the text of a single-line edit changed, by the user or by
// SetWindowTextA, not at its creation.
inline constexpr WORD EN_CHANGE = 0x0300;

// Scroll bar messages
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;

// Mouse key bits in wParam of the mouse messages
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

inline constexpr int WHEEL_DELTA = 120;
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w)
{
    return static_cast<SHORT>(HIWORD(w));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w)
{
    return LOWORD(w);
}

// Virtual keys (GetKeyState, wParam of the key messages, accelerators).
// Letters and digits are their upper-case ASCII codes, 'A'..'Z', '0'..'9'.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
inline constexpr int VK_NUMPAD1 = 0x61;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;  // .. VK_F12 = 0x7B
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_OEM_PLUS = 0xBB;  // the "=" / "+" key
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;  // the "-" / "_" key
inline constexpr int VK_OEM_PERIOD = 0xBE;

// Scroll requests (low word of wParam of WM_VSCROLL) and bars
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;

// Dialog command ids
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDC_STATIC = -1;

// ---------------------------------------------------------------------------
// Styles

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;  // the class's windows receive WM_LBUTTONDBLCLK

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;  // accepted; the layer always clips children
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                             WS_MAXIMIZEBOX;

inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_SETFONT = 0x0040;

// Button styles (class "button")
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;  // drawn as the default button
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_TYPEMASK = 0x000F;

// Static styles (class "static")
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;

// Scroll bar styles (class "scrollbar")
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;

// Edit styles (class "edit"). A child edit without ES_MULTILINE is a
// single-line text field: Enter in it sends the dialog's IDOK command and
// Escape its IDCANCEL, as the dialog manager does.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Menu flags
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Accelerator flags (ACCEL::fVirt). Without FVIRTKEY the key is a character
// code, matched against WM_CHAR; with it a virtual key, matched against
// WM_KEYDOWN / WM_SYSKEYDOWN with exactly the modifiers given.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// MessageBoxA types and icons
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

// Common file dialog flags (OPENFILENAMEA::Flags)
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
// CommDlgExtendedError results
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Colours: 0x00bbggrr
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Pen styles
inline constexpr int PS_SOLID = 0;

// WM_SIZE requests (wParam)
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Stock objects
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Font description values
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;

// Icons and cursors (integer resource ids)
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);

// Clipboard formats
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_ENHMETAFILE = 14;

// PlaySoundA flags
inline constexpr DWORD SND_SYNC = 0x0000;
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_FILENAME = 0x00020000;

// ---------------------------------------------------------------------------
// Resources, declared by the program as data tables.
//
// A menu is a list of items; an item with a non-empty `popup` opens a
// submenu, any other item is a command with its id (top-level commands are
// allowed). A command may carry MF_GRAYED or MF_CHECKED as its initial
// state; MENU_SEPARATOR is a separator line. A tab in a command's text
// separates the shortcut shown at the right ("Ouvrir…\tCtrl+O"); the
// shortcut itself is an accelerator table entry.
//
//   const MENU_RESOURCE menu = {
//     {"Fichier", {{"Ouvrir", 10}, MENU_SEPARATOR, {"Fin", 1}}},
//     {"Aide", 100},
//   };
//   RegisterMenuResource("MenuName", menu);
struct MENU_RESOURCE_ITEM {
    std::string text;
    UINT id = 0;
    std::vector<MENU_RESOURCE_ITEM> popup;
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR

    MENU_RESOURCE_ITEM(std::string item_text, UINT command, UINT item_flags = 0)
        : text(std::move(item_text)), id(command), flags(item_flags)
    {
    }
    MENU_RESOURCE_ITEM(std::string popup_text, std::vector<MENU_RESOURCE_ITEM> items)
        : text(std::move(popup_text)), popup(std::move(items)), flags(MF_POPUP)
    {
    }
};
using MENU_RESOURCE = std::vector<MENU_RESOURCE_ITEM>;
inline const MENU_RESOURCE_ITEM MENU_SEPARATOR{"", 0, MF_SEPARATOR};

// An accelerator table resource: its entries in order (the first match wins).
using ACCEL_RESOURCE = std::vector<ACCEL>;

// A dialog control: window class ("button", "static", "scrollbar", "edit"),
// text, id, position and size in dialog units, style bits (WS_CHILD and
// WS_VISIBLE are implied; WS_GROUP starts a group, WS_TABSTOP makes a tab
// stop; BS_*, SS_*, SBS_* choose the kind).
struct DIALOG_CONTROL {
    std::string class_name;
    std::string text;
    int id = IDC_STATIC;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
};

// A dialog template: caption, font, position and size in dialog units,
// style bits (WS_VISIBLE shows it at creation) and the controls in
// template (tab and z) order.
struct DIALOG_RESOURCE {
    std::string caption;
    int font_size = 8;
    std::string font_name;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    std::vector<DIALOG_CONTROL> controls;
};

// Registers (or replaces) a menu under a name or an integer id
// (MAKEINTRESOURCEA), and a dialog template under an integer id or a name.
BOOL RegisterMenuResource(LPCSTR name, const MENU_RESOURCE& menu);
BOOL RegisterDialogResource(LPCSTR name, const DIALOG_RESOURCE& dialog);
BOOL RegisterAcceleratorResource(LPCSTR name, const ACCEL_RESOURCE& table);
inline BOOL RegisterDialogResource(int id, const DIALOG_RESOURCE& dialog)
{
    return RegisterDialogResource(MAKEINTRESOURCEA(static_cast<WORD>(id)), dialog);
}

// ---------------------------------------------------------------------------
// Program entry.
//
// Win32Main creates the Qt application (after PreferX11UnderWayland) and
// calls winmain with the instance handle, no previous instance, the command
// line (the arguments after the program name, joined by spaces) and
// SW_SHOWDEFAULT; it returns winmain's result, which is the process exit
// status. A program's main is:
//
//   int main(int argc, char** argv) { return Win32Main(argc, argv, WinMain); }
using WINMAIN = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);
int Win32Main(int argc, char** argv, WINMAIN winmain);

// On a Wayland session a program may not move the pointer. When the user
// has chosen no Qt platform (QT_QPA_PLATFORM unset) and an X display is
// reachable, ask for the xcb platform (XWayland) so that SetCursorPos
// works. Returns true when it chose xcb. Must run before the Qt
// application is created; Win32Main calls it.
bool PreferX11UnderWayland();

// The instance handle of the program (the one Win32Main passes).
HINSTANCE GetModuleHandleA(LPCSTR module_name);

// ---------------------------------------------------------------------------
// Window classes and windows

WORD RegisterClassExA(const WNDCLASSEXA* wc);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetParent(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Where a window lies: a top-level window's frame in screen coordinates, a
// child's rectangle in its parent's client coordinates (MoveWindow) or on
// the screen (GetWindowRect). MoveWindow of a top-level window places its
// frame's top left corner and sizes its frame.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// SPI_GETWORKAREA only: the screen's area not taken by panels, in pixels.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfoA(UINT action, UINT uparam, LPVOID pvparam, UINT winini);

// A window is the owner of the top-level windows created with it as parent
// (without WS_CHILD): they stay in front of it and are destroyed with it.

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Safe from any thread: from another one the message is queued through the
// interface thread.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// ---------------------------------------------------------------------------
// Message loop

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// A message for the dialog or one of its controls is handled (Escape is
// its IDCANCEL command, the rest dispatched) and nonzero returned.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
void PostQuitMessage(int exit_code);

// Keyboard input reaches the program through the message queue while
// GetMessageA waits for messages: a key pressed in one of the program's
// windows becomes WM_KEYDOWN (WM_SYSKEYDOWN with Alt) and WM_KEYUP for the
// window that has the focus, wParam its virtual key. TranslateMessage adds
// the WM_CHAR of a key that types a character; dispatching the key message
// to default processing (DefWindowProcA, a control, a dialog) hands the key
// to the window's own widget (text editing, dialog navigation, menu keys).
// Outside a message loop keys go straight to the widgets.

// ---------------------------------------------------------------------------
// Accelerators. LoadAcceleratorsA finds a table registered with
// RegisterAcceleratorResource (the same handle for every load, freed with
// the process); CreateAcceleratorTableA makes a table of the caller's
// entries, released with DestroyAcceleratorTable. TranslateAcceleratorA
// turns a WM_KEYDOWN / WM_SYSKEYDOWN (virtual-key entries) or WM_CHAR /
// WM_SYSCHAR (character entries) that matches an entry into WM_COMMAND
// (low word the command, high word 1, lParam 0) sent to hwnd, and returns
// nonzero: the message must not be dispatched. A command whose item in
// hwnd's menu is grayed or disabled is not sent; the key is still taken.

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries into `out` and returns how many were copied;
// with a null `out`, returns the number of entries.
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count);
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

// ---------------------------------------------------------------------------
// Menus

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND hwnd);
// The submenu at a position, or null when that item opens none.
HMENU GetSubMenu(HMENU menu, int position);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// MF_CHECKED, MF_GRAYED, MF_DISABLED bits, MF_SEPARATOR for a separator,
// MF_POPUP for a submenu; 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED (grayed and disabled items
// cannot be chosen); returns the previous state of those bits, or
// 0xFFFFFFFF when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);

// ---------------------------------------------------------------------------
// Dialogs and controls

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init_param);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
// A disabled window (a control, most often) is greyed and takes no input;
// EnableWindow returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// A modal dialog: created from the template as CreateDialogParamA does, shown
// (whatever WS_VISIBLE says), the owner's and every other window's input
// blocked, its own message loop run (keys reach its controls, posted
// messages are dispatched) until its procedure calls EndDialog, which may
// be during WM_INITDIALOG. Returns EndDialog's result after the dialog is
// destroyed; -1 when the template is missing. A quit message ends the loop
// and is posted again for the caller's loop (the result is then 0).
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init_param);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL GetScrollRange(HWND hwnd, int bar, int* min_pos, int* max_pos);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);

// ---------------------------------------------------------------------------
// Painting and GDI

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC hdc, POINT* at);
BOOL LineTo(HDC hdc, int x, int y);
// Lines from the current position through count points, as as many LineTo
// calls draw them (the same pixels, each line without its end pixel; a
// metafile records them as those lines), drawn at once; the last point
// becomes the current position.
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
// Polylines of counts[k] points each (at least two), one after the other in
// points, drawn at once as PolylineTo draws them; the current position is
// neither used nor changed. A metafile records them as moves and lines.
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines);

HGDIOBJ GetStockObject(int which);
// Pens: solid, one pixel wide whatever the width asked for. A device
// context starts with the stock BLACK_PEN; SelectObject returns the object
// it replaces (pens and fonts), null for a handle it does not know.
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Text in the selected font (the layer's interface font by default),
// black, its cell's top left corner at (x, y).
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
HFONT CreateFontIndirectA(const LOGFONTA* lf);
BOOL DeleteObject(HGDIOBJ object);

// Enhanced metafiles: a recording device context whose drawing becomes a
// metafile in the published EMF format. With a file name the metafile is
// also written to that file when it is closed. Lines, pens (create, select,
// delete) and texts are recorded; fonts are not.
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file_name, const RECT* frame, LPCSTR description);
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// ---------------------------------------------------------------------------
// Clipboard. SetClipboardData(CF_ENHMETAFILE) takes ownership of the
// metafile; CloseClipboard publishes it on the system clipboard as
// "image/emf" and "image/x-emf", together with the same drawing as
// "image/svg+xml" and "image/png".

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();

// ---------------------------------------------------------------------------
// Input

// Negative when the key is down, as of the input event being handled.
SHORT GetKeyState(int virtual_key);
// While a window has the capture, its moves and button releases are reported
// to it wherever the pointer is (positions outside the client area are then
// negative or beyond its size, as signed 16-bit values).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

// ---------------------------------------------------------------------------
// Timers: WM_TIMER posted to hwnd every `elapse` milliseconds until
// KillTimer or the window's destruction; SetTimer with an id in use restarts
// that timer. Timer procedures are not supported (pass null).

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------
// Message box and common file dialogs: modal, owned by hwnd (the caller's
// window stays disabled until they close). MessageBoxA returns IDOK,
// IDCANCEL, IDYES or IDNO. The file dialogs return FALSE when cancelled
// (CommDlgExtendedError then 0) or on a bad request or a buffer too small
// (its code from CommDlgExtendedError); GetSaveFileNameA with
// OFN_OVERWRITEPROMPT asks before replacing a file.

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------
// Sound. With SND_FILENAME the file is played when it exists, otherwise the
// desktop's alert sound (unless SND_NODEFAULT). Playback never blocks the
// caller; SND_SYNC is treated like SND_ASYNC.

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
