/*
 * Stores calculation settings in the editor state and translates end constraints between command
 * ids and constraint codes. The setters only assign: they neither open nor finish an edit, so the
 * caller does both, as apply_command does around set_start_code and set_end_code.
 */
#include "compute/compute.h"
#include "editor/editor.h"

void set_cliss(editor_state& ed, double v)
{
    ed.settings.cliss = v;
}
void set_c1n1(editor_state& ed, double v)
{
    ed.settings.c1n1 = v;
}
void set_cmuc(editor_state& ed, double v)
{
    ed.settings.cmuc = v;
}
void set_bi_option(editor_state& ed, int v)
{
    ed.settings.bi_option = v;
}
void set_tri_option(editor_state& ed, int v)
{
    ed.settings.tri_option = v;
}
void set_n_option(editor_state& ed, int v)
{
    ed.settings.n_option = v;
}
void set_cont_type(editor_state& ed, int v)
{
    ed.settings.cont_type = v;
}

void set_start_code(editor_state& ed, int cmd)
{
    switch (cmd) {
    case CMD_START_TANGENT: ed.settings.start_code = CONS_TANGENT; break;
    case CMD_START_ZEROCURV: ed.settings.start_code = CONS_ZEROCURV; break;
    case CMD_START_NONE: ed.settings.start_code = CONS_NONE; break;
    // Any other id leaves the constraint as it was.
    default: break;
    }
}

void set_end_code(editor_state& ed, int cmd)
{
    switch (cmd) {
    case CMD_END_TANGENT: ed.settings.end_code = CONS_TANGENT; break;
    case CMD_END_ZEROCURV: ed.settings.end_code = CONS_ZEROCURV; break;
    case CMD_END_NONE: ed.settings.end_code = CONS_NONE; break;
    default: break;
    }
}

// Inverse of set_start_code: after CMD_START_TANGENT has stored CONS_TANGENT, this gives
// CMD_START_TANGENT back. A code outside the three cases gives 0.
int start_code_command(const editor_state& ed)
{
    switch (ed.settings.start_code) {
    case CONS_TANGENT: return CMD_START_TANGENT;
    case CONS_ZEROCURV: return CMD_START_ZEROCURV;
    case CONS_NONE: return CMD_START_NONE;
    default: return 0;
    }
}

// The same inverse for set_end_code; a new constraint needs its case in both directions.
int end_code_command(const editor_state& ed)
{
    switch (ed.settings.end_code) {
    case CONS_TANGENT: return CMD_END_TANGENT;
    case CONS_ZEROCURV: return CMD_END_ZEROCURV;
    case CONS_NONE: return CMD_END_NONE;
    default: return 0;
    }
}
