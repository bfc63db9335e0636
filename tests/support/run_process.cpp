/*
 * Runs a program as a child process with its three standard streams tied to files, and waits for
 * it to end. A caller first makes the files with make_temp_file, passes their paths to
 * run_process, then reads the output files back. Windows and POSIX each have their own version of
 * both functions and share only write_file. The caller owns the files: nothing here removes them
 * after a run.
 */
#include "support/run_process.h"

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

bool write_file(const std::string& path, const std::string& contents)
{
    // Binary mode keeps line breaks and NUL bytes as given, so the child reads exactly these
    // bytes.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << contents;
    return bool(f);
}

#ifdef _WIN32
// One argument of a command line, as the C runtime's parser splits it back.
void append_argument(std::string& line, const std::string& arg)
{
    // Backslashes are held back until the next character is known, because they are special only
    // before a quote. One backslash followed by a quote becomes three backslashes and the quote; a
    // backslash at the very end is doubled so that it doesn't escape the closing quote.
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

HANDLE open_inherited(const std::string& path, bool write)
{
    // TRUE makes the handle inheritable, which the child needs besides the inherit flag given to
    // CreateProcessA.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

#ifdef _WIN32

std::string make_temp_file(const std::string& contents)
{
    char dir[MAX_PATH];
    char name[MAX_PATH];
    if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "orv", 0, name) == 0)
        return {};
    return write_file(name, contents) ? name : std::string();
}

int run_process(const std::string& program, const std::vector<std::string>& args, const std::string& in_path,
                const std::string& out_path, const std::string& err_path)
{
    std::string line;
    append_argument(line, program);
    for (const std::string& a : args) {
        line += ' ';
        append_argument(line, a);
    }
    HANDLE in = open_inherited(in_path, false);
    HANDLE out = open_inherited(out_path, true);
    HANDLE err = open_inherited(err_path, true);
    int status = -1;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            WaitForSingleObject(pi.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess(pi.hProcess, &code))
                status = int(code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    // The child holds its own inherited copies; these are closed whether or not it started.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    return status;
}

#else

std::string make_temp_file(const std::string& contents)
{
    // A writable array, since mkstemp puts the chosen name in place of the X's.
    char name[] = "/tmp/orvanel-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    close(fd);
    return write_file(name, contents) ? name : std::string();
}

int run_process(const std::string& program, const std::vector<std::string>& args, const std::string& in_path,
                const std::string& out_path, const std::string& err_path)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The output files are opened without O_CREAT, so they must exist before the call.
    posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
    // Holds the strings that argv points into, so it must be complete before the pointers are
    // taken and must outlive the spawn.
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        // A child ended by signal 9 gives 137.
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    posix_spawn_file_actions_destroy(&fa);
    return status;
}

#endif
