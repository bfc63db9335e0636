#pragma once

// The computation settings as the editor sets them.

#include "editor/editor_state.h"

// The nine setters of calc_settings: each stores its argument, nothing else.
void set_cliss(editor_state& ed, double v);
void set_c1n1(editor_state& ed, double v);
void set_cmuc(editor_state& ed, double v);
void set_bi_option(editor_state& ed, int v);
void set_tri_option(editor_state& ed, int v);
void set_n_option(editor_state& ed, int v);
void set_cont_type(editor_state& ed, int v);
void set_start_code(editor_state& ed, int cmd);  // 7 -> 1, 9 -> -1, 11 -> 0, others ignored
void set_end_code(editor_state& ed, int cmd);    // 8 -> 1, 10 -> -1, 12 -> 0, others ignored
// The menu command of the start or end constraint in force (7, 9, 11 and
// 8, 10, 12 as above), 0 for a code without one.
int start_code_command(const editor_state& ed);
int end_code_command(const editor_state& ed);

// Smoothing weight of the family of the continuity command in force:
// cliss_c2 under a C2 command (13, 14, 20), else cliss_c3. The reference may be assigned.
double& family_cliss(editor_state& ed);
double family_cliss(const editor_state& ed);
