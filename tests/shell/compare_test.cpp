// Comparing with a reference in the program: the menu and its dialog, the
// reference's colour in the copy and the SVG picture, the document, undo.
#include "files_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "support/editor_compare.h"
#include "support/modal.h"

using Compare = Files;

namespace {

int reference_pixels_of_copy()
{
    send_command(shell().main, CMD_COPY);
    return pixels_of(clipboard_png(), reference_rgb());
}

// "Comparer avec…" with `act` run in its dialog, which then ends by `button`.
void compare_through_dialog(int button, const std::function<void(HWND)>& act = {})
{
    bool shown = false;
    on_next_modal<QWidget>([&](QWidget* w) {
        HWND dlg = hwnd_of(w);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(window_text(dlg), "Comparer avec");
        if (act)
            act(dlg);
        send_command(dlg, button);
    });
    send_command(shell().main, CMD_COMPARE);
    EXPECT_TRUE(shown);
}

std::vector<double> values_of(const calc_settings& s)
{
    return {double(s.start_code), double(s.end_code), double(s.cont_type), double(s.bi_option),
            double(s.tri_option), double(s.n_option),  s.c1n1,              s.cmuc,
            s.cliss};
}

// The checked ids among first..last of a dialog.
std::vector<int> checked_in(HWND dlg, int first, int last)
{
    std::vector<int> out;
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED)
            out.push_back(id);
    return out;
}

void click(HWND dlg, int id)
{
    CheckRadioButton(dlg, id, id, id);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
}

void scroll_to(HWND dlg, int bar, int pos)
{
    SendMessageA(dlg, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), LPARAM(GetDlgItem(dlg, bar)));
}

// The reference as set_reference computes it with s on a copy of the work.
editor_copy reference_computed_with(const calc_settings& s)
{
    editor_state copy;
    load_document(copy, document_of(shell().ed));
    set_reference(copy, s);
    EXPECT_TRUE(copy.reference_ok);
    return copy_traj(copy.reference);
}

}  // namespace

TEST_F(Compare, MenuCopySvgAndUndo)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 240}});
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(reference_pixels_of_copy(), 0);

    // The settings in force: the reference is the curve itself, hidden
    // under it but for the ends of the comparison segment.
    compare_through_dialog(IDOK);
    ASSERT_TRUE(shell().ed.reference_on);
    EXPECT_TRUE(menu_checked(CMD_COMPARE));
    EXPECT_LT(shell().ed.reference_distance.distance, 1e-9);

    // A change of scheme compares before and after.
    send_command(main, CMD_C3);
    ASSERT_EQ(shell().ed.cont_cmd, CMD_C3);
    ASSERT_TRUE(shell().ed.reference_ok);
    EXPECT_GT(shell().ed.reference_distance.distance, 1.0);
    // the status line gives the distance and both lengths
    EXPECT_NE(status_text().find("écart max "), std::string::npos) << status_text();
    EXPECT_NE(status_text().find(" · longueurs "), std::string::npos) << status_text();
    EXPECT_GT(reference_pixels_of_copy(), 100);
    char blue[8];
    std::snprintf(blue, sizeof blue, "#%06x", pen_rgb(PEN_REFERENCE));
    // the SVG export draws the reference in its colour
    EXPECT_NE(svg_of_work(shell().ed).find(std::string("stroke=\"") + blue + "\""), std::string::npos);

    // Undo: first the scheme, then the comparison itself.
    send_command(main, CMD_UNDO);
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C2);
    EXPECT_TRUE(shell().ed.reference_on);
    EXPECT_LT(shell().ed.reference_distance.distance, 1e-9);
    send_command(main, CMD_UNDO);
    EXPECT_FALSE(shell().ed.reference_on);
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    send_command(main, CMD_REDO);
    EXPECT_TRUE(shell().ed.reference_on);
    EXPECT_TRUE(menu_checked(CMD_COMPARE));

    send_command(main, CMD_NO_COMPARE);
    EXPECT_FALSE(shell().ed.reference_on);
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(reference_pixels_of_copy(), 0);
}

// The dialog starts from the settings in force (its radios, the weight
// shown); OK without a change compares with them.
TEST_F(Compare, TheDialogStartsFromTheSettingsInForce)
{
    make_work();  // C3, "degré 65..6 minC" with its C1N1 moved, start tangent
    const calc_settings in_force = settings_in_force(shell().ed);
    ASSERT_EQ(in_force.cont_type, continuity_type_of(CMD_C3));
    compare_through_dialog(IDOK, [&](HWND dlg) {
        EXPECT_EQ(checked_in(dlg, IDC_COMPARE_TYPE, IDC_COMPARE_TYPE_LAST),
                  (std::vector<int>{IDC_COMPARE_TYPE + in_force.cont_type}));
        EXPECT_EQ(checked_in(dlg, IDC_BI_N, IDC_BI_65), (std::vector<int>{IDC_BI_N + in_force.bi_option}));
        EXPECT_EQ(checked_in(dlg, IDC_TRI_N, IDC_TRI_645), (std::vector<int>{IDC_TRI_N + in_force.tri_option}));
        EXPECT_EQ(checked_in(dlg, IDC_N_FIRST, IDC_N_LAST), (std::vector<int>{IDC_N_656MINC}));
        EXPECT_EQ(item_text(dlg, IDC_WEIGHT_LABEL), "C1N1");
        EXPECT_EQ(item_text(dlg, IDC_WEIGHT_VALUE), format_weight(in_force.c1n1));
        EXPECT_EQ(GetScrollPos(GetDlgItem(dlg, IDC_WEIGHT_BAR), SB_CTL), pos_from_c1n1(in_force.c1n1));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_CLISS_BAR))) << "no Cliss outside smoothing";
    });
    ASSERT_TRUE(shell().ed.reference_on);
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(in_force));
    EXPECT_LT(shell().ed.reference_distance.distance, 1e-9);
}

