#pragma once

// The files of the work. Every file is written to a temporary file in its
// folder, checked and renamed over the target, so that a failed or
// interrupted write leaves the previous file whole.

#include <string>

// The folder of the last-session file: %LOCALAPPDATA%\Orvanel on Windows,
// else $XDG_STATE_HOME/orvanel, by default ~/.local/state/orvanel.
std::string state_folder();
std::string session_path();  // state_folder()/derniere-session.json
// Writes text to path as above; on failure returns false with the reason
// in French. hook, when given, is called with the temporary file once it is
// written, before it is checked and put in place (tests use it to
// interfere).
bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason,
                           void (*hook)(const std::string& temp_path) = nullptr);
// Reads a whole file; on failure returns false with the reason in French.
bool read_file(const std::string& path, std::string& text, std::string& reason);
