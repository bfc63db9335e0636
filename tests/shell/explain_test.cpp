// What the program tells its user as it goes: the status line, the empty
// window's hint, the caption of untitled work, the place of the other
// windows, the capture of a drag, the point markers and the menu keys.
#include "shell_fixture.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/clip_surface.h"
#include "support/run_process.h"
#include "win32/emf_reader.h"

using Explain = shell_fixture;

namespace {

QWidget* client()
{
    return qt_widget(shell().main);
}

RECT window_rect(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool on_work_area(const RECT& r)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

int dark_pixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

}  // namespace

// The status line lies along the bottom of the client area; the drawing
// takes the rest. It reads the pointer in trajectory units (through the
// view), the points, the arc length and the zoom.
TEST_F(Explain, StatusLineReadsPointerPointsLengthAndZoom)
{
    RECT client_r{};
    GetClientRect(main, &client_r);
    ASSERT_TRUE(IsWindowVisible(shell().status));
    const RECT status = window_rect(shell().status);
    const POINT bottom_left = screen_of(0, client_r.bottom);
    EXPECT_EQ(status.bottom, bottom_left.y);
    EXPECT_EQ(status.left, bottom_left.x);
    EXPECT_EQ(status.right - status.left, client_r.right);
    EXPECT_EQ(drawing_rect().bottom, client_r.bottom - STATUS_HEIGHT);

    EXPECT_EQ(status_text(), "0 point   ·   zoom 100 %");
    add_points({{0, 0}, {300, 400}});
    // a straight line of length 500 at 1:1
    SendMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(120, 45));
    EXPECT_EQ(status_text(),
              "x = 120.0   y = 45.0 (120.0 ; 45.0 mm)   ·   2 points   ·   longueur 500.0   ·   zoom 100 %");
    // the millimetres at the machine's scale
    shell().ed.motion.scale = 0.5;
    SendMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(120, 45));
    EXPECT_NE(status_text().find("x = 120.0   y = 45.0 (60.0 ; 22.5 mm)"), std::string::npos) << status_text();
    shell().ed.motion.scale = 1.0;
    // zoomed in twice around (0, 0): the same pixel is a quarter as far
    ASSERT_TRUE(zoom_view(shell().ed, 0, 0, 2.0));
    ASSERT_TRUE(zoom_view(shell().ed, 0, 0, 2.0));
    SendMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(120, 45));
    EXPECT_EQ(status_text(),
              "x = 30.00   y = 11.25 (30.00 ; 11.25 mm)   ·   2 points   ·   longueur 500.0   ·   zoom 400 %");
    // a move that changes nothing measures the length no more
    EXPECT_TRUE(shell().arc_known);
    shell().arc_length = -1.0;
    SendMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(121, 45));
    EXPECT_NE(status_text().find("longueur -1.0"), std::string::npos);
    // a change, and its undo, are measured again: the arc through a third
    // point, then the straight line back
    reset_view(shell().ed);
    add_points({{300, 0}});
    EXPECT_EQ(status_text().find("longueur 500.0"), std::string::npos) << status_text();
    send_command(main, CMD_UNDO);
    EXPECT_NE(status_text().find("2 points   ·   longueur 500.0"), std::string::npos) << status_text();
}

// A refusal plays the error sound and shows its reason until the timer
// ends it; a refused menu command does the same.
TEST_F(Explain, RefusalShownInTheStatusLineForAFewSeconds)
{
    add_points({{100, 200}, {300, 120}});
    const std::size_t before = sounds();
    press(WM_RBUTTONDOWN, 200, 200);  // a right press without modifier
    EXPECT_EQ(sounds(), before + 1);
    const std::string reason = shell().ed.refusal.empty() ? "refusé" : "refusé : " + shell().ed.refusal;
    EXPECT_EQ(shell().refusal_shown, reason);
    EXPECT_NE(status_text().find("   ·   " + reason), std::string::npos) << status_text();
    SendMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(200, 200));

    // the timer that ends it
    SendMessageA(shell().status, WM_TIMER, REFUSAL_TIMER, 0);
    EXPECT_TRUE(shell().refusal_shown.empty());
    EXPECT_EQ(status_text().find("refusé"), std::string::npos);

    // and it runs for REFUSAL_SHOWN_MS of the message loop
    press(WM_RBUTTONDOWN, 200, 200);
    SendMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(200, 200));
    EXPECT_FALSE(shell().refusal_shown.empty());
    QTimer::singleShot(int(REFUSAL_SHOWN_MS) + 500, [] { PostQuitMessage(0); });
    run_message_loop();
    EXPECT_TRUE(shell().refusal_shown.empty());
}

// The empty window shows how to place the first point, and only while it is
// empty.
TEST_F(Explain, EmptyWindowHintGoesWithTheFirstPoint)
{
    const QImage empty = drawing_image();
    const int hint = dark_pixels(empty.copy(0, 0, empty.width(), 3 * HINT_MARGIN));
    EXPECT_GT(hint, 50);
    add_points({{400, 300}});
    pump();
    const QImage one = drawing_image();
    EXPECT_EQ(dark_pixels(one.copy(0, 0, one.width(), 3 * HINT_MARGIN)), 0);
}

