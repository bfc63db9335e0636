// Modeless dialogs from templates: creation, radio groups, scroll bars,
// texts, visibility, keyboard navigation and the close box.
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "fixture.h"

namespace {

// Messages in the order the dialog procedure received them. Creation already fills it, so tests
// clear it right before the step they measure when they count or index entries.
std::vector<logged> d_log;
// Lets a test answer messages in place of the program. A value becomes the procedure's result;
// nullopt falls through to 0, the answer for an unhandled message.
std::function<std::optional<INT_PTR>(HWND, UINT, WPARAM, LPARAM)> d_hook;

INT_PTR test_dlg_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    // Logged before the hook runs, so a message is recorded even when the hook answers it, and
    // anything the hook triggers in turn comes later in the log.
    d_log.push_back({hwnd, msg, wparam, lparam});
    if (d_hook)
        if (std::optional<INT_PTR> r = d_hook(hwnd, msg, wparam, lparam))
            return *r;
    return 0;
}

std::vector<logged> d_messages(UINT msg)
{
    // Returns copies, so a result stays usable after d_log is cleared or grows.
    std::vector<logged> out;
    for (const logged& l : d_log)
        if (l.msg == msg)
            out.push_back(l);
    return out;
}

// The auto style makes the button check itself and clear its group on a click. It carries no
// WS_TABSTOP, which the Tab test depends on.
constexpr DWORD RADIO = BS_AUTORADIOBUTTON;

// The order of the controls matters as much as their positions. A radio group runs from a WS_GROUP
// control to the next one, giving 1001, 1002, 1000 and then 1004, 1005, 1003. The ids inside each
// group are deliberately usable as a numeric range too, 1000 to 1002 and 1003 to 1005, which is
// what CheckRadioButton takes. Only 1019 and 1022 are tab stops.
DIALOG_RESOURCE make_template()
{
    DIALOG_RESOURCE t;
    t.caption = "Fenêtre inopérante";
    t.font_size = 8;
    t.font_name = "MS Sans Serif";
    t.cx = 218;
    t.cy = 160;
    // WS_VISIBLE is absent, so the dialog stays hidden until a test calls ShowWindow. DS_SETFONT
    // is what makes the font name and size count.
    t.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        {"button", "Bi-segment", IDC_STATIC, 7, 7, 61, 50, BS_GROUPBOX},
        {"button", "degré 5-6", 1001, 13, 18, 52, 9, RADIO | WS_GROUP},
        {"button", "degré 6-5", 1002, 13, 29, 52, 9, RADIO},
        {"button", "Cf. N-segm.", 1000, 13, 41, 51, 10, RADIO},
        {"button", "Tri-segment", IDC_STATIC, 7, 59, 61, 59, BS_GROUPBOX},
        {"button", "degré 5-4-6", 1004, 13, 70, 50, 10, RADIO | WS_GROUP},
        {"button", "degré 5-5-5", 1005, 13, 81, 50, 10, RADIO},
        {"button", "Cf. N-segm.", 1003, 13, 104, 51, 10, RADIO},
        {"static", "1N1ouMuc", 1020, 156, 10, 26, 8, SS_CENTER | WS_GROUP},
        {"scrollbar", "", 1019, 165, 20, 10, 118, SBS_VERT | WS_TABSTOP},
        {"static", "99.00", 1018, 155, 143, 29, 9, SS_CENTER | WS_GROUP},
        {"static", "Cliss", 1021, 191, 10, 16, 8, SS_LEFT | WS_GROUP},
        {"scrollbar", "", 1022, 189, 20, 10, 119, SBS_VERT | WS_TABSTOP},
    };
    return t;
}

class Dialog : public win32_fixture {
protected:
    void SetUp() override
    {
        win32_fixture::SetUp();
        d_log.clear();
        d_hook = nullptr;
        RegisterDialogResource(101, make_template());
    }
    void TearDown() override
    {
        win32_fixture::TearDown();
        d_log.clear();
        d_hook = nullptr;
    }
    // The parameter comes back as the lparam of WM_INITDIALOG. By the time this returns, d_log
    // holds the creation messages.
    HWND make_dialog(LPARAM param = 0)
    {
        return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr, test_dlg_proc, param);
    }
    // Null when the control's widget is not a button, so the cast also serves as a type check.
    static QAbstractButton* button(HWND d, int id)
    {
        return qobject_cast<QAbstractButton*>(qt_widget(GetDlgItem(d, id)));
    }
    static QScrollBar* bar(HWND d, int id) { return qobject_cast<QScrollBar*>(qt_widget(GetDlgItem(d, id))); }
    // The checked state of the given ids, as the widgets show it.
    static std::vector<bool> checks(HWND d, std::initializer_list<int> ids)
    {
        // One flag per id in the order passed, not in template order, so callers can list a group
        // as they like. Each id must name a button, since the result of the lookup is used
        // unchecked.
        std::vector<bool> v;
        for (int id : ids)
            v.push_back(button(d, id)->isChecked());
        return v;
    }
};

