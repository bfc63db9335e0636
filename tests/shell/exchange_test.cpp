// Points in and trajectories out in the program, and a point by its
// numbers: the menu commands, their dialogs through the windows' messages,
// undo, and what a bad file or a refused value does.
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "files_fixture.h"
#include "support/modal.h"

namespace {

namespace fs = std::filesystem;

// Chooses `file` in the next file dialog, whose title must be `title`.
void choose_in_next_file_dialog(const std::string& file, const char* title)
{
    // The handler is armed before the command that opens the dialog, because a modal dialog keeps
    // that command from returning. It runs after this function has ended, so `file` and `title`
    // are captured by value.
    on_next_modal<QFileDialog>([file, title](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), title);
        type_file_name(d, QString::fromStdString(file));
        // `accept` is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
}

// Maps each point through the current view and checks it against the client area, whose right and
// bottom are one past the last pixel: with a width of 700, x = 699 is inside and 700 is not.
void all_inside_the_window(HWND main)
{
    RECT r{};
    GetClientRect(main, &r);
    for (const point& p : points()) {
        double sx = 0, sy = 0;
        to_screen(shell().ed.view, p.x, p.y, sx, sy);
        EXPECT_TRUE(sx >= 0 && sx < r.right && sy >= 0 && sy < r.bottom) << p.x << "," << p.y;
    }
}

using Exchange = Files;

// A French spreadsheet's table replaces the points as one undo step; the
// settings stay and the view fits.
TEST_F(Exchange, ImportedPointsReplaceTheWorkAsOneUndoStep)
{
    add_points({{100, 300}, {250, 120}, {400, 320}});
    // A choice made before the import lets the checks below tell kept settings from reset ones.
    send_command(main, CMD_C3);
    const std::string before = work_text(shell().ed);
    const std::string file = path("tableur.csv");
    // Semicolons separate the columns and the comma is the decimal mark, so `1500,5;-200;0` is the
    // point (1500.5, -200). The heading and the blank line give no point.
    spit(file, "x;y;rayon\n0;0;0\n1500,5;-200;0\n3000;400,25;0\n\n4500;0;0\n");
    const auto boxes = boxes_during([&] { open_argument(file); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(points(), (std::vector<point>{{0, 0}, {1500.5, -200}, {3000, 400.25}, {4500, 0}}));
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C3) << "the settings stay";
    EXPECT_TRUE(menu_checked(CMD_C3));
    // The points span 4500 units in x, so fitting them has to shrink the drawing.
    EXPECT_LT(shell().ed.view.scale, 1.0);
    all_inside_the_window(main);
    const std::string imported = work_text(shell().ed);

    // A single undo must bring back all three points and the choice of C3, which fails if the
    // import records one step per point.
    send_command(main, CMD_UNDO);
    EXPECT_EQ(work_text(shell().ed), before);
    send_command(main, CMD_REDO);
    EXPECT_EQ(work_text(shell().ed), imported);
}

TEST_F(Exchange, ABadFileIsRefusedWithItsReasonAndTheWorkUntouched)
{
    add_points({{100, 300}, {250, 120}, {400, 320}});
    const std::string before = work_text(shell().ed);
    const std::string caption = window_text(main);
    // The heading is followed by 100001 rows, one more than the 100000 named in the expected
    // reason. x grows with each row, so no two points coincide.
    std::string many = "x,y\n";
    for (int i = 0; i < 100001; ++i)
        many += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
    // Each row gives a file name, its contents and a fragment of the expected reason. `trois`
    // stands on the third line, hence "ligne 3", and 2e7 lies beyond the 1e7 limit. The binary
    // text passes its length, 4 + 7 = 11, because its first byte is NUL and would otherwise end
    // the string at once.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"lignes.csv", "1,2\n3,4\ntrois,5\n6,7\n", "ligne 3"},
        {"vide.csv", "", "aucun point"},
        {"loin.csv", "0,0\n2e7,1\n", "1e7"},
        {"trop.csv", many, "100000"},
        {"binaire.dxf", std::string("\0\1\2\3SECTION", 11), "binaire"},
        {"tronque.dxf", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n", "DXF"},
        {"absent.csv", "", "introuvable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        // `absent.csv` is never written, so its import meets a missing file, whereas `vide.csv`
        // exists and is empty. The two have the same text in the table but expect different
        // reasons.
        if (std::string(c.name) != "absent.csv")
            spit(file, c.text);
        // Starts as true, so the check below passes only if the import itself returned false.
        bool ok = true;
        const auto boxes = boxes_during([&] { ok = import_points(file); });
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.size(), 1u);
        // `rfind` with position 0 tests for a prefix. The message must quote the bare file name,
        // not the whole path, between no-break spaces.
        EXPECT_EQ(boxes[0].rfind(std::string("Impossible d'importer «\u00A0") + c.name + "\u00A0» :\n", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        EXPECT_EQ(work_text(shell().ed), before);
        EXPECT_EQ(window_text(main), caption);
    }
    // The three steps are those of the points added at the start.
    EXPECT_EQ(shell().history.undo_steps.size(), 3u) << "no step for a refused import";
}

// The DXF export through its menu and file dialog, imported back through
// "Importer des points…": the splines' control points, the passage points
// among them.
TEST_F(Exchange, AnExportedDrawingImportsBackThroughTheMenus)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    const std::vector<point> drawn = points();
    const std::string file = path("dessin.dxf");
    choose_in_next_file_dialog(file, "Exporter en DXF");
    send_command(main, CMD_EXPORT_DXF);
    const std::string dxf = slurp(file);
    EXPECT_NE(dxf.find("\nSPLINE\n"), std::string::npos);
    EXPECT_NE(dxf.find("APERCU"), std::string::npos) << "the chords LibreOffice shows";

    choose_in_next_file_dialog(file, "Importer des points");
    std::vector<std::string> boxes = boxes_during([&] { send_command(main, CMD_IMPORT); });
    ASSERT_EQ(boxes.size(), 1u) << "the note on control points";
    EXPECT_NE(boxes[0].find("contrôle"), std::string::npos) << boxes[0];
    const std::vector<point> read = points();
    // Each segment comes back as four cubic control points and shares its end with the next one.
    // Four drawn points make three segments, so 3 * 3 + 1 = 10 points are read, and the drawn ones
    // are at 0, 3, 6 and 9.
    ASSERT_EQ(read.size(), 3 * (drawn.size() - 1) + 1);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(read[3 * i].x, drawn[i].x, 1e-9);
        EXPECT_NEAR(read[3 * i].y, drawn[i].y, 1e-9);
    }

    // Nothing to export: said, no dialog.
    send_command(main, CMD_UNDO);
    // The undo above took back the import. These go on through the added points until one is left,
    // which makes no segment to export.
    while (shell().ed.traj->count > 1)
        send_command(main, CMD_UNDO);
    boxes = boxes_during([&] { send_command(main, CMD_EXPORT_DXF); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("au moins deux points"), std::string::npos);
}

// The tolerance dialog says a wrong number as it is typed, refuses it on
// OK, and the program then follows the tolerance given.
TEST_F(Exchange, TheGcodeDialogTakesAToleranceInMillimetres)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    const std::string file = path("usinage.nc");
    std::string typed_reason, refused_reason, start_text;
    std::size_t sounds_at_refusal = 0;
    // Counted before the dialog opens: the later check for exactly one more sound also shows that
    // typing "fin" made none, and that only OK on a wrong value did.
    const std::size_t sounds_before = sounds();
    // Capturing by reference works here because the export command below does not return before
    // the dialog has closed, so the locals are still alive when the handler runs.
    on_next_modal<QWidget>([&](QWidget* w) {
        HWND dlg = hwnd_of(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(window_text(dlg), "Exporter en G-code");
        start_text = item_text(dlg, IDC_GCODE_TOLERANCE);
        SetDlgItemTextA(dlg, IDC_GCODE_TOLERANCE, "fin");
        // Read before any OK, so the reason must come from the change of text alone.
        typed_reason = item_text(dlg, IDC_GCODE_REASON);
        SetDlgItemTextA(dlg, IDC_GCODE_TOLERANCE, "-1");
        send_command(dlg, IDOK);
        refused_reason = item_text(dlg, IDC_GCODE_REASON);
        sounds_at_refusal = sounds();
        EXPECT_TRUE(IsWindowVisible(dlg)) << "still open";
        // Spaces around the number and a decimal comma are accepted: this is 0.05 in the file and
        // in the next dialog.
        SetDlgItemTextA(dlg, IDC_GCODE_TOLERANCE, " 0,05 ");
        EXPECT_EQ(item_text(dlg, IDC_GCODE_REASON), "");
        // Armed only now, since the file dialog comes after an accepted OK and the refused one
        // above must not reach it.
        choose_in_next_file_dialog(file, "Exporter en G-code");
        send_command(dlg, IDOK);
    });
    send_command(main, CMD_EXPORT_GCODE);
    EXPECT_EQ(start_text, "0.01");
    EXPECT_NE(typed_reason.find("nombre positif"), std::string::npos) << typed_reason;
    EXPECT_EQ(refused_reason, typed_reason);
    EXPECT_EQ(sounds_at_refusal, sounds_before + 1);
    const std::string gcode = slurp(file);
    EXPECT_NE(gcode.find("(Tolerance de corde : 0.05 mm)"), std::string::npos);
    EXPECT_NE(gcode.find("(Document : trajectoire sans document)"), std::string::npos);
    EXPECT_NE(gcode.find("\nG21\nG90\n"), std::string::npos);
    // The first point is at y = 300 in the window, where y grows downwards, so it is written as
    // Y-300.
    EXPECT_NE(gcode.find("\nG0 X100 Y-300\n"), std::string::npos) << "y upwards";

    // Cancel writes nothing; the dialog starts at the last tolerance given.
    fs::remove(file);
    on_next_modal<QWidget>([&](QWidget* w) {
        start_text = item_text(hwnd_of(w), IDC_GCODE_TOLERANCE);
        SendMessageA(hwnd_of(w), WM_CLOSE, 0, 0);
    });
    send_command(main, CMD_EXPORT_GCODE);
    EXPECT_EQ(start_text, "0.05");
    EXPECT_FALSE(fs::exists(file));
}

// Drives the point dialog in two moves: `select` makes a point current with the mouse, then
// `in_dialog` opens the dialog and works in it. Each action passed to `in_dialog` ends with OK or
// Cancel, so that the modal call in `open` can return.
class PointDialog : public shell_fixture {
protected:
    // Runs `act` in the point dialog opened by `open`.
    void in_dialog(const std::function<void()>& open, const std::function<void(HWND)>& act)
    {
        // If no dialog opened, `act` would never run and its checks would be skipped without a
        // failure. This flag turns that into one.
        bool shown = false;
        on_next_modal<QWidget>([&](QWidget* w) {
            shown = true;
            act(hwnd_of(w));
        });
        open();
        EXPECT_TRUE(shown);
    }
    void select(int x, int y)
    {
        // Press and release fall on the same pixel with no move between them, so the point is
        // picked without being dragged.
        press(WM_LBUTTONDOWN, x, y);
        SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    }
};

TEST_F(PointDialog, ShowsThePointAndAppliesItsNumbersAsOneStep)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    select(250, 120);
    const std::string before = work_text(shell().ed);
    // Counted after the selection, so that only what the dialog adds is measured.
    const std::size_t steps = shell().history.undo_steps.size();
    in_dialog([&] { send_command(main, CMD_POINT); }, [&](HWND dlg) {
        EXPECT_EQ(item_text(dlg, IDC_POINT_X), "250");
        EXPECT_EQ(item_text(dlg, IDC_POINT_Y), "120");
        EXPECT_EQ(item_text(dlg, IDC_POINT_PREC), "0");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_POINT_FREE), BST_CHECKED);
        SetDlgItemTextA(dlg, IDC_POINT_X, "260,25");
        SetDlgItemTextA(dlg, IDC_POINT_Y, "110.5");
        SetDlgItemTextA(dlg, IDC_POINT_PREC, "4");
        CheckRadioButton(dlg, IDC_POINT_FREE, IDC_POINT_ARC, IDC_POINT_ARC);
        send_command(dlg, IDOK);
    });
    EXPECT_EQ(points()[1], (point{260.25, 110.5}));
    // An arc covers two segments, so choosing it at the second point marks both that node and the
    // next one as SEG_CIRCLE.
    const segtraj* p1 = shell().ed.traj->head->next;
    EXPECT_EQ(p1->prec, 4.0);
    EXPECT_EQ(p1->type, SEG_CIRCLE);
    EXPECT_EQ(p1->next->type, SEG_CIRCLE);
    // Position, precision radius and segment type all changed, yet they must count as one step,
    // which the single undo below takes back entirely.
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);
    send_command(main, CMD_UNDO);
    EXPECT_EQ(work_text(shell().ed), before);

    // A double click on a point opens it too; a line from it.
    select(400, 320);
    in_dialog([&] { SendMessageA(main, WM_LBUTTONDBLCLK, 0, MAKELPARAM(400, 320)); }, [&](HWND dlg) {
        EXPECT_EQ(item_text(dlg, IDC_POINT_X), "400");
        CheckRadioButton(dlg, IDC_POINT_FREE, IDC_POINT_ARC, IDC_POINT_LINE);
        send_command(dlg, IDOK);
    });
    // A segment's type is kept in the node it starts from, here the third point, (400, 320).
    EXPECT_EQ(shell().ed.traj->head->next->next->type, SEG_LINE);
}

