// The sessions of the last runs in the state folder.
#include "work/sessions.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "document/calc_document.h"
#include "work/files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Shared by new_session_file, which builds names from the prefix and extension, and
// is_session_name, which filters the folder by them; a change here hides the files already
// written.
constexpr const char* SESSION_PREFIX = "session-";
constexpr const char* SESSION_EXT = ".json";
// A session whose lost work was offered at a start and answered.
constexpr const char* ANSWERED_SUFFIX = "-vu.json";
// The longest header line read.
constexpr std::size_t MAX_HEADER = 1 << 16;
constexpr const char* HEADER_KEY = "orvanel_session";

bool is_session_name(const std::string& name)
{
    // The prefix takes 8 characters and the extension 5, so a length above 13 asks for at least
    // one character between them. Answered files pass too, since their suffix also ends with
    // .json.
    return name.rfind(SESSION_PREFIX, 0) == 0 && name.size() > 13 && name.ends_with(SESSION_EXT);
}

// Both variants fill the caller's tm rather than a shared static buffer; their arguments come in
// opposite orders.
std::tm local_time(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

// The one last session that earlier versions kept, as a session: a
// document without a header line.
bool read_old_session(session_info& s)
{
    const std::string file = session_path();
    std::string text, reason;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(file), ec) || !read_file(file, text, reason))
        return false;
    try {
        const calc_document d = read_document(text);
        s.file = file;
        s.points = int(d.request.points.size());
        s.doc_path = d.editor.path;
        s.modified = d.editor.modified;
        // Counting it as ended keeps session_lost from offering it and spares prune_sessions a
        // look at its pid, which stays 0.
        s.ended = true;
        // Without a header, the file's own write time stands in for time_ms; if it can't be read,
        // ec makes the function return false.
        const auto when = std::chrono::file_clock::to_sys(fs::last_write_time(fs::path(file), ec));
        s.time_ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    } catch (const request_error&) {
        return false;
    }
    return !ec;
}

// Every session file of the folder, with its header.
std::vector<session_info> all_sessions()
{
    std::vector<session_info> out;
    if (session_info old; read_old_session(old))
        out.push_back(std::move(old));
    std::error_code ec;
    // A missing folder or a failed step ends the loop through ec, leaving the sessions read so
    // far.
    for (fs::directory_iterator it(fs::path(sessions_folder()), ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_session_name(it->path().filename().string()))
            continue;
        session_info s;
        // A file whose header can't be read is left out, so it is neither listed nor pruned.
        if (read_session_header(it->path().string(), s))
            out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const session_info& a, const session_info& b) {
        // Equal times fall back to the file name, which keeps the order the same from one call to
        // the next.
        return a.time_ms != b.time_ms ? a.time_ms > b.time_ms : a.file > b.file;
    });
    return out;
}

}  // namespace

std::string sessions_folder()
{
    return (fs::path(state_folder()) / "sessions").string();
}

std::int64_t session_clock_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string new_session_file()
{
    const std::tm tm = local_time(std::time(nullptr));
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::random_device rd;
    // The process id and a random number below 100000 tell apart runs started within the same
    // second.
    const std::string name = std::string(SESSION_PREFIX) + stamp + "-" + std::to_string(process_id()) + "-" +
                             std::to_string(rd() % 100000) + SESSION_EXT;
    return (fs::path(sessions_folder()) / name).string();
}

std::string session_file_text(const session_info& h, const std::string& document)
{
    const json header = {{HEADER_KEY, 1},       {"time_ms", h.time_ms},   {"points", h.points}, {"path", h.doc_path},
                         {"modified", h.modified}, {"ended", h.ended}, {"pid", h.pid}};
    // dump() without indentation escapes line breaks inside strings, so the first newline of the
    // file is the end of the header.
    return header.dump() + "\n" + document;
}