TEST_F(Dialog, CreationSendsTheFontThenInitAndBuildsTheControls)
{
    HWND d = make_dialog(1234);
    ASSERT_NE(d, nullptr);
    // Guards the indexing of the first two entries below; a shorter log ends the test here.
    ASSERT_GE(d_log.size(), 2u);
    EXPECT_EQ(d_log[0].msg, WM_SETFONT);
    EXPECT_NE(d_log[0].wparam, 0u);
    EXPECT_EQ(d_log[1].msg, WM_INITDIALOG);
    EXPECT_EQ(d_log[1].lparam, 1234);
    // The wparam of WM_INITDIALOG names the control due to get the focus. 1019 is the first one in
    // the template with WS_TABSTOP; the radios before it have none.
    EXPECT_EQ(reinterpret_cast<HWND>(d_log[1].wparam), GetDlgItem(d, 1019)) << "the first tab stop";
    QWidget* w = qt_widget(d);
    EXPECT_FALSE(w->isVisible()) << "not visible at creation";
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Fenêtre inopérante"));
    // Both group boxes carry IDC_STATIC, so this lookup cannot tell them apart; either one
    // satisfies the check.
    EXPECT_NE(qobject_cast<QGroupBox*>(qt_widget(GetDlgItem(d, IDC_STATIC))), nullptr);
    for (int id : {1000, 1001, 1002, 1003, 1004, 1005})
        EXPECT_NE(qobject_cast<QRadioButton*>(qt_widget(GetDlgItem(d, id))), nullptr) << id;
    for (int id : {1018, 1020, 1021}) {
        auto* l = qobject_cast<QLabel*>(qt_widget(GetDlgItem(d, id)));
        ASSERT_NE(l, nullptr) << id;
    }
    EXPECT_TRUE(qobject_cast<QLabel*>(qt_widget(GetDlgItem(d, 1020)))->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(qobject_cast<QLabel*>(qt_widget(GetDlgItem(d, 1021)))->alignment() & Qt::AlignLeft);
    ASSERT_NE(bar(d, 1019), nullptr);
    EXPECT_EQ(bar(d, 1019)->orientation(), Qt::Vertical);
    EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
    // No template is registered under 555, so creation has to fail with null and not produce an
    // empty dialog.
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(555), nullptr, test_dlg_proc, 0), nullptr);

    ShowWindow(d, SW_SHOW);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(qt_widget(GetDlgItem(d, 1001))->isVisible()) << "controls are visible children";
}

// The caption's buttons follow the template's styles: the close box with
// the system menu, the minimise box with its style, and never a maximise
// box, since a dialog keeps its size.
TEST_F(Dialog, CaptionButtonsFollowTheTemplateStyles)
{
    struct row {
        DWORD style;
        bool close, minimise;
    };
    // The third row asks for a maximise box and still expects the same buttons as the second.
    const row rows[] = {
        {WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, true, false},
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, true, true},
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_MODALFRAME, true, true},
        {WS_CAPTION | DS_MODALFRAME, false, false},
    };
    for (const row& r : rows) {
        DIALOG_RESOURCE t = make_template();
        // DS_SETFONT is added here so that the rows list just the styles that bear on the caption.
        t.style = r.style | DS_SETFONT;
        // The same id is registered again on each pass, so the newest template must replace the
        // one before it.
        RegisterDialogResource(114, t);
        HWND d = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(114), nullptr, test_dlg_proc, 0);
        ASSERT_NE(d, nullptr);
        const Qt::WindowFlags f = qt_window(d)->windowFlags();
        EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint)) << std::hex << r.style;
        EXPECT_EQ(f.testFlag(Qt::WindowCloseButtonHint), r.close) << std::hex << r.style;
        EXPECT_EQ(f.testFlag(Qt::WindowMinimizeButtonHint), r.minimise) << std::hex << r.style;
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint)) << std::hex << r.style;
        // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
        EXPECT_EQ(qt_window(d)->minimumSize(), qt_window(d)->maximumSize()) << "a fixed size";
        DestroyWindow(d);
    }
}

