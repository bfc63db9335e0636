// Work is never lost: the question before the program ends, the sessions of
// the last runs, backups, the identity of saved files and what is refused
// when opened.
#include <QFileDialog>

#include <sys/stat.h>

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
                    d->selectFile(QString::fromStdString(doc));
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
                EXPECT_EQ(boxes[0].rfind("Impossible d'enregistrer « fin.json »", 0), 0u) << boxes[0];
                shell().save_hook = nullptr;
            } else {
                boxes = boxes_during([&] { ask_to_quit(how); }, r.answer);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], r.titled ? "Enregistrer les modifications de « fin.json » ?"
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

}  // namespace
