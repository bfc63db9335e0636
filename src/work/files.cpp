// The files of the work: written whole or not at all, read whole, and the
// folder of the last-session file.
#include "work/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Codes without a French text of their own get strerror's wording, so the reason can then come out
// in another language.
std::string errno_reason(int e)
{
    switch (e) {
    case ENOENT: return "dossier ou fichier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "support en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
    case EISDIR: return "le nom est celui d'un dossier";
    case ENOTDIR: return "le chemin passe par un fichier qui n'est pas un dossier";
    case EEXIST: return "un fichier de ce nom existe déjà";
    case ENAMETOOLONG: return "nom trop long";
    default: return std::strerror(e);
    }
}

}  // namespace

std::string state_folder()
{
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    // An unset and an empty variable are treated alike: both fall back to the current folder.
    return (fs::path(local && *local ? local : ".") / "Orvanel").string();
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over: XDG_STATE_HOME=state leads to the folder under HOME, just
    // as if the variable were unset.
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

bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason,
                           void (*hook)(const std::string& temp_path))
{
    const fs::path target(path);
    // A bare name such as "a.json" has an empty parent path; "." keeps the temporary file beside
    // it, named like ".a.json.tmp123".
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // a name of its own in the same folder, so that the rename stays on one disk
    static unsigned serial = 0;
    std::string temp_name = ".";
    temp_name += target.filename().string();
    temp_name += ".tmp";
    temp_name += std::to_string(unsigned(std::rand()) ^ ++serial);
    const fs::path temp = folder / temp_name;
    std::error_code ec;
    // Refused before anything is created, so this return has no temporary file to remove.
    if (fs::is_directory(target, ec)) {
        reason = errno_reason(EISDIR);
        return false;
    }
    // Binary mode matters on Windows: a translated "\n" would make the bytes read back below
    // differ from text.
    FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (f == nullptr) {
        reason = errno_reason(errno);
        return false;
    }
    // The flush hands stdio's buffer to the system; the sync below only covers what the system
    // already holds.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    int e = errno;
#ifdef _WIN32
    ok = ok && _commit(_fileno(f)) == 0;
#else
    ok = ok && fsync(fileno(f)) == 0;  // on the disk before it replaces the old file
#endif
    if (!ok)
        e = errno;
    // The file is closed even after a failed write, and a close error counts only if nothing
    // failed earlier, so the first reason is kept.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && hook != nullptr)
        hook(temp.string());
    if (ok) {
        // what is about to replace the target must be exactly the text
        std::string back, unused;
        // An unreadable temporary file and a differing one end alike, with the target not yet
        // touched.
        if (!read_file(temp.string(), back, unused) || back != text) {
            fs::remove(temp, ec);
            reason = "le fichier temporaire a changé pendant l'enregistrement";
            return false;
        }
        fs::rename(temp, target, ec);
        if (!ec)
            return true;
        e = ec.value();
    }
    // Reached after a failed write or a failed rename; e already holds the cause, since this call
    // overwrites ec.
    fs::remove(temp, ec);
    reason = errno_reason(e);
    return false;
}

bool read_file(const std::string& path, std::string& text, std::string& reason)
{
    std::error_code ec;
    if (fs::is_directory(fs::path(path), ec)) {
        reason = errno_reason(EISDIR);
        return false;
    }
    // When opening fails, text keeps what it held; an empty file gives an empty text and true.
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) {
        reason = errno_reason(errno ? errno : ENOENT);
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "erreur de lecture";
        return false;
    }
    return true;
}