TEST_F(Dialog, ControlsArePlacedInDialogUnitsOfTheDialogFont)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    QWidget* w = qt_widget(d);
    const QFontMetrics fm(w->font());
    // The horizontal base unit is the average width of the 52 letters. Dividing by 26 gives twice
    // the average, and adding 1 before halving rounds it: an advance of 312 gives 12, then 13 / 2
    // = 6.
    const int bx = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int by = fm.height();
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // font height. Adding half the divisor rounds to nearest: 13 units at base 6 give (78 + 2) / 4
    // = 20 pixels.
    auto px = [](int v, int base) { return (v * base + 2) / 4; };
    auto py = [](int v, int base) { return (v * base + 4) / 8; };
    // The template's size is that of the client area; QWidget::size() leaves out the window frame,
    // so the two compare directly.
    EXPECT_EQ(w->size(), QSize(px(218, bx), py(160, by)));
    struct row {
        int id, x, y, cx, cy;
    };
    for (const row r : {row{1001, 13, 18, 52, 9}, row{1003, 13, 104, 51, 10}, row{1019, 165, 20, 10, 118},
                        row{1018, 155, 143, 29, 9}}) {
        EXPECT_EQ(qt_widget(GetDlgItem(d, r.id))->geometry(),
                  QRect(px(r.x, bx), py(r.y, by), px(r.cx, bx), py(r.cy, by)))
            << r.id;
    }
    EXPECT_EQ(w->font().pointSize(), 8) << "the template's font size";
    EXPECT_EQ(qt_widget(GetDlgItem(d, 1001))->font(), w->font()) << "controls use the dialog font";
}

TEST_F(Dialog, AClickChecksTheRadioClearsItsGroupAndSendsItsId)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    // Gives each group a known checked button, 1001 and 1005, so the first click can show one
    // group changing while the other keeps its state.
    CheckRadioButton(d, 1000, 1002, 1001);
    CheckRadioButton(d, 1003, 1005, 1005);
    struct row {
        int click;
        bool on_text;              // on the end of the label, else on the indicator
        std::vector<bool> group1;  // 1001 1002 1000
        std::vector<bool> group2;  // 1004 1005 1003
    };
    // The rows build on each other: each expects the state left by the clicks before it. The first
    // moves group 1 from 1001 to 1002 and leaves 1005 checked; group 2 changes only from the
    // fourth row on.
    const row rows[] = {
        {1002, false, {false, true, false}, {false, true, false}},
        {1000, true, {false, false, true}, {false, true, false}},
        {1000, false, {false, false, true}, {false, true, false}},  // clicking the checked one keeps it
        {1004, true, {false, false, true}, {true, false, false}},
        {1003, false, {false, false, true}, {false, false, true}},
    };
    for (const row& r : rows) {
        d_log.clear();
        QAbstractButton* b = button(d, r.click);
        const QRect text = win32_text_rect(GetDlgItem(d, r.click));
        // Aims 2 pixels inside the right end of the label, or at x = 6 on the indicator. A text
        // starting at 16 and 40 wide is clicked at 54. Both spots must act on the button.
        const int x = r.on_text ? text.left() + QFontMetrics(b->font()).horizontalAdvance(b->text()) - 2 : 6;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(x, b->height() / 2));
        EXPECT_EQ(checks(d, {1001, 1002, 1000}), r.group1) << r.click;
        EXPECT_EQ(checks(d, {1004, 1005, 1003}), r.group2) << r.click;
        const auto c = d_messages(WM_COMMAND);
        // One notification per click: the button that loses its check sends none, and clicking the
        // one already checked still sends its own.
        ASSERT_EQ(c.size(), 1u) << r.click;
        EXPECT_EQ(LOWORD(c[0].wparam), r.click);
        EXPECT_EQ(HIWORD(c[0].wparam), BN_CLICKED);
        EXPECT_EQ(reinterpret_cast<HWND>(c[0].lparam), GetDlgItem(d, r.click));
        EXPECT_EQ(IsDlgButtonChecked(d, r.click), BST_CHECKED);
    }
}

TEST_F(Dialog, CheckRadioButtonChecksOneOfTheRangeWithoutNotifying)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    // Checks a button outside the range used next, so an unwanted change there would show. It
    // comes before the clear, so the log covers just the calls under test.
    CheckRadioButton(d, 1003, 1005, 1004);
    d_log.clear();
    ASSERT_TRUE(CheckRadioButton(d, 1000, 1002, 1002));
    EXPECT_EQ(checks(d, {1000, 1001, 1002}), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(checks(d, {1003, 1004, 1005}), (std::vector<bool>{false, true, false}))
        << "outside the range nothing changes";
    CheckRadioButton(d, 1000, 1002, 1000);
    EXPECT_EQ(checks(d, {1000, 1001, 1002}), (std::vector<bool>{true, false, false}));
    // Covers both calls since the clear, the move to 1002 and the move back to 1000. Unlike a
    // click, setting the state from the program is silent.
    EXPECT_TRUE(d_messages(WM_COMMAND).empty());
}

