/*
 * Reads a document's text into a request and the editor's own keys, writes the pair back as JSON
 * text, and words English refusal reasons in French. Reading parses the text once and passes the
 * same tree first to request_of_json and then to read_editor, which needs the points to be known
 * already. The French side runs a reason through ordered tables of regular expressions, then
 * rewrites quotation marks and point indices. The patterns depend on the exact wording of the
 * messages, those of parse_request.cpp and of read_editor included, so a reworded message needs
 * its rule changed too.
 */
#include "document/calc_document.h"

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "compute/compute.h"
#include "document/request_json.h"
#include "model/trajlist.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

double editor_number(const json& v, const std::string& key)
{
    // The type test comes first because get<double>() on a string or null throws the JSON
    // library's exception, not request_error.
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        fail("editor." + key + " must be a finite number");
    return v.get<double>();
}

int editor_integer(const json& v, const std::string& key, int lo, int hi)
{
    // Both bounds are inclusive and 3.0 is refused, since it is stored as a floating-point number.
    // The range is tested on 64 bits before the narrowing to int, so 5000000000 is refused instead
    // of being cut down.
    if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
        fail("editor." + key + " must be an integer " + std::to_string(lo) + ".." + std::to_string(hi));
    return int(v.get<std::int64_t>());
}

// Overwrites only the fields whose keys are present; the others keep what the caller put there.
// d.request must be filled first, because the range of "current" depends on its points.
void read_editor(const json& e, calc_document& d)
{
    editor_keys& k = d.editor;
    // With 4 points, "current" may run from -1 (none) to 3.
    const int last_point = int(d.request.points.size()) - 1;
    for (const auto& [key, v] : e.items()) {
        if (key == "c1n1")
            k.c1n1 = editor_number(v, key);
        else if (key == "cmuc")
            k.cmuc = editor_number(v, key);
        else if (key == "cliss_c2")
            k.cliss_c2 = editor_number(v, key);
        else if (key == "cliss_c3")
            k.cliss_c3 = editor_number(v, key);
        else if (key == "n_radio")
            k.n_radio = editor_integer(v, key, 1007, 1017);
        else if (key == "current")
            k.current = editor_integer(v, key, -1, last_point);
        else if (key == "start_code") {
            // One code alone is enough to set codes_given. The other then keeps the value
            // read_document copied from the settings, so the pair is complete either way.
            k.start_code = editor_integer(v, key, -1, 1);
            k.codes_given = true;
        } else if (key == "end_code") {
            k.end_code = editor_integer(v, key, -1, 1);
            k.codes_given = true;
        } else if (key == "path") {
            if (!v.is_string())
                fail("editor.path must be a string");
            k.path = v.get<std::string>();
        } else if (key == "modified") {
            if (!v.is_boolean())
                fail("editor.modified must be true or false");
            k.modified = v.get<bool>();
        }
    }
}

// A type by its name, a degree as the number.
ordered_json type_json(int type)
{
    // A null lookup result means the code has no name and goes out as a number. request_of_json
    // reads both forms back.
    const char* name = name_of_code(type, type_names);
    return name != nullptr ? ordered_json(name) : ordered_json(type);
}

// A settings object with every key.
ordered_json settings_json(const calc_settings& s)
{
    // The keys must stay among those parse_settings knows, as it refuses any other. Each code
    // needs a name in its table: there is no fallback to the number here, unlike in type_json.
    return {{"start", name_of_code(s.start_code, end_names)},
            {"end", name_of_code(s.end_code, end_names)},
            {"continuity", name_of_code(s.cont_type, continuity_names)},
            {"bi_option", s.bi_option},
            {"tri_option", s.tri_option},
            {"n_option", s.n_option},
            {"c1n1", s.c1n1},
            {"cmuc", s.cmuc},
            {"cliss", s.cliss}};
}

// English reasons and their French wording; $1.. are the captured parts,
// #1.. the captured point indices of the tool (from 0) counted from 1.
struct reason_rule {
    // A regular expression that has to match the whole reason, not a part of it.
    const char* english;
    // Used as a regex format string once the #n marks are replaced, so a literal dollar sign would
    // have to be written $$.
    const char* french;
};

