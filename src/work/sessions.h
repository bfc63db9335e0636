#pragma once

// The sessions of the last runs, kept in the state folder: each run writes
// its work to a file of its own (so that two programs on one state folder
// never overwrite each other's, and a new run never replaces the work of
// an earlier one), written as files.h writes. A session file is one header
// line, a small JSON object saying what the session holds, then the work's
// document with the file it belongs to.

#include <cstdint>
#include <string>
#include <vector>

// The sessions kept: the newest ones, besides those of running programs.
inline constexpr int KEPT_SESSIONS = 10;

struct session_info {
    std::string file;       // the session file
    std::int64_t time_ms = 0;  // its last write, milliseconds since 1970
    int points = 0;
    std::string doc_path;   // the document the work belongs to, or empty
    bool modified = false;  // the work had changes its document does not hold
    bool ended = false;     // the program ended normally, or its crash was answered
    long pid = 0;           // the program that wrote it
};

std::string sessions_folder();  // state_folder()/sessions
// The time a session is written at, milliseconds since 1970.
std::int64_t session_clock_ms();
// A new file name for this run's session in that folder.
std::string new_session_file();

// The whole text of a session file.
std::string session_file_text(const session_info& header, const std::string& document);
// The header of a session file (its first line only: cheap for a large
// work); false when the file is no session.
bool read_session_header(const std::string& file, session_info& out);
// The document a session file holds; false with the reason in French.
bool read_session_document(const std::string& file, std::string& document, std::string& reason);

// The sessions in the folder, newest first, but `except` (this run's).
std::vector<session_info> list_sessions(const std::string& except);
// Removes the oldest sessions beyond KEPT_SESSIONS (never `except`, nor
// one whose program still runs).
void prune_sessions(const std::string& except);

// Whether a session holds work that a program which ended without quitting
// (a crash, a power cut) left unsaved: newer than its document, if any.
bool session_lost(const session_info& s);
// Marks a lost session as answered, so that later starts do not offer it
// again; it stays in the list. Returns the session's file from now on.
std::string mark_session_answered(const session_info& s);

// "25/12/2026 22:40 · 5 points": when and how much (UTF-8; the program adds
// the document's name in the encoding of its file names).
std::string session_label(const session_info& s);