TEST_F(Dialog, ArrowKeysMoveWithinARadioGroupAndTabVisitsTheTabStops)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    QWidget* w = qt_widget(d);
    w->activateWindow();
    // The keys below go to QApplication::focusWidget(), which is null while no window of the
    // application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    CheckRadioButton(d, 1000, 1002, 1001);
    button(d, 1001)->setFocus();
    struct row {
        int key;
        int lands_on;
    };
    // group order is template order: 1001, 1002, 1000, wrapping around
    for (const row r : {row{Qt::Key_Down, 1002}, row{Qt::Key_Down, 1000}, row{Qt::Key_Down, 1001},
                        row{Qt::Key_Up, 1000}, row{Qt::Key_Left, 1002}}) {
        // Each key starts from where the last one landed: 1002, 1000, 1001, then Up wraps back to
        // 1000 and Left goes on to 1002.
        d_log.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(r.key));
        EXPECT_EQ(QApplication::focusWidget(), button(d, r.lands_on)) << r.lands_on;
        EXPECT_EQ(IsDlgButtonChecked(d, r.lands_on), BST_CHECKED);
        const auto c = d_messages(WM_COMMAND);
        // An arrow key moves the focus and the check together and reports it like one click on the
        // button it lands on.
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(LOWORD(c[0].wparam), r.lands_on);
    }
    EXPECT_EQ(IsDlgButtonChecked(d, 1001), BST_UNCHECKED);
    // Starts from a known tab stop. With only two in the template, Tab goes from 1019 to 1022 and
    // then wraps to 1019, passing over everything between.
    SetFocus(GetDlgItem(d, 1019));
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1019));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1022)) << "radio buttons are no tab stops";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1019));
}

TEST_F(Dialog, ScrollBarActionsBecomeRequestsAndTheProgramSetsThePosition)
{
    // Captured by reference, so the loop below can switch the program from ignoring requests to
    // obeying them without a new hook.
    bool follow = false;
    d_hook = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<INT_PTR> {
        if (m != WM_VSCROLL || !follow)
            return std::nullopt;
        HWND sb = reinterpret_cast<HWND>(l);
        int p = GetScrollPos(sb, SB_CTL);
        // The low word is the request code. For the two thumb codes the high word carries the
        // position, which is why the 32000 limit matters: it fits in 16 bits.
        switch (LOWORD(w)) {
        case SB_LINEUP: p -= 1; break;
        case SB_LINEDOWN: p += 1; break;
        // The page of 1600 is the program's choice and not a property of the bar, so 16000 becomes
        // 14400 here and 17600 for a page down.
        case SB_PAGEUP: p -= 1600; break;
        case SB_PAGEDOWN: p += 1600; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: p = HIWORD(w); break;
        case SB_TOP: p = 0; break;
        case SB_BOTTOM: p = 32000; break;
        // Other codes, such as SB_ENDSCROLL, are answered without touching the position.
        default: return 1;
        }
        SetScrollPos(sb, SB_CTL, p, TRUE);
        return 1;
    };
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    HWND sb = GetDlgItem(d, 1019);
    SetScrollRange(sb, SB_CTL, 0, 32000, FALSE);
    SetScrollPos(sb, SB_CTL, 16000, TRUE);
    QScrollBar* q = bar(d, 1019);
    EXPECT_EQ(q->minimum(), 0);
    EXPECT_EQ(q->maximum(), 32000);
    EXPECT_EQ(q->value(), 16000);
    struct row {
        QAbstractSlider::SliderAction action;
        WORD code;
        int followed;  // position when the program follows the request
    };
    const row rows[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN, 16001},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP, 15999},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN, 17600},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP, 14400},
        {QAbstractSlider::SliderToMinimum, SB_TOP, 0},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM, 32000},
    };
    // The same actions run twice. When ignored, the bar must still read 16000; when followed, it
    // must read what the hook set.
    for (bool f : {false, true}) {
        follow = f;
        for (const row& r : rows) {
            // Each row starts from 16000 again, so the expected positions do not depend on the
            // order of the rows.
            SetScrollPos(sb, SB_CTL, 16000, TRUE);
            d_log.clear();
            // In plain Qt this action would move the slider by itself. Here it may only produce a
            // request, and the value changes solely through SetScrollPos.
            q->triggerAction(r.action);
            const auto v = d_messages(WM_VSCROLL);
            // A triggered action gives a single message with no SB_ENDSCROLL after it, unlike a
            // key press, which gives two.
            ASSERT_EQ(v.size(), 1u) << r.code;
            EXPECT_EQ(LOWORD(v[0].wparam), r.code);
            EXPECT_EQ(reinterpret_cast<HWND>(v[0].lparam), sb);
            const int expected = f ? r.followed : 16000;
            EXPECT_EQ(q->value(), expected) << "code " << r.code << (f ? " followed" : " ignored");
            EXPECT_EQ(GetScrollPos(sb, SB_CTL), expected);
        }
    }
}

