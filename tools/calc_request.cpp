/*
 * Turns the JSON text of a request into a calc_request, or throws request_error with a message
 * that names the place at fault. The text is read twice: document_check first follows the parser's
 * events to find a syntax error or a repeated key, then the document is built and its values are
 * read. The value readers take the path of the value along with it, for use in their messages.
 * Points are read before the other keys because their number fixes the length of the per-point
 * arrays. The geometry is checked last, once the points and the node types are both final.
 */
#include "calc_request.h"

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

// The noreturn matters to the callers: named ends in a call to this without returning a value, and
// the failing cases of the switch in check_geometry have no break.
[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

// A text in JSON quotes; bytes that are not UTF-8 show as U+FFFD.
std::string quoted(const std::string& s)
{
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

double finite_number(const json& v, const std::string& where)
{
    if (!v.is_number())
        fail(where + " must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        fail(where + " is not a finite number");
    return d;
}

// Goes by how the number is written, not by its value: 3.0 and 3e0 are floating-point numbers to
// the parser and are refused where 3 is accepted. The bound hi must not be negative, since it is
// converted to an unsigned type below.
int integer_in(const json& v, const std::string& where, int lo, int hi)
{
    const std::string range = " must be an integer " + std::to_string(lo) + ".." + std::to_string(hi);
    if (!v.is_number_integer())
        fail(where + range);
    // The parser stores integers without a minus sign as unsigned 64-bit. The range is tested at
    // full width before narrowing, so 4294967297 is refused instead of wrapping to 1. The signed
    // cast of u is reached only once u is known to be at most hi.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi) || static_cast<std::int64_t>(lo) > static_cast<std::int64_t>(u))
            fail(where + range);
        return static_cast<int>(u);
    }
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi)
        fail(where + range);
    return static_cast<int>(i);
}

std::array<double, 2> vector2(const json& v, const std::string& where)
{
    if (!v.is_array() || v.size() != 2)
        fail(where + " must be an array of 2 numbers");
    return {finite_number(v[0], where + "[0]"), finite_number(v[1], where + "[1]")};
}

// Looks a name up, case included, and returns its code. The accepted names are gathered on the
// way, so when no entry matched the list for the message is complete. A value that is no string
// gets a message without the word "name".
int named(const json& v, const std::string& where, std::initializer_list<std::pair<const char*, int>> names)
{
    std::string list;
    for (const auto& [name, code] : names) {
        if (v.is_string() && v.get<std::string>() == name)
            return code;
        list += list.empty() ? "" : ", ";
        list += quoted(name);
    }
    if (v.is_string())
        fail(where + ": unknown name " + quoted(v.get<std::string>()) + " (expected one of " + list + ")");
    fail(where + " must be one of " + list);
}

// Writes only the settings present in the object; a key left out keeps the value calc_request
// starts with.
void parse_settings(const json& s, calc_request& r)
{
    if (!s.is_object())
        fail("\"settings\" must be an object");
    const std::initializer_list<std::pair<const char*, int>> ends = {
        {"none", CONS_NONE}, {"zerocurv", CONS_ZEROCURV}, {"tangent", CONS_TANGENT}};
    for (const auto& [key, v] : s.items()) {
        const std::string where = "settings." + key;
        if (key == "start")
            r.start_code = named(v, where, ends);
        else if (key == "end")
            r.end_code = named(v, where, ends);
        else if (key == "continuity")
            r.cont_type = named(v, where,
                                {{"C2", CONT_C2}, {"C2_smooth", CONT_C2_SMOOTH}, {"C3", CONT_C3},
                                 {"C3_smooth", CONT_C3_SMOOTH}});
        else if (key == "bi_option")
            r.bi_option = integer_in(v, where, 0, 2);
        else if (key == "tri_option")
            r.tri_option = integer_in(v, where, 0, 3);
        else if (key == "n_option")
            r.n_option = integer_in(v, where, 0, 10);
        else if (key == "c1n1")
            r.c1n1 = finite_number(v, where);
        else if (key == "cmuc")
            r.cmuc = finite_number(v, where);
        else if (key == "cliss")
            r.cliss = finite_number(v, where);
        else
            fail("unknown key " + quoted(where));
    }
}

// The arc of a circle pair must be one the computation can form (the
// editor's rule) and every chord must have a length.
void check_geometry(const calc_request& r)
{
    const std::size_t n = r.points.size();
    // Compares neighbours exactly, so only identical points are refused here; the looser nearness
    // test applies to arcs alone. Writing i + 1 < n avoids n - 1, which would wrap for an unsigned
    // n of 0.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (r.points[i] == r.points[i + 1])
            fail("points " + std::to_string(i) + " and " + std::to_string(i + 1) + " coincide");
    // Circle pairs as the computation finds them: scanning from the first
    // node, a circle node starts a pair with its next node.
    for (std::size_t i = 0; i < n;) {
        if (r.types[i] != SEG_CIRCLE) {
            ++i;
            continue;
        }
        const std::string node = "types[" + std::to_string(i) + "]";
        // The bound is tested first, so types is not read past its end when the last node is a
        // circle.
        if (i + 1 >= n || r.types[i + 1] != SEG_CIRCLE)
            fail(node + ": a \"circle\" node must be followed by a node marked \"circle\"");
        if (i + 2 >= n)
            fail(node + ": the circle pair starting at point " + std::to_string(i) + " has no third point");
        const double* a = r.points[i].data();
        const double* b = r.points[i + 1].data();
        const double* c = r.points[i + 2].data();
        const std::string three =
            "points " + std::to_string(i) + ", " + std::to_string(i + 1) + ", " + std::to_string(i + 2);
        switch (check_arc(a, b, c)) {
        case ARC_COMPUTABLE:
            break;
        case ARC_POINTS_COINCIDE: {
            // The status does not tell which two neighbours are too close, so the first two are
            // tested again, and if they are apart the second and third are named.
            const std::size_t k = points_coincide(a, b) ? i : i + 1;
            fail("points " + std::to_string(k) + " and " + std::to_string(k + 1) +
                 " are marked as an arc but nearly coincide (closer than 1e-6)");
        }
        case ARC_COLLINEAR:
            fail(three + " are marked as an arc but are collinear");
        case ARC_TOO_FLAT:
            fail(three + " are marked as an arc but are nearly collinear: the arc's angles cannot be computed");
        }
        // The third point is the end of this arc and may start the next. Four circle nodes
        // followed by a fifth point give the arcs 0-1-2 and 2-3-4, while three circle nodes leave
        // node 2 to start a pair of its own, which fails unless node 3 is a circle too.
        i += 2;
    }
}

// Reads the document once through the parser's event interface before it is
// built: the first syntax error, with its line and column, and the first key
// repeated within an object (its meaning would be ambiguous).
class document_check : public nlohmann::json_sax<json> {
public:
    // Keeps a reference, so the text must outlive this object.
    explicit document_check(const std::string& text) : text_(text) {}

    const std::string& problem() const { return problem_; }

    // Returning true lets the parser go on; a handler that returns false stops it and makes
    // sax_parse return false. Plain values need no check here.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        // The path is worked out before the push, while the enclosing object is still on top of
        // the stack.
        objects_.push_back({path_of(), {}, false, {}});
        return true;
    }
    bool key(string_t& k) override
    {
        object& o = objects_.back();
        // A second "start" inside "settings" is reported as "settings.start"; at the top level the
        // key stands alone.
        if (!o.keys.insert(k).second) {
            problem_ = "duplicate key " + quoted(o.path.empty() ? k : o.path + "." + k) +
                       ": a key appears once in an object";
            return false;
        }
        // Remembered for path_of, in case the value of this key is itself an object or array.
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
        // Arrays go on the stack too, so that the end events pop in step and objects inside an
        // array find a path.
        objects_.push_back({path_of(), {}, true, {}});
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
        const std::string before = read.empty() ? read : read.substr(0, read.size() - 1);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t line_start = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        const std::size_t column = before.size() - line_start + 1;
        // Also true for a text of no characters or of white space alone, which would otherwise be
        // reported as ending too early.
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
        // The parser counts the end of the input as one more character read, so a position past
        // the text means it ran out.
        if (position > text_.size())
            return "the document ends too early";
        const char last = read.empty() ? '\0' : read.back();
        // The token without its last character, which is usually the one that broke it.
        const std::string body = token.empty() ? token : token.substr(0, token.size() - 1);
        const auto number_chars = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789+-.eE") == std::string::npos;
        };
        // Holds when the string is still open or when its closing quote is the token's last
        // character.
        if (!token.empty() && token.front() == '"' && string_end(token) + 1 >= token.size()) {
            // the string being read is where the error is
            if (json::accept(token))
                return "unexpected " + quoted(token);
            if (static_cast<unsigned char>(last) < 0x20)
                return "a line break or control character in a string must be written as an escape (\\n, \\t, "
                       "\\u...)";
            // With the backslash just before the last character, that character is the one that
            // cannot be escaped: for "a\q the message shows \q.
            if (body.ends_with("\\"))
                return std::string("invalid escape \\") + last + " in a string";
            return "invalid character in a string";
        }
        // A complete value, such as a number where a comma belongs, is well formed but in the
        // wrong place.
        if (json::accept(token))
            return "unexpected " + quoted(token);
        // For 1.x the part before the x is 1., which is no number, so 1. is reported. A lone + or
        // . has nothing before it and is caught by the test on the whole token.
        if (number_chars(body) && !json::accept(body))
            return "invalid number " + quoted(body);
        if (number_chars(token))
            return "invalid number " + quoted(token);
        // a word that is not a literal: the letters that end the text read
        std::size_t n = read.size();
        // The character that broke the word may not be a letter. For tru} the brace is stepped
        // over, then the letters are followed back to the t, giving "tru".
        if (n > 0 && !std::isalpha(static_cast<unsigned char>(read[n - 1])))
            --n;
        std::size_t b = n;
        while (b > 0 && std::isalpha(static_cast<unsigned char>(read[b - 1])))
            --b;
        if (b < n)
            return "unknown word " + quoted(read.substr(b, n - b)) + " (expected true, false or null)";
        return "unexpected " + quoted(std::string(1, last));
    }

    // The index of the quote closing the string that starts `t`, or its size.
    static std::size_t string_end(const std::string& t)
    {
        // Starts after the opening quote and skips the character after each backslash, so an
        // escaped quote does not end the string.
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i] == '\\')
                ++i;
            else if (t[i] == '"')
                return i;
        }
        return t.size();
    }

    // One object or array still open at this point of the reading; for an array, keys and last_key
    // stay empty.
    struct object {
        std::string path;  // dotted keys leading to it, empty at the top
        std::set<std::string> keys;
        bool array = false;
        std::string last_key;
    };

    // The path of a value starting now: the enclosing object's key.
    std::string path_of() const
    {
        // Elements of an array share the path of the array, without an index, so a key x repeated
        // in an object within "points" is named "points.x".
        if (objects_.empty() || objects_.back().array)
            return objects_.empty() ? std::string() : objects_.back().path;
        const object& o = objects_.back();
        return o.path.empty() ? o.last_key : o.path + "." + o.last_key;
    }

    const std::string& text_;
    std::vector<object> objects_;
    // Stays empty until a handler stops the parse, so it is meaningful only after sax_parse has
    // returned false.
    std::string problem_;
};

}  // namespace

