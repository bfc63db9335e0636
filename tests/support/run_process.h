#pragma once

// Running a program of the build from a test, on Linux and on Windows.

#include <string>
#include <vector>

// A new empty-or-filled temporary file; its path. Empty when none could be
// made.
std::string make_temp_file(const std::string& contents);

// Runs program with args, standard input read from in_path, standard output
// and standard error written to out_path and err_path. Returns the exit
// status (128 + signal number for a program a signal ended), -1 when it
// could not be started.
int run_process(const std::string& program, const std::vector<std::string>& args, const std::string& in_path,
                const std::string& out_path, const std::string& err_path);