TEST_F(Dialog, DraggingTheThumbTracksThenPositionsThenEnds)
{
    int program_pos = 0;
    d_hook = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<INT_PTR> {
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBPOSITION) {
            // Half the dropped position differs from where the mouse left the thumb, so the last
            // check can tell the two apart: a drop at 8000 must end with the bar at 4000.
            program_pos = HIWORD(w) / 2;  // the program chooses another position
            SetScrollPos(reinterpret_cast<HWND>(l), SB_CTL, program_pos, TRUE);
        }
        return std::nullopt;
    };
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    HWND sb = GetDlgItem(d, 1022);
    SetScrollRange(sb, SB_CTL, 0, 32000, FALSE);
    SetScrollPos(sb, SB_CTL, 0, TRUE);
    QScrollBar* q = bar(d, 1022);
    // Describes the bar to its style so that the style can say where the thumb is. initFrom()
    // fills in only the general widget state; range, position, steps and orientation have to be
    // copied by hand or the rectangle would be wrong.
    QStyleOptionSlider opt;
    opt.initFrom(q);
    opt.subControls = QStyle::SC_All;
    opt.orientation = q->orientation();
    opt.minimum = q->minimum();
    opt.maximum = q->maximum();
    opt.sliderPosition = q->sliderPosition();
    opt.sliderValue = q->value();
    opt.singleStep = q->singleStep();
    opt.pageStep = q->pageStep();
    const QRect thumb = q->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, q);
    ASSERT_TRUE(thumb.isValid());
    const QPoint start = thumb.center();
    const QPoint end = start + QPoint(0, 25);
    d_log.clear();
    send_mouse(q, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No button changes during a move, so the left one appears only among the buttons held. The
    // release below is the reverse: it names the left button and holds none.
    send_mouse(q, QEvent::MouseMove, start + QPoint(0, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    send_mouse(q, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    send_mouse(q, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const auto v = d_messages(WM_VSCROLL);
    // Two moves give at least two tracking messages, followed by the final position and the end.
    ASSERT_GE(v.size(), 4u);
    std::vector<int> track;
    // Takes all but the last two messages, which are checked separately. With four entries it
    // reads 0 and 1.
    for (std::size_t i = 0; i + 2 < v.size(); ++i) {
        EXPECT_EQ(LOWORD(v[i].wparam), SB_THUMBTRACK);
        track.push_back(HIWORD(v[i].wparam));
    }
    // The mouse only moves down, so the reported positions may repeat but never fall.
    EXPECT_TRUE(std::is_sorted(track.begin(), track.end()));
    EXPECT_GT(track.front(), 0);
    EXPECT_EQ(LOWORD(v[v.size() - 2].wparam), SB_THUMBPOSITION);
    // The release reports the last tracked position and does not jump to a new one.
    EXPECT_EQ(HIWORD(v[v.size() - 2].wparam), track.back());
    EXPECT_EQ(LOWORD(v.back().wparam), SB_ENDSCROLL);
    EXPECT_GT(program_pos, 0);
    EXPECT_EQ(q->value(), program_pos) << "after the drag the thumb shows the program's position";
}

TEST_F(Dialog, KeyboardOnAScrollBarRequestsThenEnds)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    HWND sb = GetDlgItem(d, 1019);
    SetScrollRange(sb, SB_CTL, 0, 32000, FALSE);
    // With 100 in a range of 0 to 32000, a bar that moved itself would show it for each of the six
    // keys, Home and Up included.
    SetScrollPos(sb, SB_CTL, 100, TRUE);
    struct row {
        Qt::Key key;
        WORD code;
    };
    for (const row r : {row{Qt::Key_Down, SB_LINEDOWN}, row{Qt::Key_Up, SB_LINEUP}, row{Qt::Key_PageDown, SB_PAGEDOWN},
                        row{Qt::Key_PageUp, SB_PAGEUP}, row{Qt::Key_Home, SB_TOP}, row{Qt::Key_End, SB_BOTTOM}}) {
        d_log.clear();
        QTest::keyClick(bar(d, 1019), r.key);
        const auto v = d_messages(WM_VSCROLL);
        // No hook is set, so the request goes unanswered, and the end message must follow all the
        // same.
        ASSERT_EQ(v.size(), 2u) << r.code;
        EXPECT_EQ(LOWORD(v[0].wparam), r.code);
        EXPECT_EQ(LOWORD(v[1].wparam), SB_ENDSCROLL);
        EXPECT_EQ(GetScrollPos(sb, SB_CTL), 100) << "the unhandled request moves nothing";
    }
}

TEST_F(Dialog, ScrollRangeAndPositionAreClampedAndReportThePreviousPosition)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    HWND sb = GetDlgItem(d, 1019);
    ASSERT_TRUE(SetScrollRange(sb, SB_CTL, 0, 32000, FALSE));
    struct row {
        int set, previous, stored;
    };
    int prev = 0;
    // Each row's previous value is what the row before it stored, not what it asked for: 40000 is
    // stored as 32000, and that is what the call with -5 returns. The last row leaves the bar at
    // its maximum for the narrowing below.
    for (const row r : {row{16000, 0, 16000}, row{40000, 16000, 32000}, row{-5, 32000, 0}, row{32000, 0, 32000}}) {
        EXPECT_EQ(SetScrollPos(sb, SB_CTL, r.set, TRUE), r.previous);
        EXPECT_EQ(GetScrollPos(sb, SB_CTL), r.stored);
        EXPECT_EQ(bar(d, 1019)->value(), r.stored);
        prev = r.stored;
    }
    SetScrollRange(sb, SB_CTL, 0, 100, TRUE);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 100) << "a narrower range clamps " << prev;
    // Starting values outside the expected range reveal an output that was not written.
    int lo = -1, hi = -1;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(SetScrollPos(GetDlgItem(d, 1018), SB_CTL, 5, TRUE), 0) << "not a scroll bar";
}

TEST_F(Dialog, ShowWindowHidesAndShowsControls)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    for (int id : {1019, 1020, 1018}) {
        HWND c = GetDlgItem(d, id);
        // ShowWindow returns whether the window was visible before the call, so hiding gives true
        // and the following show gives false.
        EXPECT_TRUE(ShowWindow(c, SW_HIDE)) << "was visible";
        EXPECT_TRUE(qt_widget(c)->isHidden());
        EXPECT_FALSE(IsWindowVisible(c));
        EXPECT_FALSE(ShowWindow(c, SW_SHOW));
        EXPECT_TRUE(IsWindowVisible(c));
    }
    ShowWindow(d, SW_HIDE);
    // Hidden while its dialog is hidden too, so the control's own state must be remembered apart
    // from its parent's. 1022 was never hidden itself and comes back with the dialog.
    ShowWindow(GetDlgItem(d, 1021), SW_HIDE);
    ShowWindow(d, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1021))) << "hidden controls stay hidden";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1022)));
}