// Values the editor refuses: the error sound and the reason in the dialog,
// which stays open; the work as it was after Cancel.
TEST_F(PointDialog, RefusalsSoundAndSayWhyInTheDialog)
{
    add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}});
    // The last point is chosen because it starts no segment, which the line case needs, and its
    // only neighbour is (400, 320), which the first case lands on.
    select(560, 150);
    const std::string before = work_text(shell().ed);
    // The last four rows each change one field of the point's own values (560, 150, 0, free), so
    // the reason can only come from that field.
    const struct {
        const char* x;
        const char* y;
        const char* prec;
        int segment;
        const char* reason;
    } cases[] = {
        {"400", "320", "0", IDC_POINT_FREE, "Refusé : le point se confondrait avec son voisin."},
        {"2e7", "0", "0", IDC_POINT_FREE, "Refusé : les coordonnées doivent être des nombres"},
        {"560", "150", "-1", IDC_POINT_FREE, "Refusé : le rayon de précision doit être un nombre positif"},
        {"560", "150", "0", IDC_POINT_LINE, "Refusé : le dernier point ne commence aucun segment."},
        {"abc", "150", "0", IDC_POINT_FREE, "X : un nombre est attendu"},
        {"560", "", "0", IDC_POINT_FREE, "Y : un nombre est attendu"},
    };
    in_dialog([&] { send_command(main, CMD_POINT); }, [&](HWND dlg) {
        // All rows go through the same open dialog, and each sets every field again so that
        // nothing wrong is left over from the row before.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason);
            SetDlgItemTextA(dlg, IDC_POINT_X, c.x);
            SetDlgItemTextA(dlg, IDC_POINT_Y, c.y);
            SetDlgItemTextA(dlg, IDC_POINT_PREC, c.prec);
            CheckRadioButton(dlg, IDC_POINT_FREE, IDC_POINT_ARC, c.segment);
            // Taken after the fields are filled, so the one extra sound belongs to OK.
            const std::size_t s = sounds();
            send_command(dlg, IDOK);
            EXPECT_EQ(item_text(dlg, IDC_POINT_REASON).rfind(c.reason, 0), 0u) << item_text(dlg, IDC_POINT_REASON);
            EXPECT_EQ(sounds(), s + 1);
            EXPECT_TRUE(IsWindowVisible(dlg));
            EXPECT_EQ(work_text(shell().ed), before);
        }
        send_command(dlg, IDCANCEL);
    });
    EXPECT_EQ(work_text(shell().ed), before);

    // An arc from the point before the last has no third point.
    select(400, 320);
    // Only (560, 150) follows the selected point, one short of the two an arc needs.
    in_dialog([&] { send_command(main, CMD_POINT); }, [&](HWND dlg) {
        CheckRadioButton(dlg, IDC_POINT_FREE, IDC_POINT_ARC, IDC_POINT_ARC);
        send_command(dlg, IDOK);
        EXPECT_EQ(item_text(dlg, IDC_POINT_REASON), "Refusé : un arc demande deux points après celui-ci.");
        send_command(dlg, IDCANCEL);
    });
    EXPECT_EQ(work_text(shell().ed), before);
}

}  // namespace
