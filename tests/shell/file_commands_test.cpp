// Files of the work as a user meets them: open, save, save as, export,
// resuming the last session, the caption, and what a bad file or a failed
// save does (a message, and the work as it was).
#include "files_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

#include "support/editor_compare.h"
#include "support/modal.h"

namespace {

namespace fs = std::filesystem;

// The reference editor is filled straight from the saved bytes by load_document, so the window's
// state is compared with what the file holds and not only with its own earlier text.
TEST_F(Files, SaveAndOpenGiveBackTheWorkTheMenuAndTheDialog)
{
    make_work();
    const std::string file = path("courbe.json");
    ASSERT_TRUE(save_document(file));
    EXPECT_EQ(window_text(main), "Orvanel - courbe.json");
    EXPECT_FALSE(work_modified());
    const std::string saved = work_text(shell().ed);
    // This editor lies outside the shell, so start() below does not clear it and it can be
    // compared again after the file is opened.
    editor_state reference;
    load_document(reference, read_document(slurp(file)));
    EXPECT_EQ(editor_difference(reference, shell().ed), "");

    // a change marks the document, its undo unmarks it
    add_points({{700, 100}});
    EXPECT_EQ(window_text(main), "*Orvanel - courbe.json");
    send_command(main, CMD_UNDO);
    EXPECT_EQ(window_text(main), "Orvanel - courbe.json");

    // a new start forgets everything; opening brings it all back
    start();
    // The plain caption shows that the new start dropped the document name; without this check,
    // the later comparisons could pass on leftover state.
    EXPECT_EQ(window_text(main), "Orvanel");
    ASSERT_TRUE(open_document(file));
    EXPECT_EQ(work_text(shell().ed), saved);
    EXPECT_EQ(editor_difference(reference, shell().ed), "");
    EXPECT_EQ(window_text(main), "Orvanel - courbe.json");
    EXPECT_TRUE(menu_checked(CMD_C3));
    EXPECT_FALSE(menu_checked(CMD_C2));
    EXPECT_EQ(window_text(dialog), "Tous modes opérants en continuité C3");
    EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{IDC_N_656MINC});
    EXPECT_TRUE(visible(IDC_WEIGHT_BAR));
    EXPECT_EQ(dlg_text(IDC_WEIGHT_LABEL), "C1N1");
    // The weight lives in three places that must agree after opening: the stored position, the
    // scroll bar's own position and the text computed from that position.
    EXPECT_EQ(shell().pos_c1n1, 20000);
    EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, IDC_WEIGHT_BAR), SB_CTL), 20000);
    EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), format_weight(c1n1_from_pos(20000)));
    EXPECT_EQ(GetMenuState(GetMenu(main), CMD_UNDO, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED)
        << "an opened document starts a new history";
}