// Untitled work shows "*" after a change, and loses it when undone.
TEST_F(Explain, UntitledWorkShowsItsChanges)
{
    EXPECT_EQ(window_text(main), "Orvanel");
    add_points({{100, 200}});
    EXPECT_EQ(window_text(main), "*Orvanel");
    send_command(main, CMD_UNDO);
    EXPECT_EQ(window_text(main), "Orvanel");
}

// A drag whose button is released outside the window ends there: the
// window has the capture while the button is held.
TEST_F(Explain, DragReleasedOutsideTheWindowEnds)
{
    add_points({{100, 200}, {300, 120}});
    QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    ASSERT_EQ(shell().ed.pending, PEND_POINT);
    EXPECT_EQ(GetCapture(), main);
    // left of and above the window: negative client coordinates
    QMouseEvent move(QEvent::MouseMove, QPointF(-30, -20), client()->mapToGlobal(QPointF(-30, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client(), &move);
    EXPECT_EQ(points()[0], (point{-30, -20}));
    QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, -20));
    EXPECT_EQ(shell().ed.pending, PEND_IDLE);
    EXPECT_EQ(GetCapture(), nullptr);
    // back over the window with no button held: nothing follows the pointer
    QMouseEvent back(QEvent::MouseMove, QPointF(200, 200), client()->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client(), &back);
    EXPECT_EQ(points()[0], (point{-30, -20}));
}

// Zoomed in to the limit, a repaint rasterises only what the window shows:
// every line handed to the device lies within a pixel or two of the drawing
// area, and the curve crossing the window is still drawn.
TEST_F(Explain, PaintAtTheZoomLimitIsCutToTheWindow)
{
    add_points({{100, 200}, {300, 120}, {500, 260}});
    const RECT area = drawing_rect();
    // around a point of the curve, in the middle of the window
    const double cx = 0.5 * area.right;
    const double cy = 0.5 * area.bottom;
    editor_state& ed = shell().ed;
    std::vector<curve_sample> samples;
    collect_curve_samples(ed.traj, samples);
    const curve_sample mid = samples[samples.size() / 3];
    ed.view.scale = 1.0;
    ed.view.off_x = cx - mid.p[0];
    ed.view.off_y = cy - mid.p[1];
    while (zoom_view(ed, cx, cy, 10.0)) {
    }
    EXPECT_GT(ed.view.scale, 1e4);
    const QImage shown = drawing_image();
    const surface& whole = shell().main_drawing;
    const surface& drawn = shell().main_clipped;
    ASSERT_FALSE(drawn.ops.empty());
    int longest = 0;
    for (const surface_op& op : whole.ops)
        longest = std::max({longest, std::abs(op.x), std::abs(op.y)});
    EXPECT_GT(longest, 1000000) << "the unclipped drawing reaches far beyond the window";
    int lines = 0;
    for (const surface_op& op : drawn.ops) {
        if (op.op == SURF_PEN)
            continue;
        lines += op.op == SURF_LINE;
        EXPECT_GE(op.x, area.left - 2);
        EXPECT_LE(op.x, area.right + 1);
        EXPECT_GE(op.y, area.top - 2);
        EXPECT_LE(op.y, area.bottom + 1);
    }
    EXPECT_GT(lines, 0);
    EXPECT_GT(dark_pixels(shown), 20);

    // "Copier" holds what the window shows, the same cut lines
    send_command(main, CMD_COPY);
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    std::vector<surface_op> copied;
    for (const emf::record& r : f.records)
        if (r.type == emf::EMR_MOVETOEX || r.type == emf::EMR_LINETO)
            copied.push_back({r.type == emf::EMR_MOVETOEX ? SURF_MOVE : SURF_LINE, r.words[0], r.words[1]});
    std::vector<surface_op> drawn_lines;
    for (const surface_op& op : drawn.ops)
        if (op.op != SURF_PEN)
            drawn_lines.push_back(op);
    EXPECT_EQ(copied, drawn_lines);
    EXPECT_FALSE(clipboard_png().isNull());
}

// "Afficher les points" is checked at start-up; unchecked, no cross is drawn.
TEST_F(Explain, PointMarkersCanBeHidden)
{
    EXPECT_TRUE(menu_checked(CMD_MARKERS));
    add_points({{100, 200}, {300, 120}, {500, 260}});
    surface with;
    draw_traj(shell().ed, with);
    send_command(main, CMD_MARKERS);
    EXPECT_FALSE(menu_checked(CMD_MARKERS));
    EXPECT_FALSE(shell().ed.markers);
    surface without;
    draw_traj(shell().ed, without);
    // a cross is four operations, drawn at each of the three points
    EXPECT_EQ(with.ops.size(), without.ops.size() + 3 * 4);
    // a hidden marker is no edit: nothing to undo, the caption unchanged
    const std::string caption = window_text(main);
    send_command(main, CMD_MARKERS);
    EXPECT_TRUE(menu_checked(CMD_MARKERS));
    EXPECT_EQ(window_text(main), caption);
}

