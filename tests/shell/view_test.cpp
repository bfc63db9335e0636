// The view in the main window: the wheel zooms around the pointer, the
// middle button and Space + left drag pan, the "Affichage" menu fits, zooms
// and returns to 1:1, and "Copier" copies what the window shows.
#include "shell_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "editor/clip_surface.h"

#include "win32/emf_reader.h"

using ViewInWindow = shell_fixture;

namespace {

QWidget* client()
{
    return qt_widget(shell().main);
}

// The trajectory point under a client pixel.
point traj_at(double x, double y)
{
    point p{};
    to_traj(shell().ed.view, x, y, p.x, p.y);
    return p;
}

void wheel(QPoint at, int delta)
{
    QWheelEvent e(QPointF(at), client()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(client(), &e);
}

void move_to_pixel(QPoint p, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), client()->mapToGlobal(QPointF(p)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(client(), &e);
}

void key(QEvent::Type type, Qt::Key k)
{
    QKeyEvent e(type, k, Qt::NoModifier);
    QApplication::sendEvent(client(), &e);
}

QAction* view_action(const QString& text)
{
    auto* frame = qobject_cast<QMainWindow*>(qt_window(shell().main));
    if (!frame)
        return nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (plain_text(top) == QStringLiteral("Affichage") && top->menu())
            for (QAction* a : top->menu()->actions())
                if (plain_text(a) == text)
                    return a;
    return nullptr;
}

}  // namespace

// A wheel notch away from the user zooms in by 1.25 around the pointer, one
// towards zooms out; the message carries the rotation and screen coordinates
// as the platform does, from a real wheel event or sent by hand.
TEST_F(ViewInWindow, WheelZoomsAroundThePointer)
{
    add_points({{100, 200}, {250, 120}, {400, 260}});
    const point under = traj_at(240, 130);
    wheel(QPoint(240, 130), 120);
    EXPECT_DOUBLE_EQ(shell().ed.view.scale, 1.25);
    const point now = traj_at(240, 130);
    EXPECT_NEAR(now.x, under.x, 1e-9);
    EXPECT_NEAR(now.y, under.y, 1e-9);

    const POINT s = screen_of(300, 50);
    const point before = traj_at(300, 50);
    EXPECT_EQ(SendMessageA(main, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-2 * WHEEL_DELTA))),
                           MAKELPARAM(WORD(s.x), WORD(s.y))),
              0);
    EXPECT_DOUBLE_EQ(shell().ed.view.scale, 1.25 / (1.25 * 1.25));
    const point after = traj_at(300, 50);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_EQ(points(), (std::vector<point>{{100, 200}, {250, 120}, {400, 260}}));
    EXPECT_EQ(calcs(), 0);  // the computation never sees the view
}

// Middle-button drag and Space + left drag move the view by the pointer's
// steps; the next edit lands under the pointer of the moved view.
TEST_F(ViewInWindow, MiddleAndSpaceLeftDragsPan)
{
    add_points({{100, 200}, {250, 120}});
    QTest::mousePress(client(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    move_to_pixel(QPoint(150, 120), Qt::MiddleButton);
    QTest::mouseRelease(client(), Qt::MiddleButton, Qt::NoModifier, QPoint(150, 120));
    EXPECT_EQ(shell().ed.view.off_x, 50.0);
    EXPECT_EQ(shell().ed.view.off_y, 20.0);
    move_to_pixel(QPoint(10, 10), Qt::NoButton);  // released: no more panning
    EXPECT_EQ(shell().ed.view.off_x, 50.0);

    const std::size_t sounds_before = sounds();
    key(QEvent::KeyPress, Qt::Key_Space);
    QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    move_to_pixel(QPoint(180, 190), Qt::LeftButton);
    QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 190));
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(shell().ed.view.off_x, 30.0);
    EXPECT_EQ(shell().ed.view.off_y, 10.0);
    EXPECT_EQ(sounds(), sounds_before);  // the press was no refused edit
    EXPECT_EQ(shell().ed.pending, PEND_IDLE);
    EXPECT_EQ(points(), (std::vector<point>{{100, 200}, {250, 120}}));

    // Without Space the left press picks again; Ctrl + right adds under the pointer.
    add_points({{330, 260}});
    EXPECT_EQ(points().back(), (point{300, 250}));
    QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, QPoint(131, 209));
    EXPECT_EQ(shell().ed.pending, PEND_POINT);
    EXPECT_EQ(shell().ed.cur, shell().ed.traj->head);
    const POINT want = screen_of(130, 210);
    EXPECT_EQ(win32_last_cursor_request().x, want.x);
    EXPECT_EQ(win32_last_cursor_request().y, want.y);
}

