// Work is never lost: the question before the program ends, the sessions of
// the last runs, backups, the identity of saved files and what is refused
// when opened.
#include <QFileDialog>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "files_fixture.h"
#include "support/modal.h"

namespace {

namespace fs = std::filesystem;

class Keeping : public Files {};

void spoil_temp(const std::string& temp)
{
    spit(temp, "{}");
}

// How the program is asked to end.
enum class quit_path { fin, wm_close, close_box };

void ask_to_quit(quit_path how)
{
    switch (how) {
    case quit_path::fin: send_command(shell().main, CMD_QUIT); break;
    case quit_path::wm_close: SendMessageA(shell().main, WM_CLOSE, 0, 0); break;
    case quit_path::close_box: qt_window(shell().main)->close(); break;
    }
}

// Every way out asks about unsaved changes; "Annuler" keeps the program,
// "Non" ends it, "Oui" saves first (Save as for untitled work) and ends it
// only when the save succeeded.
TEST_F(Keeping, EveryWayOutAsksAboutUnsavedChanges)
{
    struct row {
        const char* name;
        bool titled;         // the work has a document
        const char* answer;  // to the question
        int save_as;         // 0: no Save as dialog, 1: accepted, -1: cancelled
        bool save_fails;     // the temporary file is changed during the save
        bool ends;
    };
    const row rows[] = {
        {"untitled, Annuler", false, "Annuler", 0, false, false},
        {"untitled, Non", false, "Non", 0, false, true},
        {"untitled, Oui, saved as", false, "Oui", 1, false, true},
        {"untitled, Oui, Save as cancelled", false, "Oui", -1, false, false},
        {"titled, Oui", true, "Oui", 0, false, true},
        {"titled, Oui, save fails", true, "Oui", 0, true, false},
        {"titled, Annuler", true, "Annuler", 0, false, false},
    };
    for (const quit_path how : {quit_path::fin, quit_path::wm_close, quit_path::close_box})
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " by path " + std::to_string(int(how)));
            start();
            const std::string folder = path("sous");
            fs::remove_all(folder);
            fs::create_directory(folder);
            const std::string doc = folder + "/fin.json";
            add_points({{100, 300}, {250, 120}, {400, 320}});
            if (r.titled) {
                ASSERT_TRUE(save_document(doc));
            }
            add_points({{500, 200}});
            const std::string work = work_text(shell().ed);
            shell().save_hook = r.save_fails ? spoil_temp : nullptr;
            if (r.save_as != 0)
                on_next_modal<QFileDialog>([&](QFileDialog* d) {
                    type_file_name(d, QString::fromStdString(doc));
                    QMetaObject::invokeMethod(d, r.save_as > 0 ? "accept" : "reject");
                });
            std::vector<std::string> boxes;
            if (r.save_fails) {
                // the question, then the reason of the failed save
                on_next_modal<QMessageBox>([](QMessageBox* box) {
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == "Oui")
                            b->click();
                });
                boxes = boxes_during([&] { ask_to_quit(how); });
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].rfind("Impossible d'enregistrer «\u00A0fin.json\u00A0»", 0), 0u) << boxes[0];
                shell().save_hook = nullptr;
            } else {
                boxes = boxes_during([&] { ask_to_quit(how); }, r.answer);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], r.titled ? "Enregistrer les modifications de «\u00A0fin.json\u00A0» ?"
                                             : "Enregistrer les modifications de la trajectoire ?");
            }
            EXPECT_EQ(IsWindow(main) == FALSE, r.ends);
            if (!r.ends) {
                EXPECT_EQ(work_text(shell().ed), work);
                EXPECT_TRUE(work_modified());
            }
            if (std::string(r.answer) == "Oui" && r.ends) {
                editor_state saved;
                load_document(saved, read_document(slurp(doc)));
                EXPECT_EQ(work_text(saved), work);
            }
        }
}