// The work starts with a document of its own plus one unsaved point, so a failed open that changed
// the content, the star in the caption or the document path would show.
TEST_F(Files, AFileThatIsNoValidDocumentLeavesTheWorkUntouched)
{
    make_work();
    const std::string own = path("a.json");
    ASSERT_TRUE(save_document(own));
    add_points({{700, 100}});
    const std::string before = work_text(shell().ed);
    const std::string caption = window_text(main);
    // A folder that bears a document's name, for the last row of the table.
    fs::create_directory(path("dossier.json"));
    struct bad_file {
        const char* name;
        // "absent.json" and "dossier.json" leave this empty, so spit() is skipped for them.
        // "vide.json" holds a single space instead, because an empty text would leave its file
        // unwritten.
        std::string text;    // nothing written when empty and the name exists
        const char* reason;  // in the message
    };
    // Each row pairs a content with a fragment its message must contain. The rows go from broken
    // JSON through wrong types, unknown names and values out of range to geometry that cannot be
    // computed: 11 is one above the last n_option, and 2e7 is twice the largest coordinate
    // allowed.
    const bad_file cases[] = {
        {"tronque.json", R"({"points": [[0, 0], [1, 1]], "types": ["poly", )", "n'est pas un JSON valide"},
        {"texte.json", "des points, pas du JSON", "n'est pas un JSON valide"},
        {"vide.json", " ", "n'est pas un JSON valide"},
        {"tableau.json", "[[0, 0], [1, 1]]", "doit être un objet JSON"},
        {"types.json", R"({"points": [[0, 0], ["1", 1]]})", "la coordonnée x du point 2 (points[1][0]) doit être un nombre"},
        {"cle.json", R"({"points": [[0, 0], [1, 1]], "couleur": 1})", "clé inconnue « couleur »"},
        {"nom.json", R"({"points": [[0, 0], [1, 1]], "settings": {"continuity": "C4"}})", "nom inconnu « C4 »"},
        {"options.json", R"({"points": [[0, 0], [1, 1]], "settings": {"n_option": 11}})",
         "doit être un entier de 0 à 10"},
        {"nombre.json", R"({"points": [[0, 0], [1e999, 1]]})", "dépasse la plage"},
        {"loin.json", R"({"points": [[0, 0], [2e7, 1]]})", "au-delà de ±1e7"},
        {"rayon.json", R"({"points": [[0, 0], [1, 1]], "prec": [0, -1]})", "est négatif"},
        {"aucun.json", R"({"points": []})", "aucun point"},
        {"egaux.json", R"({"points": [[0, 0], [3, 3], [3, 3]]})", "les points 2 et 3 sont confondus"},
        {"arc.json", R"({"points": [[0, 0], [3, 3], [6, 0]], "types": ["circle", "poly", "poly"]})",
         "doit être suivi d'un nœud « circle »"},
        {"arc3.json", R"({"points": [[0, 0], [3, 3], [6, 0]], "types": ["poly", "circle", "circle"]})",
         "n'a pas de troisième point"},
        {"aligne.json", R"({"points": [[0, 0], [3, 3], [6, 6]], "types": ["circle", "circle", "poly"]})",
         "sont alignés"},
        {"editeur.json", R"({"points": [[0, 0], [3, 3]], "editor": {"n_radio": 3}})", "editor.n_radio"},
        {"plat.json", R"({"points": [[0, 0], [1, 0], [2, 1e-300]], "types": ["circle", "circle", "poly"]})",
         "presque alignés"},
        // a chord whose square underflows
        {"infini.json", R"({"points": [[0, 0], [1e-310, 0]]})", "valeur non finie"},
        {"singulier.json", R"({"points": [[0, 0], [1e-300, 0], [1, 1], [2, 0]], "settings": {"continuity": "C3"}})",
         "le calcul de la trajectoire échoue"},
        {"poignee.json",
         R"({"points": [[0, 0], [10, 0]], "start_tangent": [1e9, 0], "settings": {"start": "tangent"}})",
         "sort de la zone dessinable"},
        {"absent.json", "", "introuvable"},
        {"dossier.json", "", "dossier"},
    };
    for (const bad_file& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        if (!c.text.empty())
            spit(file, c.text);
        // Starts as true so that the false expected below can only come from open_document().
        bool opened = true;
        const auto boxes = boxes_during([&] { opened = open_document(file); });
        EXPECT_FALSE(opened);
        // Fatal when it fails, because the lines below index boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests a prefix: the message
        // has to open with the file's name, and its reason follows on the next line.
        EXPECT_EQ(boxes[0].rfind(std::string("Impossible d'ouvrir «\u00A0") + c.name + "\u00A0» :\n", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        EXPECT_EQ(work_text(shell().ed), before);
        EXPECT_EQ(window_text(main), caption);
        // The path still names a.json, so a later save cannot land on the file that was refused.
        EXPECT_EQ(shell().doc_path, fs::absolute(own).string());
    }
}

// Serves as the save_hook: it overwrites the temporary file with another valid document while a
// save is under way, and the save is expected to notice and give up.
void replace_temp(const std::string& temp)
{
    spit(temp, "{\"points\": [[0, 0]]}");
}

// Each failure starts from the same state, a saved document with one unsaved point, and has to
// leave it so; that is why the rows can run one after another without setting anything up again.
TEST_F(Files, AFailedSaveShowsWhyAndKeepsThePreviousFileAndTheWorkUnsaved)
{
    make_work();
    const std::string file = path("garde.json");
    ASSERT_TRUE(save_document(file));
    const std::string previous = slurp(file);
    add_points({{700, 100}});
    const std::string work = work_text(shell().ed);
    // A plain file, used as if it were a folder in the first target path.
    spit(path("fichier"), "x");
    fs::create_directory(path("dossier.json"));
    struct failure {
        std::string target;
        bool replace_during_save;
        const char* reason;
    };
    // An empty reason is found in any text, so the /proc row asks for a message but leaves its
    // wording open. The last row alone aims at the existing document, where a careless save would
    // destroy the previous content.
    const failure cases[] = {
        {path("fichier") + "/dans-un-fichier.json", false, "n'est pas un dossier"},
        {path("absent") + "/courbe.json", false, "introuvable"},
        {"/proc/orvanel-courbe.json", false, ""},
        {path("dossier.json"), false, "celui d'un dossier"},
        {file, true, "le fichier temporaire a changé pendant l'enregistrement"},
    };
    for (const failure& c : cases) {
        SCOPED_TRACE(c.target);
        // Set on each pass, so a row without a replacement runs with no hook.
        shell().save_hook = c.replace_during_save ? replace_temp : nullptr;
        bool saved = true;
        const auto boxes = boxes_during([&] { saved = save_document(c.target); });
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Impossible d'enregistrer " + quoted(fs::path(c.target).filename().string()) + " :\n", 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        // The caption still names garde.json although most rows aim elsewhere: a failed "save as"
        // must not take over the new name.
        EXPECT_EQ(window_text(main), "*Orvanel - garde.json");
        EXPECT_TRUE(work_modified());
        EXPECT_EQ(work_text(shell().ed), work);
        // Read back after each row, since a failure with another target must not touch the
        // document either.
        EXPECT_EQ(slurp(file), previous);
    }
    // nothing left behind: the folder holds what the test made and the document
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no set order, so the names are sorted before they
    // are compared. A temporary file left by a failed save would appear here as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dossier.json", "fichier", "garde.json"}));
}

// Three runs follow one another here: an untitled work closed without saving, the same work
// recovered and saved under a name, and a last one that only looks at what the earlier two left.
TEST_F(Files, TheSessionFollowsEveryStepAndComesBack)
{
    EXPECT_FALSE(fs::exists(session())) << "nothing written before a change";
    make_work();
    const std::string work = work_text(shell().ed);
    ASSERT_TRUE(fs::exists(session()));
    EXPECT_EQ(work_text(shell().ed), work);
    {
        // Loads the session's document into a separate editor, which shows that the file on disk
        // is already complete while the program still runs.
        editor_state back;
        load_document(back, read_document(session_document(session())));
        EXPECT_EQ(editor_difference(back, shell().ed), "");
    }
    // the program ends without saving and starts again
    const auto asked = boxes_during([&] { SendMessageA(main, WM_CLOSE, 0, 0); }, "Non");
    // Untitled work is called "la trajectoire" in the question; a document is named there instead,
    // as the menu test below checks.
    EXPECT_EQ(asked, std::vector<std::string>{"Enregistrer les modifications de la trajectoire ?"});
    EXPECT_FALSE(IsWindow(main));
    start();
    // A start alone resumes nothing; the work returns only through recover().
    EXPECT_EQ(shell().ed.traj->count, 0);
    const auto boxes = boxes_during([] { recover(); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(work_text(shell().ed), work);
    EXPECT_EQ(window_text(main), "*Orvanel");
    // Recovered work counts as modified, because it was never saved to a document.
    EXPECT_TRUE(work_modified());

    // the session of a document remembers it, with its unsaved changes
    const std::string file = path("session.json");
    ASSERT_TRUE(save_document(file));
    add_points({{700, 100}});
    const std::string changed = work_text(shell().ed);
    start();
    recover();
    EXPECT_EQ(work_text(shell().ed), changed);
    EXPECT_EQ(window_text(main), "*Orvanel - session.json");

    // an emptied work leaves nothing of its run; the earlier runs keep theirs
    while (shell().ed.traj->count > 0)
        press(WM_LBUTTONDOWN, 100, 300, MK_CONTROL | MK_SHIFT), SendMessageA(main, WM_LBUTTONUP, 0, 0);
    // The loop above presses with Ctrl and Shift until no point is left; with the work empty, its
    // session file has to be gone.
    EXPECT_FALSE(fs::exists(session()));
    start();
    // The newest comes first: the named work with six points, which are the five of make_work()
    // and the one added after the save, then the untitled run with its five.
    ASSERT_EQ(shell().earlier_sessions.size(), 2u);
    EXPECT_EQ(shell().earlier_sessions[0].points, 6);
    EXPECT_EQ(shell().earlier_sessions[0].doc_path, file);
    EXPECT_EQ(shell().earlier_sessions[1].points, 5);
    EXPECT_EQ(shell().earlier_sessions[1].doc_path, "");
}

TEST_F(Files, AnUnwritableStateFolderIsSaidOnceAndTheWorkGoesOn)
{
    // The state folder is pointed at a regular file, so no folder can be created below it. The
    // shell is started again after the variable is set, so that the new run meets it.
    spit(path("etat"), "x");
    setenv("XDG_STATE_HOME", path("etat").c_str(), 1);
    start();
    // Three points are placed but one message is expected, so the failure is not repeated at each
    // step.
    const auto boxes = boxes_during([&] { add_points({{100, 100}, {200, 150}, {300, 100}}); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("La session ne peut pas être gardée", 0), 0u) << boxes[0];
    EXPECT_EQ(shell().ed.traj->count, 3);
}

// The SVG is checked against the samples in memory and the CSV against what orvanel-calc computes,
// so the two exports are verified by different sources.
TEST_F(Files, ExportWritesTheDrawingAsSvgAndArcLengthSamplesAsCsv)
{
    make_work();
    send_command(main, CMD_COMB);
    // SVG: the whole trajectory in its own units, whatever the view: zoomed
    // in, with most of the curve out of the window, the same picture
    ASSERT_TRUE(zoom_view(shell().ed, 10, 10, 8.0));
    const std::string svg_file = path("dessin.svg");
    // The target already exists, so the dialog asks whether to replace it, and the nested handler
    // below answers "Oui".
    spit(svg_file, "ancien");
    auto export_svg = [&] {
        // A modal dialog blocks the command that opens it, so its handler must be registered
        // before the command is sent. The same holds one level down: the message box handler is
        // set before the dialog is accepted.
        on_next_modal<QFileDialog>([&](QFileDialog* d) {
            d->selectNameFilter(d->nameFilters()[0]);
            type_file_name(d, QString::fromStdString(svg_file));
            on_next_modal<QMessageBox>([](QMessageBox* box) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Oui")
                        b->click();
            });
            // accept is a protected slot of QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        send_command(main, CMD_EXPORT);
        return slurp(svg_file);
    };
    const std::string svg = export_svg();
    reset_view(shell().ed);
    EXPECT_EQ(export_svg(), svg) << "the view changes nothing";
    std::vector<curve_sample> samples;
    collect_curve_samples(shell().ed.traj, samples);
    // the viewBox holds every sample and point
    double box[4] = {0, 0, 0, 0};
    const std::size_t vb = svg.find("viewBox=\"");
    ASSERT_NE(vb, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + vb, "viewBox=\"%lf %lf %lf %lf\"", &box[0], &box[1], &box[2], &box[3]), 4);
    // A viewBox gives its corner and then its width and height, so the upper bounds are box[0] +
    // box[2] and box[1] + box[3].
    for (const curve_sample& c : samples) {
        EXPECT_GE(c.p[0], box[0]);
        EXPECT_LE(c.p[0], box[0] + box[2]);
        EXPECT_GE(c.p[1], box[1]);
        EXPECT_LE(c.p[1], box[1] + box[3]);
    }
    // the curve's path goes through the samples at their true coordinates
    const std::size_t black = svg.find("<path d=\"M ", svg.find("#c0c0c0"));
    ASSERT_NE(black, std::string::npos);
    // The nine characters skipped are <path d=" and the text runs up to the closing quote, which
    // leaves a series such as "M x y L x y".
    std::istringstream d(svg.substr(black + 9, svg.find('"', black + 9) - black - 9));
    std::size_t k = 0;
    for (std::string op; d >> op && k < samples.size(); ++k) {
        double x = 0, y = 0;
        d >> x >> y;
        EXPECT_EQ(op, k == 0 ? "M" : "L");
        // Compared bit for bit: the SVG must carry enough digits for each double to read back
        // exactly, and a value rounded for display would fail.
        EXPECT_TRUE(same_bits(x, samples[k].p[0]) && same_bits(y, samples[k].p[1])) << k << ": " << x << "," << y;
    }
    // A path with too few points ends the loop early and leaves k short of the sample count.
    EXPECT_EQ(k, samples.size());
    EXPECT_NE(svg.find("stroke=\"#c0c0c0\""), std::string::npos) << "the comb";
    EXPECT_NE(svg.find("stroke=\"#000000\""), std::string::npos) << "the curve";

    // CSV: the samples orvanel-calc gives for the same document, to the bit
    const std::string csv_file = path("echantillons");
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        d->selectNameFilter(d->nameFilters()[1]);
        type_file_name(d, QString::fromStdString(csv_file));
        QMetaObject::invokeMethod(d, "accept");
    });
    send_command(main, CMD_EXPORT);
    // The name was typed without an extension, so finding the file here shows that the chosen
    // filter added ".csv".
    const std::string csv = slurp(csv_file + ".csv");
    const int segments = shell().ed.traj->count - 1;
    // The count is ten per segment with a floor of 200: the four segments of this work would give
    // 40 and get 200, while 25 segments give 250.
    const int n = csv_sample_count(segments);
    EXPECT_EQ(n, 200) << "at least 200";
    EXPECT_EQ(csv_sample_count(25), 250) << "10 per segment";
    const std::string doc_file = path("calc.json");
    // The same work is written out as a document, with n requested for both arrays, so that the
    // calculator samples at the same places as the export.
    nlohmann::json doc = nlohmann::json::parse(write_document(document_of(shell().ed)));
    doc["arc_samples"] = n;
    doc["curvature"] = n;
    spit(doc_file, doc.dump());
    const nlohmann::json out = run_calc(doc_file);
    std::istringstream rows(csv);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "s,x,y,u,kappa");
    int i = 0;
    for (; std::getline(rows, line); ++i) {
        // Stops before a surplus row could index past the calculator's arrays, which are read up
        // to index n.
        ASSERT_LE(i, n);
        double v[5];
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4]), 5) << line;
        // The columns come from two arrays: s and kappa from "curvature", x and y from
        // "arc_samples". The parameter u is compared with neither, so it is only held to the range
        // from 0 to ulen.
        EXPECT_TRUE(same_bits(v[0], out["curvature"][i][0].get<double>())) << i;
        EXPECT_TRUE(same_bits(v[1], out["arc_samples"][i][0].get<double>())) << i;
        EXPECT_TRUE(same_bits(v[2], out["arc_samples"][i][1].get<double>())) << i;
        EXPECT_TRUE(same_bits(v[4], out["curvature"][i][1].get<double>())) << i;
        EXPECT_GE(v[3], 0.0);
        EXPECT_LE(v[3], shell().ed.traj->ulen);
    }
    // n intervals have n + 1 ends, so 200 gives 201 rows below the heading.
    EXPECT_EQ(i, n + 1);
    EXPECT_EQ(line.find(','), std::string::npos) << "no decimal comma";
}

