// The resource script writer: code page 1252 texts, quoting, and the script
// of a small menu and dialog.
#include <gtest/gtest.h>

#include <sstream>

#include "rc_script.h"
#include "shell/resources.h"

namespace {

// A refused text is checked by the return value alone, so what the output string holds after a
// refusal is left open.
TEST(RcScript, TextsAreEncodedInCodePage1252)
{
    // A hexadecimal escape takes in as many hex digits as follow it. "Fen\xEAtre" works because t
    // is not one; an expected text whose next letter is a to f or a digit would need the literal
    // split in two.
    const struct {
        const char* utf8;
        const char* cp1252;  // nullptr: refused
    } cases[] = {
        {"Fin", "Fin"},
        {"Fenêtre", "Fen\xEAtre"},
        {"Type continuité", "Type continuit\xE9"},
        {"Ouvrir…\tCtrl+O", "Ouvrir\x85\tCtrl+O"},
        {"€ Œ œ Ÿ", "\x80 \x8C \x9C \x9F"},
        {"ÿ", "\xFF"},
        {"", ""},
        {"\xE2\x82", nullptr},      // truncated sequence
        {"caf\xE9", nullptr},       // Latin-1, not UTF-8
        {"\xE2\x86\x92", nullptr},  // an arrow: not in the page
        {"日本", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh string per row keeps the result of one text from passing for that of the next.
        std::string out;
        EXPECT_EQ(encode_cp1252(c.utf8, out), c.cp1252 != nullptr) << c.utf8;
        if (c.cp1252 != nullptr) {
            EXPECT_EQ(out, c.cp1252) << c.utf8;
        }
    }
}

TEST(RcScript, TextsAreQuoted)
{
    // The C++ literals add their own layer of escapes. The row for c:\windows expects two
    // backslashes in the script, and an inner quote mark comes out as two quote marks. Tab and
    // newline become a backslash and a letter, while the other control characters listed are
    // refused. The byte EA passes unchanged, since the quoting works on text already in the code
    // page.
    const struct {
        const char* text;
        const char* quoted;  // nullptr: refused
    } cases[] = {
        {"Aide", "\"Aide\""},
        {"", "\"\""},
        {"Si l'option \"Cf. N-segm.\"", "\"Si l'option \"\"Cf. N-segm.\"\"\""},
        {"c:\\windows", "\"c:\\\\windows\""},
        {"Copier\tCtrl+C", "\"Copier\\tCtrl+C\""},
        {"deux\nlignes", "\"deux\\nlignes\""},
        {"Fen\xEAtre", "\"Fen\xEAtre\""},
        {"\r", nullptr},
        {"a\x01", nullptr},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(quote_rc_text(c.text, out), c.quoted != nullptr) << c.text;
        if (c.quoted != nullptr) {
            EXPECT_EQ(out, c.quoted) << c.text;
        }
    }
}

TEST(RcScript, MenuScriptKeepsNestingOrderAndIds)
{
    // An entry with a nested list becomes a POPUP block and an entry with a number becomes a
    // MENUITEM with that id. The indentation grows by four spaces per level, so "Un", two popups
    // deep, starts after twelve.
    const MENU_RESOURCE menu = {
        {"Fenêtre", {{"Copier", 40001}, {"Sous-menu", {{"Un", 7}}}, {"Fin", 1}}},
        {"Aide", 100},
    };
    std::ostringstream out;
    std::string bad;
    ASSERT_TRUE(write_menu_rc(out, "MenuTest", menu, bad));
    // The comparison covers the whole script, so a change in spacing, order or line ends fails
    // here as much as a wrong id. The table is in UTF-8, but the script carries the single byte EA
    // for the accented letter.
    EXPECT_EQ(out.str(),
              "MenuTest MENU\n"
              "BEGIN\n"
              "    POPUP \"Fen\xEAtre\"\n"
              "    BEGIN\n"
              "        MENUITEM \"Copier\", 40001\n"
              "        POPUP \"Sous-menu\"\n"
              "        BEGIN\n"
              "            MENUITEM \"Un\", 7\n"
              "        END\n"
              "        MENUITEM \"Fin\", 1\n"
              "    END\n"
              "    MENUITEM \"Aide\", 100\n"
              "END\n");
}

TEST(RcScript, MenuItemStatesAndSeparators)
{
    // The optional third value is the state of the item. MF_DISABLED is written as INACTIVE and
    // MF_GRAYED as GRAYED, two distinct states in a menu script. The separator takes neither text
    // nor id.
    const MENU_RESOURCE menu = {
        {"Fichier",
         {{"Ouvrir…\tCtrl+O", 50, MF_GRAYED}, MENU_SEPARATOR, {"Marque", 30, MF_CHECKED}, {"Inerte", 31, MF_DISABLED}}},
    };
    std::ostringstream out;
    std::string bad;
    ASSERT_TRUE(write_menu_rc(out, "M", menu, bad));
    EXPECT_EQ(out.str(),
              "M MENU\n"
              "BEGIN\n"
              "    POPUP \"Fichier\"\n"
              "    BEGIN\n"
              "        MENUITEM \"Ouvrir\x85\\tCtrl+O\", 50, GRAYED\n"
              "        MENUITEM SEPARATOR\n"
              "        MENUITEM \"Marque\", 30, CHECKED\n"
              "        MENUITEM \"Inerte\", 31, INACTIVE\n"
              "    END\n"
              "END\n");
}

TEST(RcScript, AcceleratorScriptKeepsKeysModifiersAndOrder)
{
    // Keys are written as decimal codes: 'C' gives 67, VK_F1 gives 112 and '+' gives 43. An entry
    // without FVIRTKEY is a character and is marked ASCII. The modifiers follow a fixed order,
    // whatever the order of the flags in the table: FCONTROL | FSHIFT comes out as SHIFT, CONTROL.
    const ACCEL_RESOURCE table = {
        {FVIRTKEY | FCONTROL, 'C', 40001},     {FVIRTKEY, VK_F1, 100}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', 52},
        {FVIRTKEY | FALT | FNOINVERT, 'X', 1}, {0, '+', 41},
    };
    std::ostringstream out;
    std::string bad;
    ASSERT_TRUE(write_accelerators_rc(out, "AccelTest", table, bad));
    EXPECT_EQ(out.str(),
              "AccelTest ACCELERATORS\n"
              "BEGIN\n"
              "    67, 40001, VIRTKEY, CONTROL\n"
              "    112, 100, VIRTKEY\n"
              "    83, 52, VIRTKEY, SHIFT, CONTROL\n"
              "    88, 1, VIRTKEY, ALT, NOINVERT\n"
              "    43, 41, ASCII\n"
              "END\n");
    // The table is the one just accepted, so the refusal can come only from the name, which starts
    // with a digit.
    EXPECT_FALSE(write_accelerators_rc(out, "2Accel", table, bad));
}

TEST(RcScript, DialogScriptStatesEveryControlAsAVisibleChild)
{
    // The values after the caption are font size, typeface, x, y, width, height and style. A
    // control is given here as class, text, id, position, size and style, whereas the script puts
    // the text first and the style before the position.
    const DIALOG_RESOURCE dialog = {
        "Réglages",
        8,
        "MS Sans Serif",
        3,
        4,
        100,
        60,
        WS_CAPTION | DS_SETFONT,
        {
            {"button", "Choix", IDC_STATIC, 7, 7, 61, 50, BS_GROUPBOX},
            {"button", "degré 5-6", 1001, 13, 18, 52, 9, BS_AUTORADIOBUTTON | WS_GROUP},
            {"scrollbar", "", 1019, 165, 20, 10, 118, SBS_VERT | WS_TABSTOP},
        },
    };
    std::ostringstream out;
    std::string bad;
    ASSERT_TRUE(write_dialog_rc(out, 101, dialog, bad));
    // The control styles gain WS_CHILD | WS_VISIBLE, 0x50000000, which the table leaves out. The
    // radio button is that plus WS_GROUP 0x00020000 and BS_AUTORADIOBUTTON 9, giving 0x50020009.
    // The dialog style gains nothing: WS_CAPTION 0x00C00000 plus DS_SETFONT 0x40 is 0x00C00040.
    EXPECT_EQ(out.str(),
              "101 DIALOGEX 3, 4, 100, 60\n"
              "STYLE 0x00C00040\n"
              "CAPTION \"R\xE9glages\"\n"
              "FONT 8, \"MS Sans Serif\"\n"
              "BEGIN\n"
              "    CONTROL \"Choix\", -1, \"button\", 0x50000007, 7, 7, 61, 50\n"
              "    CONTROL \"degr\xE9 5-6\", 1001, \"button\", 0x50020009, 13, 18, 52, 9\n"
              "    CONTROL \"\", 1019, \"scrollbar\", 0x50010001, 165, 20, 10, 118\n"
              "END\n");

    // Without DS_SETFONT the template names no font.
    DIALOG_RESOURCE plain = dialog;
    // The copy keeps its font size and typeface, so the absent FONT line depends on the style bit
    // alone.
    plain.style = WS_CAPTION;
    std::ostringstream plain_out;
    ASSERT_TRUE(write_dialog_rc(plain_out, 5, plain, bad));
    EXPECT_EQ(plain_out.str().find("FONT"), std::string::npos);
}

TEST(RcScript, UnwritableTextsAndNamesAreReported)
{
    std::ostringstream out;
    std::string bad;
    // The space makes the name unusable, and the name itself is then reported as the bad text.
    EXPECT_FALSE(write_menu_rc(out, "Menu Spline", MENU_RESOURCE{{"Fin", 1}}, bad));
    EXPECT_EQ(bad, "Menu Spline");
    // The failure is one level down, inside a popup. The report names the item at fault and not
    // its parent, in the UTF-8 of the table.
    EXPECT_FALSE(write_menu_rc(out, "M", MENU_RESOURCE{{"Fichier", {{"Suite →", 2}}}}, bad));
    EXPECT_EQ(bad, "Suite →");
    DIALOG_RESOURCE d;
    d.caption = "ok";
    d.controls = {{"static", "日本", 5, 0, 0, 10, 10, SS_LEFT}};
    EXPECT_FALSE(write_dialog_rc(out, 7, d, bad));
    EXPECT_EQ(bad, "日本");
    // The control must go first, or its own text would still cause the refusal and the caption
    // would prove nothing.
    d.controls.clear();
    d.caption = "bad\r";
    EXPECT_FALSE(write_dialog_rc(out, 7, d, bad));
}

// Every text of the program's own tables can be carried by the executable.
TEST(RcScript, ProgramTablesAreWritable)
{
    std::ostringstream out;
    std::string bad;
    // The four scripts go into one stream, and a failure prints the text that could not be
    // written.
    EXPECT_TRUE(write_menu_rc(out, MENU_NAME, menu_spline, bad)) << bad;
    EXPECT_TRUE(write_accelerators_rc(out, ACCEL_NAME, accel_spline, bad)) << bad;
    EXPECT_TRUE(write_accelerators_rc(out, ANALYSIS_ACCEL_NAME, accel_analysis, bad)) << bad;
    EXPECT_TRUE(write_dialog_rc(out, IDD_SCHEMES, schemes_dialog, bad)) << bad;
    std::size_t controls = 0;
    // The trailing space matters: the accelerator scripts in the same stream use CONTROL as a
    // modifier, followed by a comma or a line end, and those must not be counted.
    for (std::size_t at = out.str().find("CONTROL "); at != std::string::npos; at = out.str().find("CONTROL ", at + 1))
        ++controls;
    EXPECT_EQ(controls, schemes_dialog.controls.size());
}

// The Windows template: the same controls in the same order, ids, texts and
// styles; wider only where its labels and values need room, every radio
// button within its group box, no two controls of a row over each other,
// and all inside the dialog.
TEST(RcScript, NativeDialogWidensTheOptimisedColumnAndTheWeights)
{
    // The two templates are compared index by index, which is why equal sizes are asserted before
    // the loop.
    const DIALOG_RESOURCE& a = schemes_dialog;
    const DIALOG_RESOURCE& w = schemes_dialog_native;
    ASSERT_EQ(w.controls.size(), a.controls.size());
    EXPECT_GT(w.cx, a.cx);
    EXPECT_EQ(w.cy, a.cy);
    const DIALOG_CONTROL* group = nullptr;
    for (std::size_t i = 0; i < a.controls.size(); ++i) {
        const DIALOG_CONTROL& c = a.controls[i];
        const DIALOG_CONTROL& n = w.controls[i];
        SCOPED_TRACE(c.text + " " + std::to_string(c.id));
        EXPECT_EQ(n.id, c.id);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.style, c.style);
        EXPECT_EQ(n.y, c.y);
        EXPECT_EQ(n.cy, c.cy);
        EXPECT_GE(n.cx, c.cx);
        EXPECT_LE(n.x + n.cx, w.cx);
        // The group box is recognised by its text, so renaming it in the tables means changing it
        // here and in the overlap test below.
        if (n.text == "N-segments opt.")
            group = &n;
    }
    // This has to stop the test, because the group is dereferenced from here on.
    ASSERT_NE(group, nullptr);
    // the radio buttons of the optimised schemes, 1009..1017
    for (const DIALOG_CONTROL& n : w.controls) {
        if (n.id < 1009 || n.id > 1017)
            continue;
        SCOPED_TRACE(n.text);
        EXPECT_GE(n.x, group->x);
        EXPECT_LE(n.x + n.cx, group->x + group->cx);
        for (const DIALOG_CONTROL& o : w.controls) {
            // Both spans are half open, so touching edges do not count as meeting: a row from 18
            // to 27 and one from 27 to 36 are apart. The horizontal test below follows the same
            // rule.
            const bool rows_meet = o.y < n.y + n.cy && n.y < o.y + o.cy;
            // The group box is left out because it surrounds the buttons and would overlap them by
            // design.
            if (&o != &n && o.text != "N-segments opt." && rows_meet) {
                EXPECT_FALSE(o.x < n.x + n.cx && n.x < o.x + o.cx) << "over " << o.text << " " << o.id;
            }
        }
    }
    // the two values side by side
    auto control = [&](int id) {
        for (const DIALOG_CONTROL& n : w.controls)
            if (n.id == id)
                return n;
        // An unknown id yields a default control instead of stopping the test. Results are copies,
        // so they can be used directly in the expressions below.
        return DIALOG_CONTROL{};
    };
    EXPECT_LE(control(IDC_WEIGHT_VALUE).x + control(IDC_WEIGHT_VALUE).cx, control(IDC_CLISS_VALUE).x);
    // One unit of overlap is allowed: with the group ending at 120, the value may start at 119 but
    // not at 118.
    EXPECT_LE(group->x + group->cx, control(IDC_WEIGHT_VALUE).x + 1);
}

}  // namespace
