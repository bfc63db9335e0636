// Real input: Qt mouse events on the main window, clicks on the dialog's
// radio buttons, scroll-bar actions and menu actions reach the procedures
// as the right messages.
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using RealInput = shell_fixture;

namespace {

// Looks the widget up from the window handle on every call, so each step uses the window as it is
// then. Events sent here take Qt's own path to the window procedure instead of calling it
// directly.
QWidget* client()
{
    return qt_widget(shell().main);
}

// Presses and releases at the same spot with no move in between, so it never drags a point. A drag
// needs its own press, move and release.
void click(Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint p)
{
    QTest::mousePress(client(), b, mods, p);
    QTest::mouseRelease(client(), b, mods, p);
}

// Searches each top-level title and then the items of its popup, one level deep, and returns the
// first match, or nullptr if there is none. A text found in two popups, such as "Tangente", gives
// the item of the earlier one, so this suits only unique texts.
QAction* menu_action(const QString& text)
{
    auto* frame = qobject_cast<QMainWindow*>(qt_window(shell().main));
    if (!frame)
        return nullptr;
    for (QAction* top : frame->menuBar()->actions()) {
        if (plain_text(top) == text)
            return top;
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (plain_text(a) == text)
                    return a;
    }
    return nullptr;
}

}  // namespace

// The steps build on each other: Ctrl+right click appends a point, Shift with it puts the point in
// front, a plain left drag moves one, and Ctrl+Shift+left click deletes one. The checks compare
// the whole list, so they also catch a change in order.
TEST_F(RealInput, MouseButtonsWithModifiersEditTheTrajectory)
{
    click(Qt::RightButton, Qt::ControlModifier, QPoint(100, 200));
    click(Qt::RightButton, Qt::ControlModifier, QPoint(300, 120));
    EXPECT_EQ(points(), (std::vector<point>{{100, 200}, {300, 120}}));
    click(Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(40, 60));
    EXPECT_EQ(points(), (std::vector<point>{{40, 60}, {100, 200}, {300, 120}}));
    EXPECT_EQ(calcs(), 3);

    // Only the difference counts, as earlier clicks may have asked for sounds. Neither click below
    // fits an edit: one lacks Ctrl and the other is far from every point. Each must give one sound
    // and leave the points alone.
    const std::size_t before = win32_sound_requests().size();
    click(Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    click(Qt::LeftButton, Qt::ControlModifier, QPoint(200, 200));
    EXPECT_EQ(win32_sound_requests().size(), before + 2);

    // a drag: press on a point, move, release
    QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, QPoint(101, 199));
    // The press is one pixel off the point in both directions, yet the cursor must be asked to go
    // to the point itself, (100, 200), given in screen coordinates.
    const POINT want = screen_of(100, 200);
    EXPECT_EQ(win32_last_cursor_request().x, want.x);
    EXPECT_EQ(win32_last_cursor_request().y, want.y);
    // A move is caused by no button, so Qt wants NoButton as the button and LeftButton among those
    // held down. Without the held button this would be a plain hover, not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 230), client()->mapToGlobal(QPointF(150, 230)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client(), &move);
    QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 230));
    // Index 1, because (40, 60) was put in front: the dragged point (100, 200) is now the second
    // one.
    EXPECT_EQ(points()[1], (point{150, 230}));
    EXPECT_EQ(shell().ed.pending, PEND_IDLE);

    // The click is 5 and 2 pixels away from (40, 60), so deleting takes a near hit, as dragging
    // does.
    click(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(45, 58));
    EXPECT_EQ(points(), (std::vector<point>{{150, 230}, {300, 120}}));
}