TEST_F(Files, TheMenuCommandsGoThroughTheDialogs)
{
    make_work();
    // "Enregistrer" without a document asks for a name
    const std::string file = path("menu");
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Enregistrer sous");
        type_file_name(d, QString::fromStdString(file));
        QMetaObject::invokeMethod(d, "accept");
    });
    send_command(main, CMD_SAVE);
    EXPECT_EQ(window_text(main), "Orvanel - menu.json") << "the document type's extension";
    const std::string saved = work_text(shell().ed);

    // "Ouvrir…" with unsaved changes: "Annuler" keeps everything
    add_points({{700, 100}});
    const std::string changed = work_text(shell().ed);
    // "Annuler" ends the command at the question, so no file dialog opens and no handler is
    // registered for one.
    const auto kept = boxes_during([&] { send_command(main, CMD_OPEN); }, "Annuler");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], "Enregistrer les modifications de " + quoted("menu.json") + " ?");
    EXPECT_EQ(work_text(shell().ed), changed);

    // "Non" drops them and opens the chosen file
    on_next_modal<QMessageBox>([&](QMessageBox* box) {
        // The file dialog opens as a result of the click on "Non", so its handler must be in place
        // before the buttons are searched.
        on_next_modal<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Ouvrir");
            type_file_name(d, QString::fromStdString(file + ".json"));
            QMetaObject::invokeMethod(d, "accept");
        });
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Non")
                b->click();
    });
    send_command(main, CMD_OPEN);
    // Equal to the saved text and not to the changed one: the point added after the save is gone.
    EXPECT_EQ(work_text(shell().ed), saved);
    EXPECT_EQ(window_text(main), "Orvanel - menu.json");
}

