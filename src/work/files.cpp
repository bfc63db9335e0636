// The files of the work: written whole or not at all, read whole, and the
// folder of the last sessions.
#include "work/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int MAX_LINK_DEPTH = 40;
constexpr const char* TEMP_MARK = ".tmp-";

}  // namespace

long process_id()
{
#ifdef _WIN32
    return long(GetCurrentProcessId());
#else
    return long(getpid());
#endif
}

// Whether the process that named a temporary file may still be writing it.
bool process_alive(long pid)
{
    if (pid == process_id())
        return true;
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (h == nullptr)
        return false;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return alive;
#else
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

namespace {

// ".name.tmp-": the start of every temporary name of a target.
std::string temp_prefix(const fs::path& target)
{
    // built by appending: a sum of literals and the name draws a false
    // overlap warning from some compilers
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += TEMP_MARK;
    return prefix;
}

// A name no other write uses: the process, a count and a random draw (with
// O_EXCL the creation refuses a name that exists anyway).
std::string unique_temp_name(const fs::path& target)
{
    static std::atomic<unsigned> serial{0};
    static const unsigned seed = [] {
        std::random_device rd;
        return rd() ^ unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    const unsigned n = serial.fetch_add(1);
    std::mt19937 draw(seed + n * 2654435761u);
    return temp_prefix(target) + std::to_string(process_id()) + "-" + std::to_string(n) + "-" +
           std::to_string(draw());
}

// Removes the temporary files of target that a process which has ended
// left behind (a crash or a power cut during a write).
void remove_leftovers(const fs::path& folder, const fs::path& target)
{
    const std::string prefix = temp_prefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        char* stop = nullptr;
        const long pid = std::strtol(rest.c_str(), &stop, 10);
        if (stop == rest.c_str() || *stop != '-' || process_alive(pid))
            continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

#ifndef _WIN32
// Writes the whole text to a new file at temp and syncs it; the mode and
// owner of `like` (when it exists) are given to it. False with errno set.
bool write_new_file(const fs::path& temp, const std::string& text, const struct stat* like)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, like != nullptr ? 0600 : 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    if (like != nullptr) {
        // the owner may not be ours to give: keep what we can
        if (fchown(fd, like->st_uid, like->st_gid) != 0) {
            [[maybe_unused]] const int ignored = fchown(fd, uid_t(-1), like->st_gid);
        }
        ok = fchmod(fd, like->st_mode & 07777) == 0;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= std::size_t(n);
        }
    }
    ok = ok && fsync(fd) == 0;  // on the disk before it replaces the old file
    const int e = errno;
    if (::close(fd) != 0 && ok)
        return false;
    errno = e;
    return ok;
}

void sync_folder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);  // some file systems cannot sync a folder: the rename stands anyway
    ::close(fd);
}
#else
bool write_new_file(const fs::path& temp, const std::string& text, const void*)
{
    const int fd = _open(temp.string().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
        _close(fd);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    ok = ok && _commit(_fileno(f)) == 0;
    const int e = errno;
    if (std::fclose(f) != 0 && ok)
        return false;
    errno = e;
    return ok;
}

void sync_folder(const fs::path&) {}
#endif

// Keeps the present target as backup: a second link to it (or a copy where
// links are not allowed) put in place by a rename.
bool keep_backup(const fs::path& target, const fs::path& backup, std::string& reason)
{
    const fs::path temp = backup.parent_path() / unique_temp_name(backup);
    std::error_code ec;
    fs::create_hard_link(target, temp, ec);
    if (ec) {
        fs::copy_file(target, temp, ec);
        if (ec) {
            fs::remove(temp, ec);
            reason = "la copie « " + backup.filename().string() + " » de la version précédente ne peut pas être faite";
            return false;
        }
    }
    fs::rename(temp, backup, ec);
    if (ec) {
        reason = "la copie « " + backup.filename().string() + " » de la version précédente ne peut pas être faite : " +
                 errno_reason(ec.value());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

std::string errno_reason(int e)
{
    switch (e) {
    case ENOENT: return "dossier ou fichier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "support en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
#ifdef EDQUOT
    case EDQUOT: return "quota de disque dépassé";
#endif
    case EISDIR: return "le nom est celui d'un dossier";
    case ENOTDIR: return "le chemin passe par un fichier qui n'est pas un dossier";
    case EEXIST: return "un fichier de ce nom existe déjà";
    case ENAMETOOLONG: return "nom trop long";
#ifdef ELOOP
    case ELOOP: return "trop de liens symboliques";
#endif
    case EIO: return "erreur d'entrée-sortie du support";
    case EBUSY: return "fichier ou support occupé";
    case EXDEV: return "le fichier et son dossier sont sur deux supports différents";
    case EFBIG: return "fichier trop grand pour le support";
    case ENOMEM: return "mémoire insuffisante";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case EINVAL: return "opération impossible sur ce fichier";
    case ENXIO:
    case ENODEV: return "périphérique absent";
    case EAGAIN: return "fichier momentanément indisponible";
    default: return "erreur du système n° " + std::to_string(e);
    }
}

std::string state_folder()
{
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    return (fs::path(local && *local ? local : ".") / "Orvanel").string();
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return (fs::path(state) / "orvanel").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "state" / "orvanel").string();
#endif
}

std::string session_path()
{
    return (fs::path(state_folder()) / "derniere-session.json").string();
}

file_stamp stamp_of(const std::string& path)
{
    file_stamp s;
#ifdef _WIN32
    std::error_code ec;
    const fs::path p(path);
    if (!fs::is_regular_file(p, ec))
        return s;
    s.exists = true;
    s.size = fs::file_size(p, ec);
    s.mtime_ns = std::int64_t(fs::last_write_time(p, ec).time_since_epoch().count());
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::uint64_t(st.st_size);
    s.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    return s;
}

std::string resolved_path(const std::string& path)
{
    fs::path p(path);
    std::error_code ec;
    for (int depth = 0; depth < MAX_LINK_DEPTH && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.lexically_normal().string();
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason,
                           const write_options& options)
{
    // through a symbolic link to its target, which stays a link
    const fs::path target(resolved_path(path));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        reason = errno_reason(EISDIR);
        return false;
    }
    remove_leftovers(folder, target);
    // a name of its own in the same folder, so that the rename stays on one disk
    const fs::path temp = folder / unique_temp_name(target);
#ifdef _WIN32
    const bool existed = fs::exists(target, ec);
    const void* like = nullptr;
#else
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    const struct stat* like = existed ? &st : nullptr;
#endif
    if (!write_new_file(temp, text, like)) {
        const int e = errno;
        fs::remove(temp, ec);
        reason = errno_reason(e);
        return false;
    }
    if (options.hook != nullptr)
        options.hook(temp.string());
    // what is about to replace the target must be exactly the text
    std::string back, unused;
    if (!read_file(temp.string(), back, unused) || back != text) {
        fs::remove(temp, ec);
        reason = "le fichier temporaire a changé pendant l'enregistrement";
        return false;
    }
    if (options.backup && existed) {
        fs::path backup = target;
        backup += "~";
        if (!keep_backup(target, backup, reason)) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        const int e = ec.value();
        fs::remove(temp, ec);
        reason = errno_reason(e);
        return false;
    }
    sync_folder(folder);
    return true;
}

bool read_file(const std::string& path, std::string& text, std::string& reason)
{
    const auto too_large = [&] {
        reason = "le document est trop grand pour être lu (plus de " + std::to_string(MAX_DOCUMENT_BYTES >> 20) +
                 " Mo)";
        return false;
    };
    const char* not_regular = "ce n'est pas un fichier ordinaire (tube, périphérique ou prise)";
    text.clear();
#ifdef _WIN32
    std::error_code ec;
    const fs::path p(path);
    const fs::file_status status = fs::status(p, ec);
    if (fs::is_directory(status)) {
        reason = errno_reason(EISDIR);
        return false;
    }
    if (!fs::exists(status)) {
        reason = errno_reason(ENOENT);
        return false;
    }
    if (!fs::is_regular_file(status)) {
        reason = not_regular;
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        reason = errno_reason(errno);
        return false;
    }
    const std::uint64_t size = fs::file_size(p, ec);
#else
    // without waiting for a writer: a FIFO opens at once and is refused
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_reason(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? errno_reason(EISDIR) : not_regular;
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        reason = errno_reason(errno);
        ::close(fd);
        return false;
    }
    const std::uint64_t size = std::uint64_t(st.st_size);
#endif
    if (size > MAX_DOCUMENT_BYTES) {
        std::fclose(f);
        return too_large();
    }
    try {
        text.reserve(std::size_t(size));
        char buf[65536];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            text.append(buf, n);
            if (text.size() > MAX_DOCUMENT_BYTES) {
                std::fclose(f);
                return too_large();
            }
        }
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        text.clear();
        text.shrink_to_fit();
        reason = "le document est trop grand pour la mémoire";
        return false;
    }
    const bool failed = std::ferror(f) != 0;
    const int e = errno;
    std::fclose(f);
    if (failed) {
        reason = errno_reason(e);
        return false;
    }
    return true;
}
