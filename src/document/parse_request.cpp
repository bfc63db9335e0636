/*
 * Turns JSON text into a checked calc_request, in two stages that can also be called separately.
 * The first reads the text through an event handler, which locates a syntax error or a repeated
 * key, and only then builds the tree. The second walks the tree, refuses unknown keys, fills the
 * request and ends with the checks that need it whole. A refusal is thrown as request_error and
 * ends the reading, so one problem is reported at a time. The message texts are matched by the
 * French rules of calc_document.cpp.
 */
#include "document/parse_request.h"

#include "document/request_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "compute/compute.h"
#include "model/trajlist.h"

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

// Integers are accepted too and converted. `where` is the path of the value in the document, such
// as prec[3], and opens the message.
double finite_number(const json& v, const std::string& where)
{
    if (!v.is_number())
        fail(where + " must be a number");
    return checked_finite(v.get<double>(), where);
}

int integer_in(const json& v, const std::string& where, int lo, int hi)
{
    // Goes by how the number is written: 3 passes, 3.0 does not.
    if (!v.is_number_integer())
        fail(integer_range_message(where, lo, hi));
    // The parser stores integers without a minus sign as unsigned. Comparing with hi before the
    // cast matters: 18446744073709551615 would turn into -1 as a signed value and could pass a
    // range that includes -1. hi must not be negative, or its own cast would give a huge bound.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi))
            fail(integer_range_message(where, lo, hi));
        return checked_integer(static_cast<std::int64_t>(u), where, lo, hi);
    }
    // Only negative literals from the parser get here; the lower bound is left to checked_integer.
    return checked_integer(v.get<std::int64_t>(), where, lo, hi);
}

std::array<double, 2> vector2(const json& v, const std::string& where)
{
    if (!v.is_array() || v.size() != 2)
        fail(where + " must be an array of 2 numbers");
    // The added index gives paths like points[3][1], the form that name_points recognizes in
    // calc_document.cpp.
    return {finite_number(v[0], where + "[0]"), finite_number(v[1], where + "[1]")};
}

// A number is refused even if it equals a valid code.
int named(const json& v, const std::string& where, code_names names)
{
    if (!v.is_string())
        fail(not_a_name_message(where, names));
    return code_of_name(v.get<std::string>(), where, names);
}

// Keys that are absent leave the request's defaults in place.
void parse_settings(const json& s, calc_request& r)
{
    if (!s.is_object())
        fail("\"settings\" must be an object");
    for (const auto& [key, v] : s.items()) {
        const std::string where = "settings." + key;
        if (key == "start")
            r.settings.start_code = named(v, where, end_names);
        else if (key == "end")
            r.settings.end_code = named(v, where, end_names);
        else if (key == "continuity")
            r.settings.cont_type = named(v, where, continuity_names);
        else if (key == "bi_option")
            r.settings.bi_option = integer_in(v, where, 0, MAX_BI_OPTION);
        else if (key == "tri_option")
            r.settings.tri_option = integer_in(v, where, 0, MAX_TRI_OPTION);
        else if (key == "n_option")
            r.settings.n_option = integer_in(v, where, 0, MAX_N_OPTION);
        else if (key == "c1n1")
            r.settings.c1n1 = finite_number(v, where);
        else if (key == "cmuc")
            r.settings.cmuc = finite_number(v, where);
        else if (key == "cliss")
            r.settings.cliss = finite_number(v, where);
        else
            fail("unknown key " + json_quoted(where));
    }
}