// Nothing to ask: the work is saved, or empty.
TEST_F(Keeping, SavedOrEmptyWorkEndsWithoutAQuestion)
{
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        start();
        if (!empty) {
            add_points({{100, 300}, {250, 120}});
            ASSERT_TRUE(save_document(path("rien.json")));
        }
        const auto boxes = boxes_during([] { send_command(shell().main, CMD_QUIT); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(IsWindow(main));
    }
}

// A save over a document keeps the version it replaces as "name.json~", and
// keeps the file's identity: written through a symbolic link to its target
// (the link stays a link), with the file's permissions.
TEST_F(Keeping, SavingKeepsThePreviousVersionAndTheFilesIdentity)
{
    const std::string real = path("reel");
    fs::create_directory(real);
    const std::string target = real + "/courbe.json";
    const std::string link = path("lien.json");
    add_points({{100, 300}, {250, 120}, {400, 320}});
    ASSERT_TRUE(save_document(target));
    EXPECT_FALSE(fs::exists(target + "~")) << "nothing replaced, nothing kept";
    const std::string first = slurp(target);
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target, link);

    ASSERT_TRUE(open_document(link));
    add_points({{500, 200}});
    ASSERT_TRUE(save_document(link));
    const std::string second = slurp(target);
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), fs::path(target));
    EXPECT_EQ(slurp(target + "~"), first);
    EXPECT_FALSE(fs::exists(link + "~")) << "the backup lies beside the target";
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // each save keeps the one before it
    add_points({{600, 250}});
    ASSERT_TRUE(save_document(link));
    EXPECT_EQ(slurp(target + "~"), second);
    EXPECT_EQ(window_text(main), "Orvanel - lien.json");
}

// A temporary file that a program ending during a save left behind is
// removed by the next save of that document; one of a running program, or
// of another document, is left alone. Temporary names differ from one write
// to the next, also in writes made at the same moment.
TEST_F(Keeping, SavesRemoveLeftoversAndUseTemporaryNamesOfTheirOwn)
{
    const std::string file = path("reste.json");
    add_points({{100, 300}, {250, 120}, {400, 320}});
    ASSERT_TRUE(save_document(file));
    const std::string dead = path(".reste.json.tmp-999999999-0-1");     // no such process
    const std::string alive = path((".reste.json.tmp-" + std::to_string(getppid()) + "-0-1").c_str());
    const std::string other = path(".autre.json.tmp-999999999-0-1");
    for (const std::string& f : {dead, alive, other})
        spit(f, "{");
    add_points({{500, 200}});
    ASSERT_TRUE(save_document(file));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));

    // eight writers of one file at once: every write succeeds whole
    std::vector<std::thread> writers;
    std::vector<int> ok(8, 0);
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] {
            std::string reason;
            ok[std::size_t(i)] = write_file_atomically(path("ensemble.json"), std::string(100000, char('a' + i)), reason);
        });
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(ok, std::vector<int>(8, 1));
    const std::string last = slurp(path("ensemble.json"));
    ASSERT_EQ(last.size(), 100000u);
    EXPECT_EQ(std::count(last.begin(), last.end(), last[0]), 100000);
    for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
        EXPECT_EQ(e.path().filename().string().find(".ensemble.json.tmp"), std::string::npos) << e.path();
}

// A document changed on disk by another program since it was opened or
// saved here is not replaced without asking.
TEST_F(Keeping, ASaveAsksBeforeReplacingADocumentChangedOnDisk)
{
    const std::string file = path("partage.json");
    add_points({{100, 300}, {250, 120}, {400, 320}});
    ASSERT_TRUE(save_document(file));
    add_points({{500, 200}});
    ASSERT_TRUE(save_document(file)) << "its own saves change nothing to ask about";
    const std::string theirs = R"({"points": [[0, 0], [10, 10]]})";
    spit(file, theirs);
    add_points({{600, 250}});
    bool saved = true;
    const auto refused = boxes_during([&] { saved = save_document(file); }, "Non");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "«\u00A0partage.json\u00A0» a changé sur le disque depuis qu'il a été ouvert ou enregistré ici.\n"
                          "Le remplacer par le travail en cours ?");
    EXPECT_FALSE(saved);
    EXPECT_EQ(slurp(file), theirs);
    EXPECT_TRUE(work_modified());
    const auto replaced = boxes_during([&] { saved = save_document(file); }, "Oui");
    EXPECT_EQ(replaced.size(), 1u);
    EXPECT_TRUE(saved);
    EXPECT_EQ(slurp(file + "~"), theirs);
    EXPECT_FALSE(work_modified());
    // removed meanwhile: asked too
    fs::remove(file);
    add_points({{650, 100}});
    EXPECT_EQ(boxes_during([&] { saved = save_document(file); }, "Oui").size(), 1u);
    EXPECT_TRUE(saved);
}