// One click on a scheme radio sets both the continuity command and the scheme index, yet costs a
// single recalculation. The second click must change its own group only, so the other two groups
// are read again afterwards.
TEST_F(RealInput, RadioClickChoosesTheScheme)
{
    QWidget* radio = qt_widget(GetDlgItem(dialog, IDC_N_6MINC));
    ASSERT_NE(radio, nullptr);
    QTest::mouseClick(radio, Qt::LeftButton);
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C3);
    EXPECT_EQ(shell().ed.settings.n_option, 2);
    EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{IDC_N_6MINC});
    EXPECT_EQ(calcs(), 1);

    // the two-segment group is separate from the others
    QTest::mouseClick(qt_widget(GetDlgItem(dialog, IDC_BI_65)), Qt::LeftButton);
    EXPECT_EQ(shell().ed.settings.bi_option, 2);
    EXPECT_EQ(checked_radios(IDC_BI_N, IDC_BI_65), std::vector<int>{IDC_BI_65});
    EXPECT_EQ(checked_radios(IDC_TRI_N, IDC_TRI_645), std::vector<int>{IDC_TRI_555});
    EXPECT_EQ(checked_radios(IDC_N_FIRST, IDC_N_LAST), std::vector<int>{IDC_N_6MINC});
    EXPECT_EQ(calcs(), 2);
}

// Position and weight go together: 17600 shows as 0.5500 and SCROLL_MAX as 1.0000. A single step
// moves by one unit, from 17600 to 17599.
TEST_F(RealInput, ScrollBarActionsBecomeScrollRequests)
{
    auto* bar = qobject_cast<QScrollBar*>(qt_widget(GetDlgItem(dialog, IDC_WEIGHT_BAR)));
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(shell().pos_cmuc, 17600);
    EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), "0.5500");
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(shell().pos_cmuc, 17599);
    // dragging the thumb to the bottom
    bar->setSliderDown(true);
    // Between the two setSliderDown calls Qt takes this as a move of the held thumb, so the
    // program sees a drag and then its end.
    bar->setSliderPosition(SCROLL_MAX);
    bar->setSliderDown(false);
    EXPECT_EQ(shell().pos_cmuc, SCROLL_MAX);
    EXPECT_EQ(dlg_text(IDC_WEIGHT_VALUE), "1.0000");
    EXPECT_DOUBLE_EQ(shell().ed.settings.cmuc, 1.0);
    EXPECT_EQ(bar->value(), SCROLL_MAX);
    // One recalculation for the page step, one for the single step and one for the whole drag.
    EXPECT_EQ(calcs(), 3);
}

TEST_F(RealInput, MenuActionsSendTheirCommands)
{
    QAction* smooth = menu_action(QStringLiteral("C2 lissante"));
    ASSERT_NE(smooth, nullptr);
    smooth->trigger();
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C2_SMOOTH);
    EXPECT_TRUE(menu_checked(CMD_C2_SMOOTH));
    EXPECT_FALSE(menu_checked(CMD_C2));
    EXPECT_TRUE(visible(IDC_CLISS_BAR));

    QAction* help = menu_action(QStringLiteral("Aide"));
    ASSERT_NE(help, nullptr);
    help->trigger();
    EXPECT_TRUE(IsWindow(shell().help));

    // The tab and the shortcut are part of the item's text and have to match too. This step must
    // stay last, since the command destroys the main window that holds the menu.
    QAction* fin = menu_action(QStringLiteral("Fin\tCtrl+Q"));
    ASSERT_NE(fin, nullptr);
    fin->trigger();
    EXPECT_FALSE(IsWindow(main));
}

