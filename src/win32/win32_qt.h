// Qt side of the Win32-style layer, for tests and diagnostics only: the
// program itself never includes this header.
#pragma once

#include <string>
#include <vector>

#include "win32/win32.h"

class QFont;
class QRect;
class QWidget;

// The widget of a window: the client area of a class window, the dialog
// widget, the edit widget or the control. Null for an invalid handle.
QWidget* qt_widget(HWND hwnd);
// The top-level Qt window holding hwnd (the frame with the menu bar for a
// class window).
QWidget* qt_window(HWND hwnd);
// The handle whose widget is `widget`, or null.
HWND hwnd_of(const QWidget* widget);

// The font a control's text is drawn in (its font, condensed when the text
// would not fit), and the room the text is drawn in, in the control's
// coordinates: after the indicator of a radio button, the title's place on
// a group box's frame.
QFont win32_text_font(HWND control);
QRect win32_text_rect(HWND control);
// The y of a group box's top frame line in its own coordinates, -1 for
// another control.
int win32_group_frame_top(HWND control);

// Forgets every window (without messages), window class, posted message,
// pending quit, metafile, clipboard content and sound request, as at the
// start of a process. Registered resources are kept.
void win32_reset();

// Every PlaySoundA call, in order.
struct win32_sound_request {
    std::string name;
    DWORD flags = 0;
    bool file_found = false;      // the named wave file exists
    bool played_file = false;     // a player was started on it
    bool played_default = false;  // the desktop's alert sound was asked for
};
const std::vector<win32_sound_request>& win32_sound_requests();
// With output off (for tests) requests are recorded but nothing is played.
void win32_set_sound_output(bool enabled);

// The last position SetCursorPos asked for, in screen coordinates.
POINT win32_last_cursor_request();