// What cannot be a document is refused with its reason, at once: a FIFO
// (no writer: it must not hang), a device, a file too large to read, bytes
// after a NUL.
TEST_F(Keeping, SpecialAndOversizedFilesAreRefusedWithTheirReason)
{
    const std::string fifo = path("tube.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = path("enorme.json");
    spit(huge, "");
    fs::resize_file(huge, MAX_DOCUMENT_BYTES + 1);  // sparse: nothing is written
    const std::string nul = path("nul.json");
    spit(nul, std::string("{\"points\": [[0, 0], [1, 1]]}\0junk", 33));
    struct row {
        std::string file;
        const char* reason;
    };
    const row rows[] = {
        {fifo, "ce n'est pas un fichier ordinaire"},
        {"/dev/zero", "ce n'est pas un fichier ordinaire"},
        {huge, "le document est trop grand pour être lu (plus de 512 Mo)"},
        {nul, "texte après le document (un octet NUL)"},
    };
    add_points({{100, 300}, {250, 120}});
    const std::string work = work_text(shell().ed);
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        bool opened = true;
        const auto boxes = boxes_during([&] { opened = open_document(r.file); });
        EXPECT_FALSE(opened);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(r.reason), std::string::npos) << boxes[0];
        EXPECT_EQ(work_text(shell().ed), work);
    }
}

// Zoomed out as far as the view goes, a Ctrl + right click far from the
// points would place one beyond what a document holds: it is refused with
// the error sound and its reason, and what is shown can be saved and opened
// again.
TEST_F(Keeping, EditsBeyondTheDocumentsBoundAreRefused)
{
    add_points({{100, 300}, {250, 120}, {400, 320}});
    for (int i = 0; i < 200; ++i)
        send_command(main, CMD_ZOOM_OUT);
    ASSERT_LT(shell().ed.view.scale, 1e-5);
    const std::string work = work_text(shell().ed);
    const std::size_t before = sounds();
    RECT r{};
    GetClientRect(main, &r);
    press(WM_RBUTTONDOWN, r.right - 5, r.bottom - 5, MK_CONTROL);
    SendMessageA(main, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(sounds(), before + 1);
    EXPECT_EQ(work_text(shell().ed), work);
    EXPECT_EQ(shell().ed.refusal, "coordonnée au-delà de ±1e7");
    // nearer the points the same click is taken, and clears the reason
    double sx = 0, sy = 0;
    to_screen(shell().ed.view, 420, 330, sx, sy);
    press(WM_RBUTTONDOWN, int(sx), int(sy), MK_CONTROL);
    SendMessageA(main, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(shell().ed.traj->count, 4);
    EXPECT_EQ(shell().ed.refusal, "");
    const std::string file = path("borne.json");
    ASSERT_TRUE(save_document(file));
    EXPECT_TRUE(open_document(file));
}

// --- Sessions ---------------------------------------------------------------

// The sessions of the state folder, newest first.
std::vector<session_info> sessions_now()
{
    return list_sessions("");
}

// A new run never replaces the work of an earlier one: each run has its own
// session file, and the earlier ones are offered with their date, point
// count and document; "Reprendre une session…" is greyed while there is none.
TEST_F(Keeping, EachRunKeepsItsOwnSessionAndTheEarlierOnesAreOffered)
{
    const auto greyed = [] {
        return (GetMenuState(GetMenu(shell().main), CMD_RECOVER, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(greyed()) << "a first run has nothing to resume";
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}, {650, 300}});
    const std::string five = work_text(shell().ed);
    boxes_during([&] { send_command(main, CMD_QUIT); }, "Non");
    start();
    EXPECT_FALSE(greyed());
    add_points({{100, 100}});
    ASSERT_TRUE(save_document(path("un.json")));
    boxes_during([&] { send_command(main, CMD_QUIT); });
    start();
    // both runs' work is there, the newest first
    ASSERT_EQ(shell().earlier_sessions.size(), 2u);
    EXPECT_EQ(shell().earlier_sessions[0].points, 1);
    EXPECT_EQ(shell().earlier_sessions[1].points, 5);
    send_command(main, CMD_RECOVER);
    HWND d = shell().sessions_dialog;
    ASSERT_TRUE(IsWindow(d));
    const auto label = [&](int k) { return window_text(GetDlgItem(d, IDC_SESSION_FIRST + k)); };
    EXPECT_NE(label(0).find(" · 1 point · un.json"), std::string::npos) << label(0);
    EXPECT_NE(label(1).find(" · 5 points · sans document"), std::string::npos) << label(1);
    EXPECT_EQ(label(0).find('/'), 2u) << "a date first: " << label(0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_SESSION_FIRST + 2)));
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(shell().ed.traj->count, 0) << "Annuler resumes nothing";
    recover(1);
    EXPECT_EQ(work_text(shell().ed), five);
}

