/*
 * Reads a text table into points in a single pass over its lines. A line is stripped of its
 * comment and blanks, split by the separator in force and parsed to two or three numbers; the
 * first line that parses fixes the separator for the rest. Refused lines are collected while
 * reading goes on, so that one message can report them together. Points that pass are merged with
 * a coincident predecessor or appended, and finish_import gets the result only when no line was
 * refused and the point limit held.
 */
#include "exchange/csv_import.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compute/compute.h"
#include "exchange/import_checks.h"
#include "model/trajlist.h"

namespace {

enum csv_dialect { DIALECT_SEMICOLON, DIALECT_TAB, DIALECT_COMMA, DIALECT_SPACE };

// The order of trial matters. Semicolon and tab come before comma so that "1,5;2,5" is read as two
// decimal-comma numbers. Space comes last: "1,5 2,5" first fails as a comma table, because its
// middle field "5 2" is not a number, and then parses as two fields.
constexpr csv_dialect dialects[] = {DIALECT_SEMICOLON, DIALECT_TAB, DIALECT_COMMA, DIALECT_SPACE};
constexpr std::size_t MAX_REASONS = 3;   // refused lines whose reason the message gives
constexpr std::size_t MAX_RANGES = 100;  // ranges of refused line numbers listed

bool is_blank(char c)
{
    // Line feed is absent because lines are already cut there; the carriage return is what a CRLF
    // file leaves at the end of a line.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view line, csv_dialect d)
{
    std::vector<std::string_view> fields;
    // A run of blanks counts as one separator here, so no empty field arises. With the other
    // separators an empty inner field is kept, and "1;;2" is refused for it instead of passing as
    // two numbers.
    if (d == DIALECT_SPACE) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_blank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !is_blank(line[i]))
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        return fields;
    }
    const char sep = d == DIALECT_SEMICOLON ? ';' : d == DIALECT_TAB ? '\t' : ',';
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(sep, start);
        fields.push_back(trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // A separator at the end of the line (a spreadsheet's empty last column).
    if (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}

std::string quoted(std::string_view s)
{
    constexpr std::size_t shown = 40;
    std::string q = "« ";
    q += s.substr(0, shown);
    if (s.size() > shown)
        q += "…";
    return q + " »";
}

// One field as a number; the reason when it is not one.
std::optional<double> parse_number(std::string_view f, bool decimal_comma, std::string& why)
{
    std::string buf(f);
    // Only a lone comma with no point beside it is taken as the decimal sign: "1,5" becomes "1.5",
    // while "1,234.5" keeps its comma and is refused below.
    if (decimal_comma) {
        const std::size_t comma = buf.find(',');
        if (comma != std::string::npos && buf.find(',', comma + 1) == std::string::npos &&
            buf.find('.') == std::string::npos)
            buf[comma] = '.';
    }
    std::string_view s = buf;
    // std::from_chars does not accept a leading plus, so it is dropped; "+-5" keeps its plus and
    // is therefore refused.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole field, so "12abc" is refused although its start parses.
    if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size()) {
        why = quoted(f) + " n'est pas un nombre";
        return std::nullopt;
    }
    // std::from_chars accepts "inf" and "nan", hence the test for finite values; "1e999" gets here
    // through the range error.
    if (ec == std::errc::result_out_of_range || !std::isfinite(v)) {
        why = quoted(f) + " est hors des nombres représentables";
        return std::nullopt;
    }
    return v;
}

struct parsed_line {
    double x = 0.0, y = 0.0, prec = 0.0;
};

std::optional<parsed_line> parse_line(std::string_view line, csv_dialect d, std::string& why)
{
    const std::vector<std::string_view> f = split(line, d);
    if (f.size() != 2 && f.size() != 3) {
        why = "2 ou 3 nombres attendus (x, y et en option la précision), " + std::to_string(f.size()) +
              (f.size() == 1 ? " champ trouvé" : " champs trouvés");
        return std::nullopt;
    }
    const bool decimal_comma = d != DIALECT_COMMA;
    // The zeros give a line of two fields a precision of 0.
    double v[3] = {0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < f.size(); ++k) {
        const std::optional<double> n = parse_number(f[k], decimal_comma, why);
        if (!n)
            return std::nullopt;
        v[k] = *n;
    }
    if (v[2] < 0.0) {
        why = "la précision " + quoted(f[2]) + " est négative";
        return std::nullopt;
    }
    return parsed_line{v[0], v[1], v[2]};
}

// A header names its columns: a letter in it, and no field that starts
// like a number (so that "1;inf" is a refused line, not a header).
bool is_header(std::string_view s)
{
    bool letter = false;
    bool field_start = true;
    for (const char c : s) {
        if (c == ',' || c == ';' || is_blank(c)) {
            field_start = true;
            continue;
        }
        if (field_start && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return false;
        field_start = false;
        // Bytes from 0x80 up count as letters, so that a heading in accented UTF-8 text is
        // recognised.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80)
            letter = true;
    }
    return letter;
}

// The refused lines: their number, their numbers as ranges of consecutive
// lines (the first MAX_RANGES of them) and the first reasons, so that a
// large file of garbage costs little.
struct refusals {
    std::size_t count = 0;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    bool more_ranges = false;
    std::vector<std::pair<std::size_t, std::string>> reasons;

    void add(std::size_t line, std::string why)
    {
        ++count;
        if (!ranges.empty() && ranges.back().second + 1 == line)
            ranges.back().second = line;
        else if (ranges.size() < MAX_RANGES)
            ranges.emplace_back(line, line);
        else
            more_ranges = true;
        if (reasons.size() < MAX_REASONS)
            reasons.emplace_back(line, std::move(why));
    }
};

std::string refusal_message(const refusals& bad)
{
    std::string m = "Importation refusée : ";
    m += bad.count == 1 ? "la ligne " : std::to_string(bad.count) + " lignes ne sont pas des points : ";
    for (std::size_t i = 0; i < bad.ranges.size(); ++i) {
        const auto [a, b] = bad.ranges[i];
        if (i > 0)
            m += ", ";
        m += std::to_string(a);
        // Two neighbouring lines read "3, 4"; a longer run reads "3 à 6".
        if (b > a)
            m += (b == a + 1 ? ", " : " à ") + std::to_string(b);
    }
    if (bad.more_ranges)
        m += ", …";
    if (bad.count == 1)
        m += " n'est pas un point";
    m += '.';
    for (const auto& [line, why] : bad.reasons)
        m += " Ligne " + std::to_string(line) + " : " + why + '.';
    return m;
}

}  // namespace

point_import import_csv(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return refused_import(IMPORT_BAD_FILE,
                              "Importation refusée : le fichier est binaire (octet nul), pas un tableau de points.");
    // The mark has to go before the first line is parsed, or its bytes would stick to the first
    // number and make it unreadable.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    point_import r;
    std::vector<std::size_t> lines;  // line number of every point read
    refusals bad;
    std::size_t merged = 0;
    bool too_many = false;
    std::optional<csv_dialect> dialect;
    bool content_seen = false;
    std::size_t number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank, comment and header lines are counted too, so the numbers in messages match those
        // of a text editor.
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        const bool first_content = !content_seen;
        content_seen = true;

        std::string why;
        std::optional<parsed_line> p;
        if (dialect) {
            p = parse_line(line, *dialect, why);
        } else {
            // The reason kept is that of the first separator tried that occurs in the line, since
            // later attempts overwrite why.
            std::string first_why;
            for (const csv_dialect d : dialects) {
                const char sep = d == DIALECT_SEMICOLON ? ';' : d == DIALECT_TAB ? '\t' : d == DIALECT_COMMA ? ',' : ' ';
                if (d != DIALECT_SPACE && line.find(sep) == std::string_view::npos)
                    continue;
                p = parse_line(line, d, why);
                if (p) {
                    dialect = d;
                    break;
                }
                if (first_why.empty())
                    first_why = why;
            }
            if (!p) {
                // Reached only when the line parses under no separator. The dialect stays unset,
                // so a later line of numbers chooses it.
                if (first_content && is_header(line))
                    continue;  // the header line
                why = first_why;
            }
        }
        if (!p) {
            bad.add(number, why);
            continue;
        }
        // Coincident points are merged as they come, and no more points are
        // kept past the bound, so that a large file takes little memory.
        const std::array<double, 2> q{p->x, p->y};
        // Only the last kept point is compared, so a path may come back to an earlier position. Of
        // merged points the first keeps its precision. The test precedes the limit, so a repeat of
        // the last allowed point does not count as one too many.
        if (!r.points.empty() && points_coincide(r.points.back().data(), q.data())) {
            ++merged;
            continue;
        }
        if (r.points.size() == static_cast<std::size_t>(IMPORT_MAX_POINTS)) {
            // Reading goes on past the limit because refused lines further down take precedence in
            // the result.
            too_many = true;
            continue;
        }
        r.points.push_back(q);
        r.prec.push_back(p->prec);
        r.types.push_back(SEG_POLY);
        lines.push_back(number);
    }
    if (bad.count > 0)
        return refused_import(IMPORT_BAD_LINES, refusal_message(bad));
    if (too_many)
        return refused_import(IMPORT_TOO_MANY, "Importation refusée : plus de " + std::to_string(IMPORT_MAX_POINTS) +
                                                   " points distincts, la limite d'un document.");
    // lines runs parallel to r.points, so index i leads back to the source line even after merges
    // and skipped lines.
    finish_import(r, [&lines](std::size_t i) { return "la ligne " + std::to_string(lines[i]); }, merged);
    return r;
}