// The "Affichage" menu between "Contraintes fin" and "Mouvement": fit, zoom in and
// out around the client centre, back to 1:1; an armed toggle stays armed.
TEST_F(ViewInWindow, ViewMenuFitsZoomsAndResets)
{
    auto* frame = qobject_cast<QMainWindow*>(qt_window(main));
    ASSERT_NE(frame, nullptr);
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions())
        titles << plain_text(top);
    EXPECT_EQ(titles, (QStringList{"Fenêtre", "Type continuité", "Type segment", "Contraintes début", "Contraintes fin",
                                   "Affichage", "Mouvement", "Aide"}));

    add_points({{100, 200}, {250, 120}, {400, 260}});
    // A point far outside the window, as an opened document may have.
    add_points({{5000, 3000}});
    send_command(main, CMD_LINE);
    const RECT r = drawing_rect();  // the view's area: the client area above the status line
    struct row {
        const char* text;
        double scale;  // afterwards; 0: fitted
    };
    const row rows[] = {
        {"Zoom avant\tCtrl++", 1.25},   {"Zoom avant\tCtrl++", 1.5625},        {"Zoom arrière\tCtrl+-", 1.25},
        {"Taille réelle\tCtrl+1", 1.0}, {"Ajuster à la fenêtre\tCtrl+0", 0.0},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.text);
        QAction* a = view_action(QString::fromUtf8(w.text));
        ASSERT_NE(a, nullptr);
        const point centre = traj_at(0.5 * r.right, 0.5 * r.bottom);
        a->trigger();
        EXPECT_EQ(shell().ed.pending, PEND_LINE);
        if (w.scale == 0.0) {
            for (const point& p : points()) {
                double sx = 0, sy = 0;
                to_screen(shell().ed.view, p.x, p.y, sx, sy);
                EXPECT_TRUE(sx >= 0 && sx < r.right && sy >= 0 && sy < r.bottom) << p.x << "," << p.y;
            }
            continue;
        }
        EXPECT_DOUBLE_EQ(shell().ed.view.scale, w.scale);
        if (w.scale == 1.0) {
            EXPECT_EQ(shell().ed.view.off_x, 0.0);
            EXPECT_EQ(shell().ed.view.off_y, 0.0);
            continue;
        }
        const point now = traj_at(0.5 * r.right, 0.5 * r.bottom);
        EXPECT_NEAR(now.x, centre.x, 1e-9);
        EXPECT_NEAR(now.y, centre.y, 1e-9);
    }
    EXPECT_EQ(calcs(), 0);
}

// "Copier" puts on the clipboard the lines the window shows at its view.
TEST_F(ViewInWindow, CopyHoldsTheLinesOfTheView)
{
    add_points({{100, 200}, {250, 120}, {400, 260}});
    surface one_to_one;
    draw_traj(shell().ed, one_to_one);
    wheel(QPoint(200, 150), 3 * 120);
    send_command(main, CMD_COPY);
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    const QByteArray b = md->data(QStringLiteral("image/emf"));
    const emf::file f = emf::read(std::vector<std::uint8_t>(b.begin(), b.end()));
    ASSERT_TRUE(f.ok) << f.error;
    surface whole;
    draw_traj(shell().ed, whole);
    ASSERT_NE(whole.ops, one_to_one.ops);
    // as the window shows them: cut to its drawing area, a pixel beyond
    const RECT area = drawing_rect();
    surface shown;
    clip_surface(whole, clip_box{area.left - 2, area.top - 2, area.right + 1, area.bottom + 1}, shown);
    // The metafile's moves and lines, whatever pen records lie between them.
    std::vector<surface_op> copied;
    for (const emf::record& rec : f.records) {
        if (rec.type != emf::EMR_MOVETOEX && rec.type != emf::EMR_LINETO)
            continue;
        ASSERT_EQ(rec.words.size(), 2u);
        copied.push_back({rec.type == emf::EMR_MOVETOEX ? SURF_MOVE : SURF_LINE, int(rec.words[0]), int(rec.words[1])});
    }
    EXPECT_EQ(copied, shown.ops);
}