TEST_F(Files, AFileNamedAtStartIsOpened)
{
    make_work();
    const std::string file = path("depart avec espace.json");
    ASSERT_TRUE(save_document(file));
    const std::string saved = work_text(shell().ed);
    // Blanks around the argument and its quotes are dropped, while the spaces inside the name
    // stay. Without quotes the whole text is taken as one name and not cut at its first space.
    EXPECT_EQ(file_argument(("  \"" + file + "\" ").c_str()), file);
    EXPECT_EQ(file_argument(file.c_str()), file);
    EXPECT_EQ(file_argument(""), "");
    // WinMain starts the shell itself, so the fixture's own run is ended first.
    stop();
    quit_after_queue q;
    // WinMain takes a writable char pointer, hence a copy and not the const string.
    std::string line = file;
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOW), 0);
    EXPECT_EQ(work_text(shell().ed), saved);
    EXPECT_EQ(shell().doc_path, file);
}

// "Ouvrir…" starts next to the document in hand, also when no file dialog has
// been shown yet (the document came from the command line or "Reprendre").
TEST_F(Files, OpenStartsInTheFolderOfTheDocumentInHand)
{
    make_work();
    const std::string file = path("voisin.json");
    ASSERT_TRUE(save_document(file));
    ASSERT_TRUE(open_document(file));
    QString shown;
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        shown = d->directory().absolutePath();
        // Cancels the dialog once its folder has been noted, so the command returns without
        // opening anything.
        QMetaObject::invokeMethod(d, "reject");
    });
    send_command(main, CMD_OPEN);
    EXPECT_EQ(shown.toStdString(), dir.path().toStdString());
    EXPECT_EQ(shell().doc_path, file) << "a cancelled dialog keeps the document";
}

