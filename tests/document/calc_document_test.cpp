// The program's document: its "editor" keys read and written, and every
// refusal of the tool worded in French for the program's messages.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "document/calc_document.h"
#include "model/trajlist.h"

namespace {

// Fills a document with values that are easily damaged on the way through text, writes it, reads
// the text back and compares field by field. Doubles are compared by their bits, so a writer that
// drops a digit or a sign fails here.
TEST(CalcDocument, WrittenDocumentsReadBackToTheSameValues)
{
    calc_document d;
    // An alias, not a copy: what is set through r is what write_document(d) sees, and the checks
    // below use r as the expected side.
    calc_request& r = d.request;
    // the arc through them is one that can be computed
    r.points = {{0.1, 1e-300}, {-2.5e6, 7.0 / 3.0}, {-0.0, -1e6}};
    // The two circle nodes mark one arc through points 0, 1 and 2, since an arc needs a third
    // point after its pair. The 7 is a polynomial degree, the highest one the reader accepts.
    r.types = {SEG_CIRCLE, SEG_CIRCLE, 7};
    // One radius per point: the lowest value allowed, one that needs all its digits, and the
    // smallest subnormal double.
    r.prec = {0.0, 1.0 / 3.0, 5e-324};
    // The first component is one bit above 1.0 and would come back as 1.0 if the text were cut to
    // 15 digits.
    r.start_tangent = {std::nextafter(1.0, 2.0), -0.1};
    r.end_tangent = {3.0, std::numeric_limits<double>::denorm_min()};
    r.settings.start_code = 1;
    r.settings.end_code = -1;
    r.settings.cont_type = 3;
    r.settings.bi_option = 0;
    r.settings.tri_option = 3;
    r.settings.n_option = 10;
    // This sum is 0.30000000000000004, not the double nearest to 0.3, so rounding in the text
    // would show.
    r.settings.c1n1 = 0.1 + 0.2;
    r.settings.cmuc = 1.0 / 7.0;
    r.settings.cliss = 0.0625;
    d.has_editor = true;
    d.editor.c1n1 = 0.25;
    d.editor.cmuc = 0.75;
    d.editor.cliss_c2 = 1.0 / 9.0;
    d.editor.cliss_c3 = 0.999;
    // Differs from 1015, the value a document without editor keys yields, so a key lost on the way
    // cannot pass unnoticed.
    d.editor.n_radio = 1016;
    // The last valid index for three points; the accepted range runs from -1 to the number of
    // points less one.
    d.editor.current = 2;
    d.editor.codes_given = true;
    // The editor's codes, -1 and 0, differ from the 1 and -1 of the settings, so a mix-up of the
    // two pairs is noticed.
    d.editor.start_code = -1;
    d.editor.end_code = 0;
    // The space and the accented letter check that the path survives as a JSON string outside
    // plain ASCII.
    d.editor.path = "/tmp/un dossier/courbe é.json";
    d.editor.modified = true;

    const calc_document b = read_document(write_document(d));
    // Comparing with == would take -0.0 and 0.0 as equal, and the third point has -0.0 as its x.
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    // An ASSERT, because the loop below indexes three points and must not run on a shorter list.
    ASSERT_EQ(b.request.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(b.request.points[i][0]), bits(r.points[i][0])) << i;
        EXPECT_EQ(bits(b.request.points[i][1]), bits(r.points[i][1])) << i;
        EXPECT_EQ(bits(b.request.prec[i]), bits(r.prec[i])) << i;
        EXPECT_EQ(b.request.types[i], r.types[i]) << i;
    }
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(bits(b.request.start_tangent[j]), bits(r.start_tangent[j]));
        EXPECT_EQ(bits(b.request.end_tangent[j]), bits(r.end_tangent[j]));
    }
    EXPECT_EQ(b.request.settings.start_code, 1);
    EXPECT_EQ(b.request.settings.end_code, -1);
    EXPECT_EQ(b.request.settings.cont_type, 3);
    EXPECT_EQ(b.request.settings.bi_option, 0);
    EXPECT_EQ(b.request.settings.tri_option, 3);
    EXPECT_EQ(b.request.settings.n_option, 10);
    EXPECT_EQ(bits(b.request.settings.c1n1), bits(r.settings.c1n1));
    EXPECT_EQ(bits(b.request.settings.cmuc), bits(r.settings.cmuc));
    EXPECT_EQ(bits(b.request.settings.cliss), bits(r.settings.cliss));
    ASSERT_TRUE(b.has_editor);
    EXPECT_EQ(bits(b.editor.c1n1), bits(0.25));
    EXPECT_EQ(bits(b.editor.cmuc), bits(0.75));
    EXPECT_EQ(bits(b.editor.cliss_c2), bits(1.0 / 9.0));
    EXPECT_EQ(bits(b.editor.cliss_c3), bits(0.999));
    EXPECT_EQ(b.editor.n_radio, 1016);
    EXPECT_EQ(b.editor.current, 2);
    EXPECT_EQ(b.editor.path, "/tmp/un dossier/courbe é.json");
    EXPECT_TRUE(b.editor.modified);
    EXPECT_TRUE(b.editor.codes_given);
    EXPECT_EQ(b.editor.start_code, -1);
    EXPECT_EQ(b.editor.end_code, 0);

    // a document of the tool alone has no editor keys
    const calc_document plain = read_document(R"({"points": [[0, 0], [1, 1]]})");
    // Without an "editor" object the flag stays false and the editor fields keep their defaults.
    EXPECT_FALSE(plain.has_editor);
    EXPECT_EQ(plain.editor.n_radio, 1015);
}