// The "motion" object: feed, vmax and amax required, jmax a pair or null
// (no jerk limits, the default), scale, period and samples optional. The
// limits' signs are checked with the whole request.
void parse_motion(const json& m, calc_request& r)
{
    if (!m.is_object())
        fail("\"motion\" must be an object");
    motion_request& mr = r.motion;
    // Set before any key is read, so even an empty object counts as a request for motion and is
    // then refused for its missing feed.
    mr.asked = true;
    motion_limits& lim = mr.limits;
    // Remember which required keys were seen, since the values alone can't tell a given number
    // from a default.
    bool feed = false, vmax = false, amax = false;
    for (const auto& [key, v] : m.items()) {
        const std::string where = "motion." + key;
        if (key == "feed") {
            lim.feed = finite_number(v, where);
            feed = true;
        } else if (key == "vmax" || key == "amax") {
            const std::array<double, 2> p = vector2(v, where);
            // Both keys take a pair, so they share this branch and differ only in the destination
            // and the flag.
            double* dst = key == "vmax" ? lim.vmax : lim.amax;
            dst[0] = p[0];
            dst[1] = p[1];
            (key == "vmax" ? vmax : amax) = true;
        } else if (key == "jmax") {
            // A null clears jerk_limited and leaves jmax as it was.
            lim.jerk_limited = !v.is_null();
            if (lim.jerk_limited) {
                const std::array<double, 2> p = vector2(v, where);
                lim.jmax[0] = p[0];
                lim.jmax[1] = p[1];
            }
        } else if (key == "scale") {
            lim.scale = finite_number(v, where);
        } else if (key == "period") {
            lim.period = finite_number(v, where);
        } else if (key == "samples") {
            // A flag here, while the top-level "samples" is a count.
            if (!v.is_boolean())
                fail(where + " must be true or false");
            mr.samples = v.get<bool>();
        } else {
            fail("unknown key " + json_quoted(where));
        }
    }
    // The list copies the flags, so it has to be built after the loop. Its order decides which
    // missing key is named first: an empty object reports motion.feed.
    for (const auto& [given, name] : {std::pair{feed, "feed"}, std::pair{vmax, "vmax"}, std::pair{amax, "amax"}})
        if (!given)
            fail(std::string("motion.") + name + " is missing");
}

// Reads the document once through the parser's event interface before it is
// built: the first syntax error, with its line and column, and the first key
// repeated within an object (its meaning would be ambiguous).
class document_check : public nlohmann::json_sax<json> {
public:
    // Keeps a reference to the text, which must outlive the check.
    explicit document_check(const std::string& text) : text_(text) {}

    // Empty until a handler returns false. That also stops the parser, so the first problem is the
    // one kept.
    const std::string& problem() const { return problem_; }