// A document of n points about 60 pixels apart along a wandering heading.
std::string wandering_document(int n)
{
    // A fixed seed makes the document the same on each run with the same standard library.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> turn(-0.8, 0.8);
    nlohmann::json points = nlohmann::json::array();
    double x = 100.0, y = 400.0, heading = 0.0;
    for (int k = 0; k < n; ++k) {
        // Only the written value is rounded; x and y keep their fractions, so the error does not
        // add up. Rounding shifts a coordinate by at most 0.5, so neighbours 60 apart stay
        // distinct, as the reader requires.
        points.push_back({std::round(x), std::round(y)});
        heading += turn(gen);
        x += 60.0 * std::cos(heading);
        y += 60.0 * std::sin(heading);
    }
    return nlohmann::json{{"points", points}}.dump();
}

void wheel_at(HWND hwnd, int x, int y, int notches)
{
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, so the client
    // point is converted first.
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    // The turn travels as a signed 16-bit value in the high word: -2 notches are -240, sent as
    // 0xFF10. The casts keep the sign bits from spilling out of that word.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(notches * WHEEL_DELTA))),
                 MAKELPARAM(WORD(p.x), WORD(p.y)));
}

// An opened document that does not fit the window is fitted to it, one that
// fits is shown 1:1. The view is no part of the work: it does not mark the
// document, a save at another view writes the same file, and undo passes
// over view changes.
TEST_F(Files, OpeningFitsTheViewWhichIsNoPartOfTheWork)
{
    const std::string big = path("mille.json");
    spit(big, wandering_document(1000));
    ASSERT_TRUE(open_document(big));
    ASSERT_EQ(shell().ed.traj->count, 1000);
    RECT r{};
    GetClientRect(main, &r);
    EXPECT_LT(shell().ed.view.scale, 1.0);
    for (const point& p : points()) {
        double sx = 0, sy = 0;
        to_screen(shell().ed.view, p.x, p.y, sx, sy);
        // The right and bottom edges are excluded, since a client area r.right wide has its last
        // pixel column at r.right - 1.
        ASSERT_TRUE(sx >= 0 && sx < r.right && sy >= 0 && sy < r.bottom) << p.x << "," << p.y;
    }

    const std::string file = path("vue.json");
    ASSERT_TRUE(save_document(file));
    const std::string at_fit = slurp(file);
    wheel_at(main, 200, 150, 3);
    EXPECT_EQ(window_text(main), "Orvanel - vue.json") << "a view change leaves the document unmodified";
    // Saved again under another zoom; the bytes must equal those of the first save, so no trace of
    // the view may enter the file.
    ASSERT_TRUE(save_document(file));
    EXPECT_EQ(slurp(file), at_fit);

    add_points({{300, 300}});
    wheel_at(main, 300, 300, -2);
    // Taken after the wheel turn that follows the new point. If the undo history stored views, the
    // undo below would bring back the earlier scale and offset.
    const view_xf zoomed = shell().ed.view;
    send_command(main, CMD_UNDO);
    EXPECT_EQ(shell().ed.traj->count, 1000) << "undo takes back the point, not the zoom";
    EXPECT_EQ(shell().ed.view.scale, zoomed.scale);
    EXPECT_EQ(shell().ed.view.off_x, zoomed.off_x);
    EXPECT_EQ(window_text(main), "Orvanel - vue.json");

    const std::string small = path("petit.json");
    spit(small, R"({"points": [[60, 60], [200, 140], [320, 100]]})");
    ASSERT_TRUE(open_document(small));
    // The previous document left the view zoomed and shifted, so these exact values also show that
    // opening sets the view anew.
    EXPECT_EQ(shell().ed.view.scale, 1.0);
    EXPECT_EQ(shell().ed.view.off_x, 0.0);
    EXPECT_EQ(shell().ed.view.off_y, 0.0);
}