// One case per refusal: the tool's reason and the program's French words.
TEST(CalcDocument, EveryRefusalHasAFrenchReason)
{
    // A fragment without braces, so that a case can append one faulty key to valid points: "{" +
    // two + the types case gives {"points": [[0, 0], [10, 0]], "types": 3}.
    const std::string two = R"("points": [[0, 0], [10, 0]])";
    // The French text need only be part of the full message, so a case may quote just the words
    // that matter.
    struct refusal {
        std::string input;
        std::string french;
    };
    // Each input is meant to break one rule, so the reason does not depend on which check runs
    // first. Some numbers follow from the input: the first text is 27 characters long and lacks
    // its closing brace, hence column 27; 5 and 5.0000001 are 1e-7 apart, below the 1e-6 limit for
    // an arc; two points limit editor.current to 1.
    const refusal cases[] = {
        {"{\"points\": [[0, 0], [1, 1]]",
         "le texte n'est pas un JSON valide (ligne 1, colonne 27 : le document s'arrête trop tôt)"},
        {"", "le texte n'est pas un JSON valide : le document est vide"},
        {"{\"points\": [[0, 0], [1, 1]], \"points\": []}",
         "clé « points » en double : une clé n'apparaît qu'une fois dans un objet"},
        {"{\"points\": [[0, 0], [1, tru]]}", "mot inconnu « tru » (true, false ou null attendu)"},
        {"[[0, 0]]", "le document doit être un objet JSON"},
        {"{}", "aucun point : la clé « points » manque"},
        {R"({"points": []})", "aucun point : « points » est vide"},
        {R"({"points": 3})", "« points » doit être un tableau de paires [x, y]"},
        {"{" + two + R"(, "types": 3})", "« types » doit être un tableau"},
        {"{" + two + R"(, "settings": 3})", "« settings » doit être un objet"},
        {"{" + two + R"(, "editor": [1]})", "« editor » doit être un objet"},
        {"{" + two + R"(, "colour": 3})", "clé inconnue « colour »"},
        {"{" + two + R"(, "settings": {"speed": 1}})", "clé inconnue « settings.speed »"},
        {"{" + two + R"(, "types": ["poly", "spline"]})",
         "types[1] : nom inconnu « spline » (attendu : « poly », « line », « circle »)"},
        {"{" + two + R"(, "settings": {"start": 2}})",
         "settings.start doit valoir l'un de « none », « zerocurv », « tangent »"},
        {"{" + two + R"(, "prec": [1, 2, 3]})", "« prec » a 3 entrées au lieu de 2 (une par point)"},
        {R"({"points": [[0, 0], [1, 2, 3]]})", "points[1] doit être un tableau de 2 nombres"},
        {"{" + two + R"(, "types": ["poly", 8]})", "types[1] (un degré) doit être un entier de 1 à 7"},
        {"{" + two + R"(, "settings": {"bi_option": 3}})", "settings.bi_option doit être un entier de 0 à 2"},
        {"{" + two + R"(, "settings": {"c1n1": "un"}})", "settings.c1n1 doit être un nombre"},
        {R"({"points": [[0, 0], [1e999, 0]]})", "le nombre 1e999 dépasse la plage des nombres en double précision"},
        {"{" + two + R"(, "prec": [1, -2]})", "prec[1] est négatif ; un rayon de précision vaut au moins 0"},
        {R"({"points": [[0, 0], [5, 5], [5, 5]]})", "les points 1 et 2 sont confondus"},
        {R"({"points": [[0, 0], [5, 5], [9, 0]], "types": ["circle", "poly", "poly"]})",
         "types[0] : un nœud « circle » doit être suivi d'un nœud « circle »"},
        {R"({"points": [[0, 0], [5, 5], [9, 0]], "types": ["poly", "circle", "circle"]})",
         "types[1] : l'arc commençant au point 1 n'a pas de troisième point"},
        {R"({"points": [[0, 0], [5, 5], [10, 10]], "types": ["circle", "circle", "poly"]})",
         "les points 0, 1, 2 sont marqués comme un arc mais sont alignés"},
        {R"({"points": [[0, 0], [5, 5], [5, 5.0000001]], "types": ["circle", "circle", "poly"]})",
         "les points 1 et 2 sont marqués comme un arc mais sont presque confondus (à moins de 1e-6)"},
        {R"({"points": [[0, 0], [1, 0], [2, 1e-300]], "types": ["circle", "circle", "poly"]})",
         "les points 0, 1, 2 sont marqués comme un arc mais sont presque alignés : les angles de l'arc ne se calculent "
         "pas"},
        {R"({"points": [[0, 0], [2e7, 0]]})", "points[1] a une coordonnée au-delà de ±1e7"},
        {"{" + two + R"(, "editor": {"n_radio": 1000}})", "editor.n_radio doit être un entier de 1007 à 1017"},
        {"{" + two + R"(, "editor": {"current": 2}})", "editor.current doit être un entier de -1 à 1"},
        {"{" + two + R"(, "editor": {"cmuc": "x"}})", "editor.cmuc doit être un nombre fini"},
        {"{" + two + R"(, "editor": {"path": 1}})", "editor.path doit être une chaîne de caractères"},
        {"{" + two + R"(, "editor": {"modified": 1}})", "editor.modified doit valoir true ou false"},
        {"{" + two + R"(, "editor": {"end_code": 2}})", "editor.end_code doit être un entier de -1 à 1"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.input);
        // A refusal arrives as a request_error. If the document is read without one, the failure
        // is recorded and the loop goes on to the next case.
        try {
            read_document(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const request_error& e) {
            // french_reason works from the text of the exception alone, so rewording a reason in
            // the tool requires the same change in the translation. Both texts are printed on a
            // mismatch.
            EXPECT_NE(french_reason(e.what()).find(c.french), std::string::npos)
                << french_reason(e.what()) << " / " << e.what();
        }
    }
    // This reason concerns the computation, not the reading of a document, so its text is passed
    // in directly and the whole sentence is compared.
    EXPECT_EQ(french_reason("the computation gave a non-finite value"),
              "le calcul de la trajectoire donne une valeur non finie");
}

}  // namespace
