#pragma once

// Steps of the work: undo and redo, and the text that tells two works apart
// (for unsaved changes and the last-session file). No window: the program
// says when a step opens and closes and shows what changed.

#include <string>
#include <vector>

#include "editor/editor.h"

// The whole editor state and the dialog's scroll positions, as an undo step
// keeps them.
struct work_step {
    editor_snapshot state;
    int pos[3] = {0, 0, 0};  // pos_c1n1, pos_cmuc, pos_cliss
};

// Undo and redo: the work before each step, and after each undone one. An
// input that may change the work opens a step (the work before it is kept);
// its end closes it, and a step that changed the trajectory or what shapes
// it becomes one undo step. Selecting a point is no change.
struct work_history {
    std::vector<work_step> undo_steps;
    std::vector<work_step> redo_steps;
    bool step_open = false;  // a step is in progress, begun from step_before
    work_step step_before;
    std::string step_before_text;  // its work_text
};

// The text a step or the unsaved-changes test compares: the work as it is
// on the screen, without the current point.
std::string work_text(const editor_state& ed);

// Opens a step from the work `before` of ed; no effect while one is open.
void open_history_step(work_history& h, const editor_state& ed, work_step before);
// Closes the open step; true when it changed the work and became an undo
// step (which drops the redo steps).
bool close_history_step(work_history& h, const editor_state& ed);
// Moves the work `now` to the top of `to` and takes the top of `from`
// into `back`; false, with nothing moved, when `from` is empty.
bool swap_history_step(std::vector<work_step>& from, std::vector<work_step>& to, work_step now, work_step& back);
// Forgets every step.
void clear_history(work_history& h);

// The last-session file's text: the work's document with the file it
// belongs to (empty for none) and whether it had unsaved changes.
std::string session_text(const editor_state& ed, const std::string& doc_path, bool modified);
