#pragma once

// The files of the work, read and written safely: a write
// goes to a temporary file of its own in the target's folder, synced, checked
// and renamed over the target (so that a failed or interrupted write leaves
// the previous file whole), through a symbolic link to its target, with the
// target's permissions, the previous version kept as "name~" when asked, and
// the folder synced after the rename. Reasons are in French. Safe to call
// from any thread.

#include <cstdint>
#include <string>

#include "request/calc_request.h"

// What tells a file's versions apart on disk: a save checks that the
// document it replaces is still the one it read or wrote last.
struct file_stamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const file_stamp&) const = default;
};
// The stamp of the file a path leads to (through symbolic links).
file_stamp stamp_of(const std::string& path);


// The reason of a system error number, in French.
std::string errno_reason(int e);

struct write_options {
    bool backup = false;  // keep the file replaced as "name~"
    // Called with the temporary file once it is written, before it is
    // checked and put in place (tests use it to interfere).
    void (*hook)(const std::string& temp_path) = nullptr;
};

// The file a path names once its symbolic links are followed (the path
// itself when it is none or they lead nowhere).
std::string resolved_path(const std::string& path);

// This process's id, and whether the process of an id may still run (a
// file it names may still be in use).
long process_id();
bool process_alive(long pid);

// The folder of the last sessions: %LOCALAPPDATA%\Orvanel on Windows, else
// $XDG_STATE_HOME/orvanel, by default ~/.local/state/orvanel.
std::string state_folder();
// state_folder()/derniere-session.json, where earlier versions kept the one
// last session: still offered among the sessions.
std::string session_path();

// Writes text to path as above; on failure false with the reason. Leftover
// temporary files of the same target from a program that ended during a
// write are removed first.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason,
                           const write_options& options = {});

// Reads a whole regular file of at most MAX_DOCUMENT_BYTES (a FIFO or a
// device is refused without blocking); on failure false with the reason.
bool read_file(const std::string& path, std::string& text, std::string& reason);