// The scheme dialog opens beside the main window, on the screen; the help
// and analysis windows are owned by the main window and open beside it too,
// below the dialog. "Dialogue des schémas" brings a hidden or minimised
// dialog back.
TEST_F(Explain, OtherWindowsOpenBesideTheMainWindow)
{
    // the main window made room for the dialog
    const RECT m = window_rect(main);
    const RECT d = window_rect(dialog);
    EXPECT_FALSE(overlap(m, d));
    EXPECT_TRUE(on_work_area(d));

    send_command(main, CMD_HELP);
    send_command(main, CMD_ANALYSIS);
    for (HWND w : {shell().help, shell().analysis}) {
        ASSERT_TRUE(IsWindow(w));
        EXPECT_EQ(GetParent(w), main);
        const RECT r = window_rect(w);
        EXPECT_TRUE(on_work_area(r));
        EXPECT_FALSE(overlap(r, d)) << "over the dialog";
    }
    // the help window narrows to stay off the drawing; the analysis keeps its
    // size, and on this small screen (800 pixels wide) partly covers it
    EXPECT_FALSE(overlap(window_rect(shell().help), window_rect(main)));

    for (int hide : {SW_HIDE, SW_MINIMIZE}) {
        ShowWindow(dialog, hide);
        send_command(main, CMD_SCHEMES);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_FALSE(qt_window(dialog)->isMinimized());
    }
}

// F10 opens the menu bar; the menus carry their Alt keys, "Fin" Ctrl+Q.
TEST_F(Explain, MenuKeys)
{
    auto* frame = qobject_cast<QMainWindow*>(qt_window(main));
    ASSERT_NE(frame, nullptr);
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions())
        titles << top->text();
    EXPECT_EQ(titles, (QStringList{"&Fenêtre", "Type &continuité", "Type &segment", "Contraintes &début",
                                   "Contraintes fi&n", "&Affichage", "&Mouvement", "A&ide"}));
    EXPECT_EQ(frame->menuBar()->activeAction(), nullptr);
    DefWindowProcA(main, WM_KEYDOWN, VK_F10, 0);
    EXPECT_EQ(frame->menuBar()->activeAction(), frame->menuBar()->actions().first());

    HACCEL accel = LoadAcceleratorsA(shell().instance, ACCEL_NAME);
    MSG key{main, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    set_keys(true, false);
    EXPECT_TRUE(TranslateAcceleratorA(main, accel, &key));
    EXPECT_FALSE(IsWindow(main));
}

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// --help and --version answer on the terminal and open no window (the run
// has no display to open one on); an unknown option is an error there.
TEST(CommandLine, HelpAndVersionAnswerOnTheTerminal)
{
    struct row {
        const char* arg;
        int status;
        const char* out_starts;  // standard output
        const char* err_starts;  // standard error
    };
    const std::string version = std::string("orvanel ") + ORVANEL_VERSION + "\n";
    const row rows[] = {
        {"--help", 0, "Usage : orvanel [FICHIER.json]\n", ""},
        {"--version", 0, version.c_str(), ""},
        {"--aide", 2, "", "orvanel : option inconnue «\u00A0--aide\u00A0»\nUsage : orvanel"},
    };
    const std::string in = make_temp_file("");
    const std::string out = make_temp_file("");
    const std::string err = make_temp_file("");
    for (const row& r : rows) {
        SCOPED_TRACE(r.arg);
        // no display: a window could not open, so an answer must come first
        const int status = run_process(
            "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", ORVANEL_PATH, r.arg}, in,
            out, err);
        EXPECT_EQ(status, r.status);
        const std::string o = slurp(out);
        const std::string e = slurp(err);
        EXPECT_EQ(o.rfind(r.out_starts, 0), 0u) << o;
        EXPECT_EQ(e.rfind(r.err_starts, 0), 0u) << e;
        if (r.status == 0) {
            EXPECT_EQ(e, "");
        }
    }
    EXPECT_EQ(slurp(out), "");
}

// `orvanel nouveau.json` for a file that does not exist starts a new work of
// that name: no message, the caption names it, and the first save writes it.
TEST_F(Explain, MissingFileArgumentStartsANewWorkOfThatName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvanel-explain-new";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "nouveau.json").string();
    open_argument(file);
    EXPECT_EQ(window_text(main), "Orvanel - nouveau.json");
    EXPECT_EQ(shell().ed.traj->count, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    add_points({{100, 200}, {300, 120}});
    EXPECT_EQ(window_text(main), "*Orvanel - nouveau.json");
    ASSERT_TRUE(command_save());
    EXPECT_EQ(window_text(main), "Orvanel - nouveau.json");
    EXPECT_NE(slurp(file).find("\"points\""), std::string::npos);
    std::filesystem::remove_all(dir);
}