bool read_session_header(const std::string& file, session_info& out)
{
    std::ifstream in(fs::path(file), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    char c = 0;
    // The newline must arrive before the limit is reached: 65535 characters and a newline pass,
    // 65536 do not. An empty file leaves c at 0 and is refused below.
    while (line.size() < MAX_HEADER && in.get(c) && c != '\n')
        line.push_back(c);
    if (c != '\n')
        return false;
    try {
        const json h = json::parse(line);
        if (!h.is_object() || h.value(HEADER_KEY, 0) != 1)
            return false;
        // A missing or mistyped key throws after some fields are set, so out is meaningful only
        // when the result is true.
        out.file = file;
        out.time_ms = h.at("time_ms").get<std::int64_t>();
        out.points = h.at("points").get<int>();
        out.doc_path = h.at("path").get<std::string>();
        out.modified = h.at("modified").get<bool>();
        // Answering renames the file without rewriting its header, so the name overrides a stored
        // false.
        out.ended = h.at("ended").get<bool>() || file.ends_with(ANSWERED_SUFFIX);
        out.pid = h.at("pid").get<long>();
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

bool read_session_document(const std::string& file, std::string& document, std::string& reason)
{
    std::string text;
    if (!read_file(file, text, reason))
        return false;
    // The old single session has no header line: its whole text is the document.
    if (file == session_path()) {
        document = std::move(text);
        return true;
    }
    const std::size_t eol = text.find('\n');
    if (eol == std::string::npos) {
        reason = "ce n'est pas un fichier de session";
        return false;
    }
    document = text.substr(eol + 1);
    return true;
}

std::vector<session_info> list_sessions(const std::string& except)
{
    std::vector<session_info> out = all_sessions();
    // Empty sessions are hidden only here; prune_sessions still counts them among those kept.
    std::erase_if(out, [&](const session_info& s) { return s.file == except || s.points == 0; });
    return out;
}

void prune_sessions(const std::string& except)
{
    const std::vector<session_info> all = all_sessions();
    // The list is newest first, so with 12 sessions only indexes 10 and 11 are considered. Those
    // skipped below can leave more than KEPT_SESSIONS files.
    for (std::size_t i = std::size_t(KEPT_SESSIONS); i < all.size(); ++i) {
        const session_info& s = all[i];
        if (s.file == except || (!s.ended && process_alive(s.pid)))
            continue;
        std::error_code ec;
        fs::remove(fs::path(s.file), ec);
    }
}

bool session_lost(const session_info& s)
{
    if (s.ended || s.points == 0 || process_alive(s.pid))
        return false;
    if (s.doc_path.empty())
        return true;
    if (!s.modified)
        return false;
    // saved since, by this program or another: the document holds the newer work
    std::error_code ec;
    const auto written = fs::last_write_time(fs::path(s.doc_path), ec);
    // The document can't be found or read, so the session may hold the only copy of the work.
    if (ec)
        return true;
    const auto when = std::chrono::file_clock::to_sys(written);
    // A tie counts as lost: for a session written at 5000 ms, a document written at 5000 gives
    // true, at 5001 false.
    return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() <= s.time_ms;
}

std::string mark_session_answered(const session_info& s)
{
    if (s.file.ends_with(ANSWERED_SUFFIX))
        return s.file;
    // "session-a.json" becomes "session-a-vu.json", which is_session_name still accepts.
    const std::string answered = s.file.substr(0, s.file.size() - std::string(SESSION_EXT).size()) + ANSWERED_SUFFIX;
    std::error_code ec;
    fs::rename(fs::path(s.file), fs::path(answered), ec);
    // After a failed rename the old name stays valid, and the session is not marked. The caller
    // must go on with the returned name, as s is not updated.
    return ec ? s.file : answered;
}

std::string session_label(const session_info& s)
{
    const std::tm tm = local_time(std::time_t(s.time_ms / 1000));
    char when[32];
    std::strftime(when, sizeof when, "%d/%m/%Y %H:%M", &tm);
    std::string label = when;
    label += " · " + std::to_string(s.points) + (s.points == 1 ? " point" : " points");
    return label;
}