// Every menu item sends its command: the editor stores each id it is given.
TEST_F(RealInput, MenuItemsCarryTheirCommands)
{
    // The popup is part of the key because "Tangente", "Courbure nulle" and "Neant" each stand in
    // two popups with different commands.
    struct row {
        const char* popup;  // nullptr: a top-level item
        const char* text;
        int id;
    };
    const row rows[] = {
        {"Type segment", "Droite/Pol", CMD_LINE},
        {"Type segment", "Cercle/Pol", CMD_CIRCLE},
        {"Type segment", "Orthodromie/Pol", CMD_ORTHO},
        {"Contraintes début", "Tangente", CMD_START_TANGENT},
        {"Contraintes début", "Courbure nulle", CMD_START_ZEROCURV},
        {"Contraintes début", "Neant", CMD_START_NONE},
        {"Contraintes fin", "Tangente", CMD_END_TANGENT},
        {"Contraintes fin", "Courbure nulle", CMD_END_ZEROCURV},
        {"Contraintes fin", "Neant", CMD_END_NONE},
        {"Type continuité", "Continuité C2 ", CMD_C2},
        {"Type continuité", "C2 lissante", CMD_C2_SMOOTH},
        {"Type continuité", "Continuité C3", CMD_C3},
        {"Type continuité", "C3 lissante", CMD_C3_SMOOTH},
        {"Type continuité", "C2 tolérance", CMD_C2_TOL},
        {"Type continuité", "C3 tolérance", CMD_C3_TOL},
        {"Fenêtre", "Copier\tCtrl+C", CMD_COPY},
        {"Affichage", "Peigne de courbure", CMD_COMB},
        {"Affichage", "Analyse de courbure", CMD_ANALYSIS},
        {nullptr, "Aide", CMD_HELP},
    };
    auto* frame = qobject_cast<QMainWindow*>(qt_window(main));
    ASSERT_NE(frame, nullptr);
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions())
        titles << plain_text(top);
    // Checks the order of the titles as well. "Mouvement" is checked by its title only, as no row
    // names an item of it.
    EXPECT_EQ(titles, (QStringList{"Fenêtre", "Type continuité", "Type segment", "Contraintes début", "Contraintes fin",
                                   "Affichage", "Mouvement", "Aide"}));
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        QAction* found = nullptr;
        for (QAction* top : frame->menuBar()->actions()) {
            if (!r.popup && plain_text(top) == QString::fromUtf8(r.text))
                found = top;
            if (r.popup && plain_text(top) == QString::fromUtf8(r.popup) && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (plain_text(a) == QString::fromUtf8(r.text))
                        found = a;
        }
        ASSERT_NE(found, nullptr);
        // Clears what the previous row left, so an item that sends nothing shows up as -1 instead
        // of passing on an old value.
        shell().ed.pending = -1;
        found->trigger();
        EXPECT_EQ(shell().ed.pending, r.id);
    }
}

namespace {

// Posts key presses and releases to a widget, then runs the program's
// message loop until they have all been handled.
void run_loop_with_keys(QWidget* target, const std::vector<std::pair<int, Qt::KeyboardModifiers>>& keys)
{
    for (const auto& [key, mods] : keys) {
        // The queue takes ownership of a posted event and deletes it, so it must come from new.
        // Posting also leaves the handling to the message loop, where a direct send would go past
        // it.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods));
    }
    // Created after the keys are queued and kept alive while the loop runs, so that the loop ends
    // once they are handled.
    quit_after_queue q;
    EXPECT_EQ(run_message_loop(), 0);
}

}  // namespace

// Shortcut keys in the main window or the dialog run the menu commands;
// in the help window they are the help window's own.
TEST_F(RealInput, ShortcutKeysRunTheirMenuCommands)
{
    add_points({{50, 50}, {150, 80}});
    // Emptied before each copy, so that a drawing found afterwards can only come from the key just
    // pressed.
    QGuiApplication::clipboard()->clear();
    run_loop_with_keys(client(), {{Qt::Key_C, Qt::ControlModifier}});
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(md->hasFormat("image/emf")) << "Ctrl+C is \"Copier\"";

    EXPECT_FALSE(IsWindow(shell().help));
    QWidget* radio = qt_widget(GetDlgItem(dialog, IDC_N_6MINLC));
    run_loop_with_keys(radio, {{Qt::Key_F1, Qt::NoModifier}});
    ASSERT_TRUE(IsWindow(shell().help)) << "F1 is \"Aide\", from the dialog too";

    QGuiApplication::clipboard()->clear();
    run_loop_with_keys(qt_widget(shell().help), {{Qt::Key_C, Qt::ControlModifier}});
    // The clipboard owns this object and may replace it when its content changes, so the pointer
    // is fetched again after each run.
    md = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(md == nullptr || !md->hasFormat("image/emf")) << "Ctrl+C in the help window copies no drawing";

    // Ctrl+C in the analysis window copies the analysis, with its texts;
    // F1 there is still "Aide"
    send_command(main, CMD_ANALYSIS);
    pump();
    QGuiApplication::clipboard()->clear();
    run_loop_with_keys(qt_widget(shell().analysis), {{Qt::Key_C, Qt::ControlModifier}});
    md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(md->data("image/svg+xml").contains("saut")) << "the analysis, not the trajectory";
    // The help window is still open from the earlier F1. Unless it is closed first, the check
    // below would pass even if this F1 did nothing.
    DestroyWindow(shell().help);
    run_loop_with_keys(qt_widget(shell().analysis), {{Qt::Key_F1, Qt::NoModifier}});
    EXPECT_TRUE(IsWindow(shell().help));

    // keys without a shortcut still reach the dialog: arrows move its radios
    ASSERT_TRUE(radio_checked(IDC_N_6MINLC));
    radio->setFocus();
    run_loop_with_keys(radio, {{Qt::Key_Down, Qt::NoModifier}});
    EXPECT_TRUE(radio_checked(IDC_N_6MINLC + 1));
}