TEST_F(Dialog, TextsOfControlsAndCaption)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(SetDlgItemTextA(d, 1018, "10000.0000"));
    EXPECT_EQ(qobject_cast<QLabel*>(qt_widget(GetDlgItem(d, 1018)))->text(), "10000.0000");
    SetDlgItemTextA(d, 1020, "Cmuc");
    char buf[32];
    GetDlgItemTextA(d, 1020, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "Cmuc");
    SetWindowTextA(GetDlgItem(d, 1001), "degré 6-6");
    EXPECT_EQ(button(d, 1001)->text(), QString::fromUtf8("degré 6-6"));
    // Drops the creation messages, so the count below belongs to the caption change alone.
    d_log.clear();
    ASSERT_TRUE(SetWindowTextA(d, "Lissage en C2 par dernier ascenseur"));
    EXPECT_EQ(d_messages(WM_SETTEXT).size(), 1u) << "the dialog procedure sees the caption change";
    EXPECT_EQ(qt_widget(d)->windowTitle(), "Lissage en C2 par dernier ascenseur");
    // The caption has 35 characters and the buffer 32 bytes, so the copy is cut to 31 plus the
    // terminator.
    GetWindowTextA(d, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), std::string("Lissage en C2 par dernier ascenseur").substr(0, 31));
    EXPECT_FALSE(SetDlgItemTextA(d, 4242, "x"));
}

TEST_F(Dialog, CloseBoxSendsCancelAndAnUnhandledCancelKeepsTheDialog)
{
    HWND d = make_dialog();
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    d_log.clear();
    // Closing the widget stands in for a click on the close box.
    qt_widget(d)->close();
    // The procedure answers WM_CLOSE with 0, and the default handling turns that into a command
    // with IDCANCEL. Since that is unhandled as well, nothing destroys or hides the dialog.
    ASSERT_EQ(d_log.size(), 2u);
    EXPECT_EQ(d_log[0].msg, WM_CLOSE);
    EXPECT_EQ(d_log[1].msg, WM_COMMAND);
    EXPECT_EQ(LOWORD(d_log[1].wparam), IDCANCEL);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(qt_widget(d)->isVisible());
}