// The oldest sessions go beyond the number kept; at least ten stay.
TEST_F(Keeping, TheLastSessionsAreKept)
{
    for (int run = 1; run <= KEPT_SESSIONS + 3; ++run) {
        start();
        std::vector<std::pair<int, int>> pts;
        for (int k = 0; k < run; ++k)
            pts.push_back({50 + 40 * k, 100 + 30 * (k % 2)});
        add_points(pts);
        boxes_during([&] { send_command(main, CMD_QUIT); }, "Non");
    }
    start();
    const std::vector<session_info> kept = sessions_now();
    ASSERT_GE(kept.size(), 10u);
    EXPECT_EQ(kept.size(), std::size_t(KEPT_SESSIONS));
    EXPECT_EQ(kept.front().points, KEPT_SESSIONS + 3) << "the newest";
    EXPECT_EQ(kept.back().points, 4) << "the oldest kept";
    EXPECT_EQ(shell().earlier_sessions.size(), std::size_t(SHOWN_SESSIONS));
}

// Makes the session of the run in progress look like the one a program
// killed in the middle of its work leaves (an id no process has).
void as_if_crashed(const std::string& file)
{
    flush_session();
    session_info h;
    ASSERT_TRUE(read_session_header(file, h));
    std::string doc, reason;
    ASSERT_TRUE(read_session_document(file, doc, reason));
    h.pid = 999999999;
    h.ended = false;
    spit(file, session_file_text(h, doc));
}

// After a crash the next start offers the work it left unsaved, before the
// file named on the command line; answered, it is not offered again and
// stays in the list.
TEST_F(Keeping, ACrashedRunsWorkIsOfferedAtTheNextStart)
{
    const std::string named = path("nomme.json");
    spit(named, R"({"points": [[60, 60], [200, 140]]})");
    for (const char* answer : {"Oui", "Non"}) {
        SCOPED_TRACE(answer);
        start();
        add_points({{100, 300}, {250, 120}, {400, 320}});
        const std::string lost = work_text(shell().ed);
        as_if_crashed(shell().session_file);
        stop();  // no message: the window is gone as in a crash

        quit_after_queue q;
        std::string line = named;
        std::vector<std::string> asked;
        int code = -1;
        asked = boxes_during([&] { code = WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOW); },
                             answer);
        EXPECT_EQ(code, 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].rfind("Orvanel s'est arrêté sans enregistrer ce travail :\n", 0), 0u) << asked[0];
        EXPECT_NE(asked[0].find("3 points, sans document"), std::string::npos) << asked[0];
        if (std::string(answer) == "Oui") {
            EXPECT_EQ(work_text(shell().ed), lost);
            EXPECT_TRUE(work_modified());
        } else {
            EXPECT_EQ(shell().ed.traj->count, 2) << "the named file";
        }
        // answered: not offered again, still listed
        start();
        EXPECT_FALSE(offer_lost_session());
        EXPECT_TRUE(std::any_of(shell().earlier_sessions.begin(), shell().earlier_sessions.end(),
                                [](const session_info& s) { return s.points == 3; }));
    }
}