calc_request parse_request(const std::string& text)
{
    document_check check(text);
    // This pass has to come first: json::parse takes a repeated key without complaint and keeps
    // just one of its values.
    if (!json::sax_parse(text, &check))
        fail(check.problem());
    json doc;
    // The same text has just passed the first reading; the catch keeps a parser exception from
    // reaching callers, who get request_error instead.
    try {
        doc = json::parse(text);
    } catch (const json::exception&) {
        fail("malformed JSON");
    }
    if (!doc.is_object())
        fail("the document must be a JSON object");

    calc_request r;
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
        // The arc-length table integrates with a fixed step: keep its number
        // of steps bounded.
        for (double c : r.points.back())
            if (std::fabs(c) > max_coordinate)
                fail(where + " has a coordinate beyond +-1e7");
    }
    const std::size_t n = r.points.size();
    // Without "types" or "prec" each node is a polynomial one with a precision radius of 0.
    r.types.assign(n, SEG_POLY);
    r.prec.assign(n, 0.0);

    // Must run before the loops that index v up to n, because reading a constant JSON array past
    // its end is undefined.
    auto per_point = [&](const json& v, const char* key) {
        if (!v.is_array())
            fail(quoted(key) + " must be an array");
        if (v.size() != n)
            fail(quoted(key) + " has " + std::to_string(v.size()) + " entries, expected " + std::to_string(n) +
                 " (one per point)");
    };

    // The JSON library keeps object keys sorted, so of several faulty keys the first in
    // alphabetical order is reported, not the first in the text.
    for (const auto& [key, v] : doc.items()) {
        if (key == "points")
            continue;
        if (key == "types") {
            per_point(v, "types");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "types[" + std::to_string(i) + "]";
                // A number is a polynomial degree and goes into the same field as the named codes.
                if (v[i].is_number())
                    r.types[i] = integer_in(v[i], where + " (a degree)", 1, 7);
                else
                    r.types[i] = named(v[i], where, {{"poly", SEG_POLY}, {"line", SEG_LINE}, {"circle", SEG_CIRCLE}});
            }
        } else if (key == "prec") {
            per_point(v, "prec");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "prec[" + std::to_string(i) + "]";
                r.prec[i] = finite_number(v[i], where);
                if (r.prec[i] < 0.0)
                    fail(where + " is negative; a precision radius is at least 0");
            }
        } else if (key == "start_tangent") {
            r.start_tangent = vector2(v, "start_tangent");
        } else if (key == "end_tangent") {
            r.end_tangent = vector2(v, "end_tangent");
        } else if (key == "settings") {
            parse_settings(v, r);
        } else if (key == "samples") {
            r.samples = integer_in(v, "samples", 1, max_samples);
        } else if (key == "arc_samples") {
            r.arc_samples = integer_in(v, "arc_samples", 1, max_samples);
        } else if (key == "curvature") {
            r.curvature = integer_in(v, "curvature", 1, max_samples);
        } else if (key == "editor") {
            // the program's own keys: accepted and not used here
            if (!v.is_object())
                fail("\"editor\" must be an object");
        } else {
            // A misspelt key such as "sample" is refused here rather than leaving its field at the
            // default unnoticed.
            fail("unknown key " + quoted(key));
        }
    }
    check_geometry(r);
    return r;
}
