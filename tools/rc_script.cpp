/*
 * Writes menus, dialogs and accelerator tables as resource script text on a stream. Menu and
 * dialog strings go through rc_text, which converts UTF-8 to CP1252 and then quotes the result;
 * names of menus and accelerator tables are checked by is_rc_name instead. On a string or name
 * they cannot write, the writers set bad and return false. Menu items and dialog controls are
 * written as they are converted, so after a failure the stream may hold the start of a script,
 * which the caller must not use.
 */
#include "rc_script.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace {

// A resource script text: encoded, then quoted.
bool rc_text(const std::string& utf8, std::string& out)
{
    std::string cp1252;
    return encode_cp1252(utf8, cp1252) && quote_rc_text(cp1252, out);
}

// Pads to eight digits, so 0x10000 is written as 0x00010000; with the prefix and the terminator
// that takes 11 of the 16 bytes.
std::string hex(DWORD v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

// The initial state of a menu item, as resource script options.
std::string item_options(UINT flags)
{
    std::string o;
    if ((flags & MF_CHECKED) != 0)
        o += ", CHECKED";
    // At most one of the two options is written, and GRAYED wins when both flags are set.
    if ((flags & MF_GRAYED) != 0)
        o += ", GRAYED";
    else if ((flags & MF_DISABLED) != 0)
        o += ", INACTIVE";
    return o;
}

bool write_items(std::ostream& out, const std::vector<MENU_RESOURCE_ITEM>& items, int depth, std::string& bad)
{
    const std::string indent(4 * depth, ' ');
    out << indent << "BEGIN\n";
    for (const MENU_RESOURCE_ITEM& item : items) {
        // Tested before the text is converted, so whatever text a separator carries can neither
        // fail nor appear in the script.
        if ((item.flags & MF_SEPARATOR) != 0) {
            out << indent << "    MENUITEM SEPARATOR\n";
            continue;
        }
        std::string text;
        if (!rc_text(item.text, text)) {
            bad = item.text;
            return false;
        }
        // Either the flag or a non-empty child list makes a popup. Its id is not written. The
        // recursion indents one step further, which puts the nested BEGIN directly under its POPUP
        // line.
        if ((item.flags & MF_POPUP) != 0 || !item.popup.empty()) {
            out << indent << "    POPUP " << text << item_options(item.flags) << '\n';
            if (!write_items(out, item.popup, depth + 1, bad))
                return false;
        } else {
            out << indent << "    MENUITEM " << text << ", " << item.id << item_options(item.flags) << '\n';
        }
    }
    out << indent << "END\n";
    return true;
}

bool is_rc_name(const std::string& name)
{
    // A leading digit is refused, since a resource script takes such a token for a number. The
    // explicit ranges keep the test to ASCII whatever the locale.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

bool encode_cp1252(const std::string& utf8, std::string& out)
{
    out.clear();
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = utf8;
    char* src = in.data();
    std::size_t src_left = in.size();
    bool ok = true;
    while (src_left > 0) {
        char buf[256];
        char* dst = buf;
        std::size_t dst_left = sizeof buf;
        const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        // E2BIG only means that buf is full, so the loop goes on: 300 ASCII bytes take one pass of
        // 256 and one of 44. Other errors, such as malformed UTF-8, stop it, with out holding the
        // part converted so far.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

bool quote_rc_text(const std::string& cp1252, std::string& out)
{
    // Built in a local string and moved out at the end, so out keeps its old value when a
    // character is refused. A quote is doubled and a backslash escaped: a"b becomes "a""b".
    std::string q(1, '"');
    for (char c : cp1252) {
        switch (c) {
        case '"': q += "\"\""; break;
        case '\\': q += "\\\\"; break;
        case '\t': q += "\\t"; break;
        case '\n': q += "\\n"; break;
        default:
            // The cast keeps CP1252 letters from 0x80 up, negative where char is signed, from
            // being refused as control characters. A carriage return is refused.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
            q += c;
        }
    }
    q += '"';
    out = std::move(q);
    return true;
}

bool write_menu_rc(std::ostream& out, const std::string& name, const MENU_RESOURCE& menu, std::string& bad)
{
    if (!is_rc_name(name)) {
        bad = name;
        return false;
    }
    out << name << " MENU\n";
    return write_items(out, menu, 0, bad);
}

bool write_dialog_rc(std::ostream& out, int id, const DIALOG_RESOURCE& dialog, std::string& bad)
{
    std::string caption;
    std::string font;
    if (!rc_text(dialog.caption, caption)) {
        bad = dialog.caption;
        return false;
    }
    // The FONT line needs both the style bit and a font name. The name is converted before the
    // header goes out, so a bad caption or font name leaves the stream untouched.
    const bool has_font = (dialog.style & DS_SETFONT) != 0 && !dialog.font_name.empty();
    if (has_font && !rc_text(dialog.font_name, font)) {
        bad = dialog.font_name;
        return false;
    }
    out << id << " DIALOGEX " << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", " << dialog.cy << '\n';
    out << "STYLE " << hex(dialog.style) << '\n';
    out << "CAPTION " << caption << '\n';
    if (has_font)
        out << "FONT " << dialog.font_size << ", " << font << '\n';
    out << "BEGIN\n";
    for (const DIALOG_CONTROL& c : dialog.controls) {
        std::string text;
        std::string cls;
        if (!rc_text(c.text, text) || !rc_text(c.class_name, cls)) {
            bad = c.text;
            return false;
        }
        // The table implies child and visible; the script states them.
        out << "    CONTROL " << text << ", " << c.id << ", " << cls << ", " << hex(c.style | WS_CHILD | WS_VISIBLE)
            << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << '\n';
    }
    out << "END\n";
    return true;
}

bool write_accelerators_rc(std::ostream& out, const std::string& name, const ACCEL_RESOURCE& table, std::string& bad)
{
    if (!is_rc_name(name)) {
        bad = name;
        return false;
    }
    out << name << " ACCELERATORS\n";
    out << "BEGIN\n";
    // Modifiers follow the key kind in a fixed order: key 83, command 100 with FVIRTKEY and
    // FCONTROL gives "83, 100, VIRTKEY, CONTROL".
    for (const ACCEL& a : table) {
        // The key as a number: a virtual key, or a character code.
        out << "    " << a.key << ", " << a.cmd << ((a.fVirt & FVIRTKEY) != 0 ? ", VIRTKEY" : ", ASCII");
        if ((a.fVirt & FSHIFT) != 0)
            out << ", SHIFT";
        if ((a.fVirt & FCONTROL) != 0)
            out << ", CONTROL";
        if ((a.fVirt & FALT) != 0)
            out << ", ALT";
        if ((a.fVirt & FNOINVERT) != 0)
            out << ", NOINVERT";
        out << '\n';
    }
    out << "END\n";
    return true;
}