TEST_F(Dialog, DialogMessagesAreRecognisedByTheDialogOnly)
{
    HWND main = make_window();
    HWND d = make_dialog();
    ASSERT_TRUE(main && d);
    // Addressed to a child of the dialog, this counts as a dialog message and is dispatched at
    // once, so the label changes without a message loop.
    MSG to_control{GetDlgItem(d, 1020), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("posté"), 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(d, &to_control));
    EXPECT_EQ(qobject_cast<QLabel*>(qt_widget(GetDlgItem(d, 1020)))->text(), QString::fromUtf8("posté"));
    d_log.clear();
    MSG to_dialog{d, WM_USER + 3, 1, 2, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(d, &to_dialog));
    EXPECT_EQ(d_messages(WM_USER + 3).size(), 1u);
    // Emptied so that any entry found below can only come from the message to the main window.
    g_log.clear();
    MSG to_main{main, WM_USER + 4, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(d, &to_main));
    EXPECT_TRUE(g_log.empty()) << "not dispatched by the dialog";
}

TEST_F(Dialog, CommandsSentBetweenWindowsRunSynchronously)
{
    // Declared before the hook, which captures it by reference, and assigned once the window
    // exists. The hook reads it only when command 1007 arrives, after both windows are made.
    HWND main = nullptr;
    std::vector<std::string> order;
    d_hook = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<INT_PTR> {
        if (m == WM_COMMAND && LOWORD(w) == 1007) {
            order.push_back("dialog in");
            // The call returns only after the main window has processed the command, which puts
            // "main" between the two dialog entries.
            SendMessageA(main, WM_COMMAND, 15, 0);
            order.push_back("dialog out");
            return 1;
        }
        return std::nullopt;
    };
    g_hook = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND && LOWORD(w) == 15)
            order.push_back("main");
        return std::nullopt;
    };
    main = make_window();
    HWND d = make_dialog();
    ASSERT_TRUE(main && d);
    // The 1 is the hook's own answer, passed back through SendMessageA.
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, 1007, 0), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog in", "main", "dialog out"}));
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, 4000, 0), 0) << "unhandled commands give 0";
}

// The same average letter width as in the placement test: an advance of 286 gives 11, then (11 +
// 1) / 2 = 6.
int letters_unit(const QFont& f)
{
    const QFontMetrics fm(f);
    return (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
}

// Qt reports 0 for a font with no stretch set; it counts as the normal 100 so that fonts can be
// compared.
int stretch_of(const QFont& f)
{
    return f.stretch() > 0 ? f.stretch() : 100;
}

TEST_F(Dialog, AMissingDialogFontIsReplacedAtTheClassicProportions)
{
    // Taken from the font Qt actually resolved, so this family is present on whatever machine runs
    // the test. The substitute rows rely on "MS Sans Serif" not being there.
    const QString installed = QFontInfo(QApplication::font()).family();
    struct row {
        std::string face;
        int points;
        bool substitute;
    };
    const row rows[] = {
        {"MS Sans Serif", 8, true},
        {"MS Sans Serif", 12, true},
        {installed.toStdString(), 8, false},
    };
    for (const row& r : rows) {
        DIALOG_RESOURCE t = make_template();
        t.font_name = r.face;
        t.font_size = r.points;
        RegisterDialogResource(110, t);
        HWND d = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(110), nullptr, test_dlg_proc, 0);
        ASSERT_NE(d, nullptr) << r.face;
        const QFont f = qt_widget(d)->font();
        EXPECT_EQ(f.pointSize(), r.points) << r.face;
        const int unit = letters_unit(f);
        if (r.substitute) {
            // an 8-point classic font: 11 pixels high, horizontal base unit 6
            const int em = QFontInfo(f).pixelSize();
            // Scales 6 / 11 to the real pixel size, rounded to nearest: 11 pixels give 71 / 11 =
            // 6, and 16 give 101 / 11 = 9.
            EXPECT_EQ(unit, (em * 6 + 5) / 11) << r.face << " " << r.points;
            if (r.points == 8) {
                // Stricter than the proportion alone: at 8 points only a pixel size of 11 yields
                // 6, as 10 gives 5 and 12 gives 7.
                EXPECT_EQ(unit, 6);
            }
        } else {
            EXPECT_EQ(QFontInfo(f).family(), installed);
            EXPECT_EQ(stretch_of(f), 100) << "an installed face is used as it is";
        }
        // The layout must use the unit of the font finally chosen: 218 units at 6 make (1308 + 2)
        // / 4 = 327 pixels.
        EXPECT_EQ(qt_widget(d)->width(), (218 * unit + 2) / 4) << r.face << " " << r.points;
        DestroyWindow(d);
    }
}

