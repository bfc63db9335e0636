// Qt side of the Win32-style layer, for tests and diagnostics only: the
// program itself never includes this header.
#pragma once

#include <string>
#include <vector>

#include "win32/win32.h"

class QWidget;

// The widget of a window: the client area of a class window, the dialog
// widget, the edit widget or the control. Null for an invalid handle.
QWidget* qt_widget(HWND hwnd);
// The top-level Qt window holding hwnd (the frame with the menu bar for a
// class window).
QWidget* qt_window(HWND hwnd);
// The handle whose widget is `widget`, or null.
HWND hwnd_of(const QWidget* widget);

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
