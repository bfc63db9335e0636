// The scheme dialog as the user sees it: every label of template 101 whole
// in the font the layer draws it with.
#include "shell/resources.h"
#include "shell_fixture.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace {

int stretch_of(const QFont& f)
{
    return f.stretch() > 0 ? f.stretch() : 100;
}

QString text_of(HWND h)
{
    char buf[64];
    GetWindowTextA(h, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The text of a control fits the room the layer gives it.
void expect_whole(HWND h, const std::string& what)
{
    const QRect room = win32_text_rect(h);
    const int width = QFontMetrics(win32_text_font(h)).size(Qt::TextShowMnemonic, text_of(h)).width();
    EXPECT_LE(width, room.width()) << what;
    EXPECT_TRUE(qt_widget(h)->rect().contains(room)) << what;
}

}  // namespace

using DialogLayout = shell_fixture;

TEST_F(DialogLayout, EveryLabelOfTheSchemeDialogIsWhole)
{
    HWND d = dialog;
    // the texts the dialog gets while it runs, the widest of each static
    SetDlgItemTextA(d, IDC_WEIGHT_LABEL, "C1N1");
    SetDlgItemTextA(d, IDC_WEIGHT_VALUE, "10000.0000");
    SetDlgItemTextA(d, IDC_CLISS_VALUE, "0.0000");
    const QFont dialog_font = qt_widget(d)->font();
    int radios = 0;
    std::vector<std::string> group_titles;
    for (const DIALOG_CONTROL& c : schemes_dialog.controls) {
        if ((c.style & BS_TYPEMASK) == BS_GROUPBOX && c.class_name == "button")
            group_titles.push_back(c.text);
        if (c.class_name == "scrollbar" || c.id == IDC_STATIC)
            continue;
        HWND h = GetDlgItem(d, c.id);
        ASSERT_NE(h, nullptr) << c.text;
        expect_whole(h, c.text);
        if ((c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && c.class_name == "button") {
            ++radios;
            const QRect room = win32_text_rect(h);
            EXPECT_LE(room.left(), 13 + 4) << c.text << ": a classic indicator before the text";
            EXPECT_EQ(room.right(), qt_widget(h)->width() - 1) << c.text << ": the text may use the whole width";
            EXPECT_GE(stretch_of(win32_text_font(h)) * 10, stretch_of(dialog_font) * 9)
                << c.text << " is barely condensed";
        }
    }
    EXPECT_EQ(radios, 18);
    // the group boxes share the id -1: find them among the dialog's children
    std::size_t groups = 0;
    for (QWidget* w : qt_widget(d)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        HWND h = hwnd_of(w);
        if (h == nullptr)
            continue;
        const std::string text = text_of(h).toStdString();
        if (std::find(group_titles.begin(), group_titles.end(), text) == group_titles.end())
            continue;
        ++groups;
        expect_whole(h, text);
    }
    EXPECT_EQ(groups, group_titles.size());
}

// A radio label, with the focus rectangle drawn a pixel around it, stays
// inside its control and clear of the frame of the group box around it.
TEST_F(DialogLayout, RadioLabelsKeepClearOfTheirGroupFrames)
{
    HWND d = dialog;
    std::vector<QRect> frames;
    for (QWidget* w : qt_widget(d)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (HWND h = hwnd_of(w); h != nullptr && win32_group_frame_top(h) >= 0)
            frames.push_back(w->geometry());
    ASSERT_EQ(frames.size(), 4u);
    int radios = 0;
    for (const DIALOG_CONTROL& c : schemes_dialog.controls) {
        if (c.class_name != "button" || (c.style & BS_TYPEMASK) != BS_AUTORADIOBUTTON)
            continue;
        HWND h = GetDlgItem(d, c.id);
        const QRect control = qt_widget(h)->geometry();
        const QRect room = win32_text_rect(h);
        const int width = QFontMetrics(win32_text_font(h)).size(Qt::TextShowMnemonic, text_of(h)).width();
        EXPECT_LE(width + 2, room.width()) << c.text << ": room for the focus rectangle";
        const int text_end = control.left() + room.left() + width;  // first pixel after the text
        const auto frame = std::find_if(frames.begin(), frames.end(),
                                        [&](const QRect& f) { return f.contains(control.center()); });
        ASSERT_NE(frame, frames.end()) << c.text;
        // the frame's inner line is the second pixel from its right edge
        EXPECT_GE(frame->right() - 1 - text_end, 4) << c.text << " comes close to its group box frame";
        ++radios;
    }
    EXPECT_EQ(radios, 18);
}

// The limits dialog: every label, the check box, the buttons and the longest
// reason line whole in the layer's font.
TEST_F(DialogLayout, EveryLabelOfTheLimitsDialogIsWhole)
{
    HWND d = CreateDialogParamA(shell().instance, MAKEINTRESOURCEA(IDD_LIMITS), shell().main, limits_dlg_proc, 0);
    ASSERT_NE(d, nullptr);
    SetDlgItemTextA(d, IDC_LIMITS_AY, "-1");
    EXPECT_NE(item_text(d, IDC_LIMITS_REASON).find("accélération max. en y"), std::string::npos);
    std::vector<int> edits;
    for (const DIALOG_CONTROL& c : limits_dialog.controls)
        if (c.class_name == "edit")
            edits.push_back(c.id);
    int checked = 0;
    for (QWidget* w : qt_widget(d)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        HWND h = hwnd_of(w);
        if (h == nullptr || std::find(edits.begin(), edits.end(), GetDlgCtrlID(h)) != edits.end())
            continue;
        const std::string text = text_of(h).toStdString();
        expect_whole(h, text);
        ++checked;
    }
    EXPECT_EQ(checked, 9 + 1 + 1 + 3) << "labels, check box, reason, buttons";
    DestroyWindow(d);
}