// Ctrl+Z takes back, Ctrl+Y and Ctrl+Shift+Z redo, one step per key.
TEST_F(RealInput, UndoAndRedoKeys)
{
    // Each added point is an undo step of its own: two Ctrl+Z leave one point of three, and the
    // two redo keys bring back the second and then the third.
    add_points({{50, 50}, {150, 80}, {250, 60}});
    const std::vector<point> three = points();
    run_loop_with_keys(client(), {{Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}});
    EXPECT_EQ(points(), std::vector<point>(three.begin(), three.begin() + 1));
    run_loop_with_keys(client(), {{Qt::Key_Y, Qt::ControlModifier}});
    EXPECT_EQ(points(), std::vector<point>(three.begin(), three.begin() + 2));
    run_loop_with_keys(client(), {{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    EXPECT_EQ(points(), three);
    run_loop_with_keys(client(), {{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    EXPECT_EQ(points(), three) << "nothing left to redo";
}

// The view's shortcuts, from the digit row, the "+" and "-" keys with or
// without Shift, and the keypad; an armed toggle stays armed.
TEST_F(RealInput, ViewShortcutsZoomFitAndReset)
{
    // The third point lies far out, so fitting the drawing has to shrink it well below scale 1.
    add_points({{50, 50}, {150, 80}, {3000, 2000}});
    send_command(main, CMD_CIRCLE);
    struct row {
        int key;
        Qt::KeyboardModifiers mods;
        double scale;  // afterwards; 0: fitted
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // The order matters, as each zoom starts from the scale the row before left: 1 × 1.25 = 1.25,
    // then 1.5625, then 1.953125, and back down by the same factor. Each Ctrl+0 follows another
    // scale, so a key that did nothing would fail.
    const row rows[] = {
        {Qt::Key_Plus, ctrl | Qt::ShiftModifier, 1.25},
        {Qt::Key_Equal, ctrl, 1.5625},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, 1.953125},
        {Qt::Key_Minus, ctrl, 1.5625},
        {Qt::Key_Minus, ctrl | Qt::KeypadModifier, 1.25},
        {Qt::Key_1, ctrl, 1.0},
        {Qt::Key_0, ctrl, 0.0},
        {Qt::Key_1, ctrl | Qt::KeypadModifier, 1.0},
        {Qt::Key_0, ctrl | Qt::KeypadModifier, 0.0},
    };
    RECT r{};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. They lie
    // just outside, hence the strict comparisons below.
    GetClientRect(main, &r);
    for (const row& w : rows) {
        SCOPED_TRACE(w.key);
        run_loop_with_keys(client(), {{w.key, w.mods}});
        EXPECT_EQ(shell().ed.pending, PEND_CIRCLE);
        if (w.scale != 0.0) {
            EXPECT_DOUBLE_EQ(shell().ed.view.scale, w.scale);
            continue;
        }
        // A fit has no fixed scale to compare with, since it depends on the window's size. It is
        // enough that the scale is small and that every point lands inside the client area.
        EXPECT_LT(shell().ed.view.scale, 0.5);
        for (const point& p : points()) {
            double sx = 0, sy = 0;
            to_screen(shell().ed.view, p.x, p.y, sx, sy);
            EXPECT_TRUE(sx >= 0 && sx < r.right && sy >= 0 && sy < r.bottom) << p.x << "," << p.y;
        }
    }
}