    // Returning true tells the parser to go on; plain values need no check of their own.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        open(false);
        return true;
    }
    bool key(string_t& k) override
    {
        // The top entry is the object this key belongs to, because whatever was opened inside it
        // has been popped by now.
        object& o = objects_.back();
        if (!o.keys.insert(k).second) {
            const std::string path = path_of();
            problem_ = "duplicate key " + json_quoted(path.empty() ? k : path + "." + k) +
                       ": a key appears once in an object";
            return false;
        }
        o.last_key = k;
        return true;
    }
    bool end_object() override
    {
        objects_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        open(true);
        return true;
    }
    bool end_array() override
    {
        objects_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override
    {
        // the line and column of the last character read
        const std::string read = text_.substr(0, std::min(position, text_.size()));
        // Without the offending character itself, so that the column found below is that
        // character's own. If an x follows a line break and two spaces, two characters of its line
        // come before it and the column is 3. Columns count bytes, so an accented letter in UTF-8
        // takes more than one.
        const std::string before = read.empty() ? read : read.substr(0, read.size() - 1);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t line_start = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        const std::size_t column = before.size() - line_start + 1;
        // Nothing but white space has no useful position, so it gets its own message.
        if (text_.find_first_not_of(" \t\r\n") == std::string::npos)
            problem_ = "malformed JSON: the document is empty";
        else
            problem_ = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                       describe(read, position, token, e.id);
        return false;
    }

private:
    // What went wrong, from the text read up to the error and the parser's
    // token, which holds what was read since the last string or number began.
    std::string describe(const std::string& read, std::size_t position, const std::string& token, int id) const
    {
        if (id == 406)  // a literal beyond the range of a double, such as 1e999
            return "the number " + token + " is not a finite double";
        // At the end of the input the parser's count goes one past the text. This is tested before
        // the token is looked at, because a string or number cut short would otherwise be blamed
        // on its last character.
        if (position > text_.size())
            return "the document ends too early";
        const char last = read.empty() ? '\0' : read.back();
        // The token without its last character, which is often the one that broke it.
        const std::string body = token.empty() ? token : token.substr(0, token.size() - 1);
        const auto number_chars = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789+-.eE") == std::string::npos;
        };
        // True when the quote closing the first string is missing or is the token's last
        // character. With "a" x the string ends earlier, so the error lies after it and the tests
        // further down apply.
        if (!token.empty() && token.front() == '"' && string_end(token) + 1 >= token.size()) {
            // the string being read is where the error is
            if (json::accept(token))
                return "unexpected " + json_quoted(token);
            // The cast is needed where char is signed: bytes of 0x80 and above would be negative
            // and pass for control characters.
            if (static_cast<unsigned char>(last) < 0x20)
                return "a line break or control character in a string must be written as an escape (\\n, \\t, "
                       "\\u...)";
            // In "a\q the body ends with the backslash and the last character is the q, which
            // gives: invalid escape \q.
            if (body.ends_with("\\"))
                return std::string("invalid escape \\") + last + " in a string";
            return "invalid character in a string";
        }
        // A complete value that is valid by itself stands in the wrong place, like the 2 in [1 2].
        if (json::accept(token))
            return "unexpected " + json_quoted(token);
        // For 1.x the body is "1.", which is not a number, and it is reported. For 1x the body 1
        // is a valid number, so the search goes on and ends with the unknown word x.
        if (number_chars(body) && !json::accept(body))
            return "invalid number " + json_quoted(body);
        if (number_chars(token))
            return "invalid number " + json_quoted(token);
        // a word that is not a literal: the letters that end the text read
        std::size_t n = read.size();
        // The character that broke the word may be a delimiter, as in nul], and is dropped so that
        // nul is reported. Only letters read so far can appear: for nope the parser stops at the o
        // and the word shown is no.
        if (n > 0 && !std::isalpha(static_cast<unsigned char>(read[n - 1])))
            --n;
        std::size_t b = n;
        while (b > 0 && std::isalpha(static_cast<unsigned char>(read[b - 1])))
            --b;
        if (b < n)
            return "unknown word " + json_quoted(read.substr(b, n - b)) + " (expected true, false or null)";
        // No letters at the end, so the last character is named, like the brace in [1,}.
        return "unexpected " + json_quoted(std::string(1, last));
    }

    // The index of the quote closing the string that starts `t`, or its size.
    static std::size_t string_end(const std::string& t)
    {
        // Starts after the opening quote. A backslash skips the character after it, so an escaped
        // quote does not close the string.
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i] == '\\')
                ++i;
            else if (t[i] == '"')
                return i;
        }
        return t.size();
    }

    // An open object or array. Only its own key is kept, not the whole path:
    // the dotted path is built when a message needs it, so that deep nesting
    // costs memory in proportion to its depth.
    struct object {
        bool named = false;  // it is the value of a key of an enclosing object
        std::string name;    // that key
        // Stays empty for an array, which has no keys of its own.
        std::set<std::string> keys;
        bool array = false;
        // The latest key read here; open() copies it as the name of an object or array that is
        // this key's value.
        std::string last_key;
    };

    void open(bool array)
    {
        // Must be worked out before the push, while the top entry is still the parent. Elements of
        // an array get no name, so a key a repeated in an object inside "points" is reported as
        // points.a, without the index.
        const bool named = !objects_.empty() && !objects_.back().array;
        objects_.push_back({named, named ? objects_.back().last_key : std::string(), {}, array, {}});
    }

    // The dotted keys leading to the innermost open object, empty at the top.
    std::string path_of() const
    {
        std::string path;
        for (const object& o : objects_)
            if (o.named)
                path = path.empty() ? o.name : path + "." + o.name;
        return path;
    }

    const std::string& text_;
    std::vector<object> objects_;
    std::string problem_;
};

}  // namespace