// OK with other settings picked computes the reference with them (as
// set_reference does on the same work, to the bit); the scheme radios
// follow the scheme dialog's rule (a scheme under C2 picks C3 of the
// family, a plain scheme under C3 smoothing picks C3); the bars move the
// weights. Cancel, whatever was picked, leaves the comparison and the
// steps as they were. The reference's settings go through the document,
// and undo takes each comparison back.
TEST_F(Compare, OkComputesTheReferenceWithThePickedSettingsAndCancelChangesNothing)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 240}});
    ASSERT_EQ(shell().ed.cont_cmd, CMD_C2);
    const calc_settings in_force = settings_in_force(shell().ed);
    const std::size_t steps = shell().history.undo_steps.size();

    // Cancel while not comparing
    compare_through_dialog(IDCANCEL, [](HWND dlg) {
        click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C3_SMOOTH));
        scroll_to(dlg, IDC_CLISS_BAR, 3000);
    });
    EXPECT_FALSE(shell().ed.reference_on);
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(shell().history.undo_steps.size(), steps);

    // C3 smoothing with "degré 6 minL-C" and its weights moved
    calc_settings want = in_force;
    want.cont_type = continuity_type_of(CMD_C3_SMOOTH);
    want.n_option = IDC_N_6MINLC - IDC_N_FIRST;
    want.bi_option = IDC_BI_65 - IDC_BI_N;
    want.cmuc = unit_from_pos(8000);
    want.cliss = unit_from_pos(3000);
    compare_through_dialog(IDOK, [&](HWND dlg) {
        // a scheme under C2 smoothing picks C3 smoothing
        click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C2_SMOOTH));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_CLISS_BAR)));
        click(dlg, IDC_BI_65);
        EXPECT_EQ(checked_in(dlg, IDC_COMPARE_TYPE, IDC_COMPARE_TYPE_LAST),
                  (std::vector<int>{IDC_COMPARE_TYPE + continuity_type_of(CMD_C3_SMOOTH)}));
        // a plain N-scheme under C3 smoothing picks C3; back to C3 smoothing
        // the mixed scheme is taken
        click(dlg, IDC_N_FIRST);
        EXPECT_EQ(checked_in(dlg, IDC_COMPARE_TYPE, IDC_COMPARE_TYPE_LAST),
                  (std::vector<int>{IDC_COMPARE_TYPE + continuity_type_of(CMD_C3)}));
        click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C3_SMOOTH));
        EXPECT_EQ(checked_in(dlg, IDC_N_FIRST, IDC_N_LAST), (std::vector<int>{IDC_N_6MINLC}));
        EXPECT_EQ(item_text(dlg, IDC_WEIGHT_LABEL), "Cmuc");
        scroll_to(dlg, IDC_WEIGHT_BAR, 8000);
        scroll_to(dlg, IDC_CLISS_BAR, 3000);
        EXPECT_EQ(item_text(dlg, IDC_WEIGHT_VALUE), format_weight(want.cmuc));
        EXPECT_EQ(item_text(dlg, IDC_CLISS_VALUE), format_weight(want.cliss));
    });
    ASSERT_TRUE(shell().ed.reference_on);
    ASSERT_TRUE(shell().ed.reference_ok);
    EXPECT_TRUE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(want));
    EXPECT_EQ(editor_difference(copy_traj(shell().ed.reference), reference_computed_with(want)), "");
    EXPECT_GT(shell().ed.reference_distance.distance, 1e-6);
    EXPECT_EQ(values_of(shell().ed.settings), values_of(in_force)) << "the main settings are left alone";
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);

    // Cancel while comparing keeps the reference as it is
    const editor_copy reference = copy_traj(shell().ed.reference);
    compare_through_dialog(IDCANCEL, [](HWND dlg) { click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C2)); });
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(want));
    EXPECT_EQ(editor_difference(copy_traj(shell().ed.reference), reference), "");
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 1);

    // OK again changes the comparison: C2 tolerance, one more step
    calc_settings tol = in_force;
    tol.cont_type = continuity_type_of(CMD_C2_TOL);
    compare_through_dialog(IDOK, [](HWND dlg) { click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C2_TOL)); });
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(tol));
    EXPECT_EQ(shell().history.undo_steps.size(), steps + 2);

    // the document keeps the reference's settings
    const std::string path = dir.filePath("compare.json").toStdString();
    ASSERT_TRUE(save_document(path));
    send_command(main, CMD_NO_COMPARE);
    ASSERT_FALSE(shell().ed.reference_on);
    ASSERT_TRUE(open_document(path));
    ASSERT_TRUE(shell().ed.reference_on);
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(tol));
    EXPECT_TRUE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(editor_difference(copy_traj(shell().ed.reference), reference_computed_with(tol)), "");

    // undo of a change of the comparison gives back its earlier settings
    ASSERT_TRUE(open_document(path));
    compare_through_dialog(IDOK, [](HWND dlg) { click(dlg, IDC_COMPARE_TYPE + continuity_type_of(CMD_C3)); });
    EXPECT_EQ(shell().ed.reference_settings.cont_type, continuity_type_of(CMD_C3));
    send_command(main, CMD_UNDO);
    EXPECT_EQ(values_of(shell().ed.reference_settings), values_of(tol));
    EXPECT_EQ(editor_difference(copy_traj(shell().ed.reference), reference_computed_with(tol)), "");
    send_command(main, CMD_REDO);
    EXPECT_EQ(shell().ed.reference_settings.cont_type, continuity_type_of(CMD_C3));
}