// A session whose document was saved after it, or which matched its
// document, holds nothing lost.
TEST_F(Keeping, OnlyWorkNewerThanItsDocumentCountsAsLost)
{
    session_info s;
    s.points = 3;
    s.pid = 999999999;
    s.time_ms = session_clock_ms();
    EXPECT_TRUE(session_lost(s)) << "untitled work";
    s.doc_path = path("doc.json");
    s.modified = false;
    EXPECT_FALSE(session_lost(s)) << "its document holds it";
    s.modified = true;
    EXPECT_TRUE(session_lost(s)) << "its document is gone";
    spit(s.doc_path, "{}");
    s.time_ms -= 60000;
    EXPECT_FALSE(session_lost(s)) << "the document was saved after the session";
    s.time_ms += 120000;
    EXPECT_TRUE(session_lost(s));
    s.pid = getpid();
    EXPECT_FALSE(session_lost(s)) << "its program still runs";
    s.pid = 999999999;
    s.ended = true;
    EXPECT_FALSE(session_lost(s)) << "its program ended normally";
}

// Two programs on one state folder, each with a document of its own: both
// sessions are kept side by side, and after both were killed the next start
// offers the newest lost one.
TEST_F(Keeping, TwoProgramsOnOneStateFolderKeepTheirOwnSessions)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", state.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const std::string a = path("a.json");
    const std::string b = path("b.json");
    spit(a, R"({"points": [[60, 60], [200, 140], [300, 90]]})");
    spit(b, R"({"points": [[60, 60], [200, 140], [300, 90], [420, 160]]})");
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    const auto wait_sessions = [](std::size_t n) {
        for (int i = 0; i < 400 && sessions_now().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return sessions_now().size();
    };
    first.start(ORVANEL_PROGRAM_PATH, {QString::fromStdString(a)});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_EQ(wait_sessions(1), 1u);
    second.start(ORVANEL_PROGRAM_PATH, {QString::fromStdString(b)});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_EQ(wait_sessions(2), 2u);
    std::vector<session_info> both = sessions_now();
    std::sort(both.begin(), both.end(), [](const session_info& x, const session_info& y) { return x.points < y.points; });
    EXPECT_EQ(both[0].points, 3);
    EXPECT_EQ(both[0].doc_path, a);
    EXPECT_EQ(both[1].points, 4);
    EXPECT_EQ(both[1].doc_path, b);
    EXPECT_NE(both[0].file, both[1].file);
    EXPECT_NE(both[0].pid, both[1].pid);
    first.kill();
    second.kill();
    first.waitForFinished();
    second.waitForFinished();
    // both files whole, both documents readable
    for (const session_info& s : both) {
        editor_state e;
        EXPECT_EQ(load_document(e, read_document(session_document(s.file))), EDIT_OK);
        EXPECT_EQ(e.traj->count, s.points);
    }
}

// The one last session of earlier versions is offered among the sessions.
TEST_F(Keeping, TheLastSessionOfEarlierVersionsIsOffered)
{
    fs::create_directories(state_folder());
    spit(session_path(), R"({"points": [[60, 60], [200, 140], [300, 90]], "editor": {"modified": true}})");
    start();
    ASSERT_EQ(shell().earlier_sessions.size(), 1u);
    EXPECT_EQ(shell().earlier_sessions[0].points, 3);
    EXPECT_FALSE(offer_lost_session()) << "nothing says it was lost";
    recover();
    EXPECT_EQ(shell().ed.traj->count, 3);
    EXPECT_TRUE(work_modified());
}

// The session writer writes the newest text it was given, at most once per
// interval however many it is given, and at once when flushed.
TEST_F(Keeping, TheSessionWriterKeepsTheNewestTextAndWritesItAtMostOncePerInterval)
{
    session_writer w;
    const std::string file = path("ecrit.json");
    w.submit(file, "0");
    w.flush();
    EXPECT_EQ(slurp(file), "0");
    const std::uint64_t before = w.writes();
    for (int i = 1; i <= 200; ++i)
        w.submit(file, std::to_string(i));
    w.flush();
    EXPECT_EQ(slurp(file), "200");
    EXPECT_LE(w.writes() - before, 2u) << "texts handed over within an interval replace each other";
    w.remove(file);
    w.flush();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(w.take_failure(), "");
    w.submit(path("absent") + "/ecrit.json", "x");
    w.flush();
    EXPECT_EQ(w.take_failure(), "dossier ou fichier introuvable");
}

}  // namespace