TEST_F(Dialog, ATextTooWideForItsControlIsCondensedToFit)
{
    DIALOG_RESOURCE t = make_template();
    // Both controls are made too narrow for their texts. At a base unit of 6, the 22 units of the
    // label come to 33 pixels.
    t.controls = {{"button", "degré 65..6 minL-C", 1017, 83, 138, 45, 10, RADIO | WS_GROUP},
                  {"static", "10000.0000", 1018, 155, 143, 22, 9, SS_CENTER}};
    RegisterDialogResource(112, t);
    HWND d = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(112), nullptr, test_dlg_proc, 0);
    ASSERT_NE(d, nullptr);
    const QFont dialog_font = qt_widget(d)->font();
    for (int id : {1017, 1018}) {
        HWND h = GetDlgItem(d, id);
        char buf[64];
        GetWindowTextA(h, buf, sizeof buf);
        const QString text = QString::fromUtf8(buf);
        // A precondition: if the text fitted already, the checks below would prove nothing.
        // Measuring with TextShowMnemonic keeps an ampersand prefix from counting as width.
        ASSERT_GT(QFontMetrics(dialog_font).size(Qt::TextShowMnemonic, text).width(), win32_text_rect(h).width())
            << id << ": too wide in the dialog font";
        const QFont drawn = win32_text_font(h);
        // Compared with the dialog font's stretch and not with 100, because a substituted dialog
        // font may already be stretched.
        EXPECT_LT(stretch_of(drawn), stretch_of(dialog_font)) << id;
        EXPECT_LE(QFontMetrics(drawn).size(Qt::TextShowMnemonic, text).width(), win32_text_rect(h).width()) << id;
    }
    // a short text again is drawn in the dialog font
    SetDlgItemTextA(d, 1018, "1.0");
    EXPECT_EQ(stretch_of(win32_text_font(GetDlgItem(d, 1018))), stretch_of(dialog_font));
}

TEST_F(Dialog, AGroupBoxFrameRunsAtHalfTheTitleHeightUnderItsTitle)
{
    // two group boxes laid out as in the scheme dialog, each with its first radio
    DIALOG_RESOURCE t = make_template();
    t.controls = {
        {"button", "N-segments std.", 2001, 7, 120, 62, 36, BS_GROUPBOX},
        {"button", "N-segments opt.", 2002, 78, 8, 74, 148, BS_GROUPBOX},
        {"button", "degré 64..45", 1007, 13, 129, 53, 10, RADIO | WS_GROUP},
        {"button", "degré 54..46", 1008, 13, 141, 53, 10, RADIO},
        {"button", "degré 6 minC", 1009, 83, 20, 56, 10, RADIO},
    };
    RegisterDialogResource(113, t);
    HWND d = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(113), nullptr, test_dlg_proc, 0);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    pump();
    struct row {
        int group;
        int first_control;  // the first control placed in it
    };
    for (const row r : {row{2001, 1007}, row{2002, 1009}}) {
        HWND g = GetDlgItem(d, r.group);
        QWidget* w = qt_widget(g);
        ASSERT_NE(w, nullptr);
        const int title_h = QFontMetrics(w->font()).height();
        const int top = win32_group_frame_top(g);
        // The line runs through the middle of the title: a title 13 pixels high puts it at 6.
        EXPECT_EQ(top, title_h / 2) << r.group;
        const QRect title = win32_text_rect(g);
        EXPECT_EQ(title.top(), 0) << r.group;
        EXPECT_GT(title.left(), 2) << r.group << ": the title starts near the left";
        // the first control lies below the title
        const QRect c = qt_widget(GetDlgItem(d, r.first_control))->geometry();
        // The title is measured inside the group box and the radio inside the dialog, so the box's
        // own top is added. With a font 13 pixels high, 1007 starts at 210 and its box at 195.
        EXPECT_GT(c.top(), w->geometry().top() + title.bottom()) << r.group;

        const QImage img = w->grab().toImage();
        ASSERT_FALSE(img.isNull());
        // One title height below the line and halfway across, this point lies clear of both title
        // and frame. The radios are not in the picture, since they are siblings of the box and not
        // its children.
        const QRgb background = img.pixel(w->width() / 2, top + title_h);  // inside the frame
        // Any difference from the background counts as a line, so the test does not depend on the
        // style's frame colours.
        const auto is_line = [&](int x, int y) { return img.pixel(x, y) != background; };
        EXPECT_TRUE(is_line(1, top)) << r.group << ": the top line left of the title";
        EXPECT_TRUE(is_line(title.right() + 6, top)) << r.group << ": and right of it";
        EXPECT_TRUE(is_line(0, (top + w->height()) / 2)) << r.group << ": the left side";
        // One pixel left of the text the line must already be interrupted, so the gap is slightly
        // wider than the title itself.
        EXPECT_FALSE(is_line(title.left() - 1, top)) << r.group << ": the title is drawn over the line";
        for (int y = 0; y < top; ++y)
            EXPECT_FALSE(is_line(1, y)) << r.group << ": nothing above the line, y " << y;
    }
}

}  // namespace