// The comb belongs to the view, not to the work: opening a document or
// resuming the last session leaves it on or off, as its check mark says,
// and the drawing shows it so.
TEST_F(Files, OpeningOrResumingKeepsTheCombAsItsMenuShowsIt)
{
    const std::string file = path("peigne.json");
    spit(file, R"({"points": [[100, 200], [250, 120], [400, 260], [550, 150]]})");
    // Counts pixels of exactly the comb's grey in the copied picture, with the alpha byte masked
    // off. The lambda captures nothing, so it reaches the window through shell() and also finds
    // the new one after each start().
    const auto grey_pixels = [] {
        send_command(shell().main, CMD_COPY);
        const QImage img = clipboard_png();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
        return n;
    };
    struct row {
        const char* name;
        bool resume;
        bool comb;
    };
    const row rows[] = {
        {"open, comb on", false, true},
        {"open, comb off", false, false},
        {"resume, comb on", true, true},
        {"resume, comb off", true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a fresh shell with the comb off, because the "off" rows send no command
        // and rely on that state.
        start();
        if (r.resume) {
            // The same four points as in the file, so the checks after the branch hold for both
            // ways. Closing with "Non" then leaves a session for recover() to find.
            add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
            boxes_during([&] { SendMessageA(main, WM_CLOSE, 0, 0); }, "Non");
            start();
        }
        // Switched on before the document or session is loaded, so a load that reset the comb
        // would be caught.
        if (r.comb)
            send_command(main, CMD_COMB);
        if (r.resume) {
            const auto boxes = boxes_during([] { recover(); });
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_TRUE(open_document(file));
        }
        ASSERT_EQ(shell().ed.traj->count, 4);
        // The flag, the check mark and the picture are tested separately, since each could be
        // right while another is stale; with the comb off, not one grey pixel may appear.
        EXPECT_EQ(shell().ed.comb, r.comb);
        EXPECT_EQ(menu_checked(CMD_COMB), r.comb);
        EXPECT_EQ(grey_pixels() > 0, r.comb);
    }
}

}  // namespace