// The first match wins, so a narrow pattern must stand before a wider one: the catch-all
// "malformed JSON.*" would hide the two rules above it if it came first. The raw strings use the
// delimiter re because some patterns contain a parenthesis followed by a quote, which would end a
// plain raw string.
const reason_rule reason_rules[] = {
    {R"re(malformed JSON: the document is empty)re", "le texte n'est pas un JSON valide : le document est vide"},
    {R"re(malformed JSON at line (\d+), column (\d+): (.*))re",
     "le texte n'est pas un JSON valide (ligne $1, colonne $2 : $3)"},
    {R"re(malformed JSON.*)re", "le texte n'est pas un JSON valide"},
    {R"re(duplicate key ("[^"]*"): a key appears once in an object)re",
     "clé $1 en double : une clé n'apparaît qu'une fois dans un objet"},
    {R"re(a number is not a finite double: .*)re", "un nombre dépasse la plage des nombres en double précision"},
    {R"re(the document must be a JSON object)re", "le document doit être un objet JSON"},
    {R"re(no points: the key "points" is missing)re", "aucun point : la clé « points » manque"},
    {R"re(no points: "points" is empty)re", "aucun point : « points » est vide"},
    {R"re("points" must be an array of \[x, y\] pairs)re", "« points » doit être un tableau de paires [x, y]"},
    {R"re("(\w+)" must be an array)re", "« $1 » doit être un tableau"},
    {R"re("(\w+)" must be an object)re", "« $1 » doit être un objet"},
    {R"re("(\w+)" has (\d+) entries, expected (\d+) \(one per point\))re",
     "« $1 » a $2 entrées au lieu de $3 (une par point)"},
    {R"re((\S+) must be an array of 2 numbers)re", "$1 doit être un tableau de 2 nombres"},
    {R"re((\S+) must be a settings object)re", "$1 doit être un objet de réglages"},
    {R"re("compare" has (\d+) entries, at most (\d+))re", "« compare » a $1 entrées, au plus $2"},
    {R"re((\S+) has a coordinate beyond \+-1e7)re", "$1 a une coordonnée au-delà de ±1e7"},
    {R"re((\S+) \(a degree\) must be an integer (-?\d+)\.\.(-?\d+))re", "$1 doit être un degré, entier de $2 à $3"},
    {R"re((\S+) must be an integer (-?\d+)\.\.(-?\d+))re", "$1 doit être un entier de $2 à $3"},
    {R"re((\S+): unknown name "([^"]*)" \(expected one of (.*)\))re", "$1 : nom inconnu « $2 » (attendu : $3)"},
    {R"re((\S+) must be one of (.*))re", "$1 doit valoir l'un de $2"},
    {R"re((\S+) must be a finite positive number)re", "$1 doit être un nombre fini et positif"},
    {R"re((\S+) is missing)re", "$1 manque"},
    {R"re((\S+) must be a finite number)re", "$1 doit être un nombre fini"},
    {R"re((\S+) must be a number)re", "$1 doit être un nombre"},
    {R"re((\S+) is not a finite number)re", "$1 n'est pas un nombre fini"},
    {R"re((\S+) must be a string)re", "$1 doit être une chaîne de caractères"},
    {R"re((\S+) must be true or false)re", "$1 doit valoir true ou false"},
    {R"re((\S+) is negative; a precision radius is at least 0)re",
     "$1 est négatif ; un rayon de précision vaut au moins 0"},
    {R"re(unknown key "([^"]*)")re", "clé inconnue « $1 »"},
    {R"re(points (\d+) and (\d+) coincide)re", "les points #1 et #2 sont confondus"},
    {R"re((\S+): a "circle" node must be followed by a node marked "circle")re",
     "$1 : un nœud « circle » doit être suivi d'un nœud « circle »"},
    {R"re((\S+): the circle pair starting at point (\d+) has no third point)re",
     "$1 : l'arc commençant au point #2 n'a pas de troisième point"},
    {R"re(points (\d+), (\d+), (\d+) are marked as an arc but are collinear)re",
     "les points #1, #2, #3 sont marqués comme un arc mais sont alignés"},
    {R"re(points (\d+) and (\d+) are marked as an arc but nearly coincide \(closer than 1e-6\))re",
     "les points #1 et #2 sont marqués comme un arc mais sont presque confondus (à moins de 1e-6)"},
    {R"re(points (\d+), (\d+), (\d+) are marked as an arc but are nearly collinear: the arc's angles cannot be computed)re",
     "les points #1, #2, #3 sont marqués comme un arc mais sont presque alignés : les angles de l'arc ne se calculent "
     "pas"},
    {R"re(the computation gave a non-finite value)re", "le calcul de la trajectoire donne une valeur non finie"},
};

// What the JSON syntax messages say went wrong, in French.
const reason_rule syntax_rules[] = {
    {R"re(the number (\S+) is not a finite double)re", "le nombre $1 dépasse la plage des nombres en double précision"},
    {R"re(the document ends too early)re", "le document s'arrête trop tôt"},
    {R"re(text after the document \(a NUL byte\))re", "texte après le document (un octet NUL)"},
    {R"re(unexpected (.*))re", "$1 inattendu"},
    {R"re(invalid number (.*))re", "nombre invalide $1"},
    {R"re(unknown word (.*) \(expected true, false or null\))re", "mot inconnu $1 (true, false ou null attendu)"},
    {R"re(invalid character in a string)re", "caractère invalide dans une chaîne"},
    {R"re(invalid escape (.*) in a string)re", "échappement invalide $1 dans une chaîne"},
    {R"re(a line break or control character in a string must be written as an escape (.*))re",
     "un saut de ligne ou un caractère de contrôle dans une chaîne s'écrit en échappement $1"},
};

using compiled_rules = std::vector<std::pair<std::regex, std::string>>;

// Keeps the order of the table, on which translate relies. Building a std::regex is slow, so
// french_reason holds the results in static variables.
compiled_rules compile(const reason_rule* first, const reason_rule* last)
{
    compiled_rules v;
    for (const reason_rule* r = first; r != last; ++r)
        v.emplace_back(std::regex(r->english), r->french);
    return v;
}

// "#n" of a French wording: the index captured as part n, plus one.
std::string count_from_one(const std::string& french, const std::smatch& m)
{
    // For "points 0 and 1 coincide", the wording "les points #1 et #2 sont confondus" becomes "les
    // points 1 et 2 sont confondus". The $n marks pass through untouched for the later m.format.
    std::string out;
    for (std::size_t i = 0; i < french.size(); ++i) {
        const char c = french[i];
        if (c == '#' && i + 1 < french.size() && french[i + 1] >= '1' && french[i + 1] <= '9') {
            // The increment steps over the digit so that it isn't copied as text. Part n must have
            // captured digits only, since std::stoll throws on anything else.
            const std::size_t n = std::size_t(french[++i] - '0');
            out += std::to_string(std::stoll(m[n].str()) + 1);
        } else {
            out += c;
        }
    }
    return out;
}

// The French of the first rule that matches the whole text, or empty.
std::string translate(const compiled_rules& rules, const std::string& text)
{
    for (const auto& [pattern, french] : rules) {
        std::smatch m;
        if (std::regex_match(text, m, pattern))
            return m.format(count_from_one(french, m));
    }
    // Callers take an empty result to mean that no rule matched, so no French wording may be
    // empty.
    return {};
}

// The document's entries of one point, "points[3]", "types[3]", "prec[3]",
// also name the point as the user counts them, from 1.
std::string name_points(const std::string& text)
{
    // Part 1 is the list, 2 the index, 3 the optional coordinate in brackets and 4 its digit. The
    // leading \b keeps a longer word that ends in one of these names from matching.
    static const std::regex entry(R"re(\b(points|types|prec)\[(\d+)\](\[([01])\])?)re");
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        // The match holds iterators into text, which is what lets its ends be used below to copy
        // the stretches between matches.
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        const std::string point = std::to_string(std::stoll(m[2].str()) + 1);
        // "types[3]" becomes "types[3] (point 4)", "points[3][1]" becomes "la coordonnée y du
        // point 4 (points[3][1])" and "points[3]" becomes "le point 4 (points[3])".
        if (m[1] != "points")
            out += m[0].str() + " (point " + point + ")";
        else if (m[3].matched)
            out += std::string("la coordonnée ") + (m[4] == "0" ? "x" : "y") + " du point " + point + " (" +
                   m[0].str() + ")";
        else
            out += "le point " + point + " (" + m[0].str() + ")";
        last = m[0].second;
    }
    // Copies what follows the last match, or the whole text when there was none.
    out.append(last, text.cend());
    return out;
}

}  // namespace

calc_document read_document(const std::string& text)
{
    const json doc = parse_checked_json(text);
    calc_document d;
    d.request = request_of_json(doc);
    // Must come before read_editor, so that codes given in "editor" win and missing ones follow
    // the settings.
    d.editor.start_code = d.request.settings.start_code;
    d.editor.end_code = d.request.settings.end_code;
    // request_of_json has already refused a document that is not an object and an "editor" that is
    // not one. An empty "editor" still sets has_editor.
    if (const auto e = doc.find("editor"); e != doc.end()) {
        d.has_editor = true;
        read_editor(*e, d);
    }
    return d;
}

std::string write_document(const calc_document& doc)
{
    const calc_request& r = doc.request;
    // ordered_json keeps the order of insertion, so the keys appear in the text in the order of
    // the statements below.
    ordered_json out;
    // Created as arrays at once, so that a request without points gives [] and not a missing key.
    out["points"] = ordered_json::array();
    out["types"] = ordered_json::array();
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        // The inner braces make one element that is an array of two numbers.
        out["points"].push_back({r.points[i][0], r.points[i][1]});
        // Fills up a short types list with SEG_POLY, because the reader insists on one entry per
        // point. prec gets no such filling and must already have the right length to be read back.
        out["types"].push_back(type_json(i < r.types.size() ? r.types[i] : SEG_POLY));
    }
    out["prec"] = r.prec;
    out["start_tangent"] = {r.start_tangent[0], r.start_tangent[1]};
    out["end_tangent"] = {r.end_tangent[0], r.end_tangent[1]};
    out["settings"] = settings_json(r.settings);
    if (!r.compare.empty()) {
        out["compare"] = ordered_json::array();
        for (const calc_settings& c : r.compare)
            out["compare"].push_back(settings_json(c));
    }
    if (r.motion.asked) {
        const motion_limits& m = r.motion.limits;
        ordered_json o = {{"feed", m.feed}, {"vmax", {m.vmax[0], m.vmax[1]}}, {"amax", {m.amax[0], m.amax[1]}}};
        // null is how parse_motion is told that there are no jerk limits; the numbers in jmax are
        // not written in that case.
        o["jmax"] = m.jerk_limited ? ordered_json{m.jmax[0], m.jmax[1]} : ordered_json(nullptr);
        o["scale"] = m.scale;
        o["period"] = m.period;
        o["samples"] = r.motion.samples;
        out["motion"] = o;
    }
    const editor_keys& k = doc.editor;
    ordered_json e = {{"c1n1", k.c1n1},         {"cmuc", k.cmuc},       {"cliss_c2", k.cliss_c2},
                      {"cliss_c3", k.cliss_c3}, {"n_radio", k.n_radio}, {"current", k.current}};
    // Left out when not given, so that on the next reading the codes follow the settings again.
    if (k.codes_given) {
        e["start_code"] = k.start_code;
        e["end_code"] = k.end_code;
    }
    // The two keys go together: unsaved work without a file writes an empty path with modified
    // true, while an unchanged document without a path writes neither.
    if (!k.path.empty() || k.modified) {
        e["path"] = k.path;
        e["modified"] = k.modified;
    }
    out["editor"] = e;
    // dump throws if path is not valid UTF-8. The argument indents by one space per level.
    return out.dump(1) + "\n";
}

std::string french_reason(const std::string& reason)
{
    // Compiled on the first call and kept for the later ones.
    static const compiled_rules rules = compile(std::begin(reason_rules), std::end(reason_rules));
    static const compiled_rules syntax = compile(std::begin(syntax_rules), std::end(syntax_rules));
    static const std::regex at(R"re(malformed JSON at line (\d+), column (\d+): (.*))re");
    std::string out;
    std::smatch m;
    if (std::regex_match(reason, m, at)) {
        const std::string what = translate(syntax, m[3].str());
        out = "le texte n'est pas un JSON valide (ligne " + m[1].str() + ", colonne " + m[2].str() + " : " +
              (what.empty() ? m[3].str() : what) + ")";
    } else {
        // A reason without a rule is returned at once with its English text in brackets, skipping
        // the rewriting of quotes and points below.
        out = translate(rules, reason);
        if (out.empty())
            return "document refusé (" + reason + ")";
    }
    // names the tool quotes in JSON style take French quotation marks
    return name_points(std::regex_replace(out, std::regex(R"re("([^"]*)")re"), "« $1 »"));
}