json parse_checked_json(const std::string& text)
{
    document_check check(text);
    // Throws nothing for a bad document: the parser calls parse_error or a handler returns false,
    // and the message is waiting in check.
    if (!json::sax_parse(text, &check))
        fail(check.problem());
    // The parser takes a NUL byte for the end of the text: what follows it
    // is text after the document.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        // Reached only if the part before the NUL was a valid document. That part excludes the
        // NUL, hence the + 1 in the column: right after {} it is 3.
        const std::string before = text.substr(0, nul);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t line_start = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        fail("malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(nul - line_start + 1) +
             ": text after the document (a NUL byte)");
    }
    json doc;
    try {
        // A second full parse, this time to build the tree. The catch turns the library's
        // exceptions into request_error, the type callers expect.
        doc = json::parse(text);
    } catch (const json::exception&) {
        fail("malformed JSON");
    }
    return doc;
}

calc_request request_of_json(const json& doc)
{
    if (!doc.is_object())
        fail("the document must be a JSON object");

    calc_request r;
    // Must come before the lookup: operator[] on a const object requires the key to exist.
    if (!doc.contains("points"))
        fail("no points: the key \"points\" is missing");
    const json& pts = doc["points"];
    if (!pts.is_array())
        fail("\"points\" must be an array of [x, y] pairs");
    if (pts.empty())
        fail("no points: \"points\" is empty");
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const std::string where = "points[" + std::to_string(i) + "]";
        r.points.push_back(vector2(pts[i], where));
    }
    // The points are read ahead of the loop because their number sets the length that "types" and
    // "prec" must have, wherever these stand in the document.
    const std::size_t n = r.points.size();
    // Defaults for documents without these keys; the entries are overwritten below when the keys
    // are given.
    r.types.assign(n, SEG_POLY);
    r.prec.assign(n, 0.0);

    auto per_point = [&](const json& v, const char* key) {
        if (!v.is_array())
            fail(json_quoted(key) + " must be an array");
        if (v.size() != n)
            fail(entry_count_message(key, v.size(), n));
    };

    // json keeps its keys sorted, so among several bad keys the first in that order is reported,
    // not the first in the text.
    for (const auto& [key, v] : doc.items()) {
        if (key == "points")
            continue;
        if (key == "types") {
            per_point(v, "types");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "types[" + std::to_string(i) + "]";
                // Tests for any number, not just an integer, so that 2.5 gets the message about
                // degrees and not the one about names.
                if (v[i].is_number())
                    r.types[i] = integer_in(v[i], where + " (a degree)", 1, MAX_DEGREE);
                else
                    r.types[i] = named(v[i], where, type_names);
            }
        } else if (key == "prec") {
            per_point(v, "prec");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "prec[" + std::to_string(i) + "]";
                r.prec[i] = finite_number(v[i], where);
            }
        } else if (key == "start_tangent") {
            r.start_tangent = vector2(v, "start_tangent");
        } else if (key == "end_tangent") {
            r.end_tangent = vector2(v, "end_tangent");
        } else if (key == "settings") {
            parse_settings(v, r);
        } else if (key == "samples") {
            r.samples = integer_in(v, "samples", 1, MAX_SAMPLES);
        } else if (key == "arc_samples") {
            r.arc_samples = integer_in(v, "arc_samples", 1, MAX_SAMPLES);
        } else if (key == "curvature") {
            r.curvature = integer_in(v, "curvature", 1, MAX_SAMPLES);
        } else if (key == "motion") {
            parse_motion(v, r);
        } else if (key == "editor") {
            // the program's own keys: accepted and not used here
            if (!v.is_object())
                fail("\"editor\" must be an object");
        } else {
            fail("unknown key " + json_quoted(key));
        }
    }
    // Has to run after the loop, when every key given is in the request.
    check_request(r, "settings.");
    return r;
}

calc_request parse_request(const std::string& text)
{
    // For callers that need only the request. read_document calls the two stages itself, so that
    // it can take "editor" from the same tree.
    return request_of_json(parse_checked_json(text));
}
