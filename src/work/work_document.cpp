// The editor's work as a document, and a document as the editor's work.
#include "work/work_document.h"

// Whatever the editor makes, a document holds.
static_assert(EDIT_COORD_LIMIT == MAX_COORDINATE);

calc_document document_of(const editor_state& ed)
{
    calc_document d;
    calc_request& r = d.request;
    const trajlist* t = ed.traj;
    // what the computation of the trajectory on the screen started from
    const calc_input& in = ed.last_input;
    const bool recorded = in.recorded && in.types.size() == std::size_t(t->count);
    for (const segtraj* n = t->head; n != nullptr; n = n->next) {
        r.points.push_back({n->pt[0], n->pt[1]});
        r.types.push_back(recorded ? in.types[r.types.size()] : n->type);
        r.prec.push_back(n->prec);
    }
    if (recorded && t->head != nullptr) {
        r.start_tangent = {in.start_tangent[0], in.start_tangent[1]};
        r.end_tangent = {in.end_tangent[0], in.end_tangent[1]};
    } else if (t->head != nullptr) {
        r.start_tangent = {t->head->row(1)[0], t->head->row(1)[1]};
        r.end_tangent = {t->tail->row(1)[0], t->tail->row(1)[1]};
    }
    const calc_settings& s = ed.settings;
    r.settings = s;
    if (recorded) {
        r.settings.start_code = in.start_code;
        r.settings.end_code = in.end_code;
    }
    // the reference, which orvanel-calc computes as compared settings
    if (ed.reference_on)
        r.compare.push_back(ed.reference_settings);
    // the machine's limits, which the tool plans the motion with: not for a
    // single point, which it would refuse to plan
    r.motion.asked = t->count >= 2;
    r.motion.limits = ed.motion;
    r.motion.samples = false;
    d.has_editor = true;
    editor_keys& k = d.editor;
    k.c1n1 = ed.c1n1;
    k.cmuc = ed.cmuc;
    k.cliss_c2 = ed.cliss_c2;
    k.cliss_c3 = ed.cliss_c3;
    k.n_radio = ed.n_radio;
    k.current = place_of_segtraj(t, ed.cur);
    k.codes_given = s.start_code != r.settings.start_code || s.end_code != r.settings.end_code;
    k.start_code = s.start_code;
    k.end_code = s.end_code;
    return d;
}

edit_status load_document(editor_state& ed, const calc_document& d)
{
    const calc_request& r = d.request;
    open_editor(ed);
    trajlist* t = ed.traj;
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        segtraj* n = append_segtraj(r.points[i].data(), t);
        n->type = r.types[i];
        n->prec = r.prec[i];
    }
    if (t->head != nullptr)
        for (int j = 0; j < 2; ++j) {
            t->head->row(1)[j] = r.start_tangent[std::size_t(j)];
            t->tail->row(1)[j] = r.end_tangent[std::size_t(j)];
        }
    ed.settings = r.settings;
    ed.motion = r.motion.asked ? r.motion.limits : default_motion_limits();
    ed.cont_cmd = continuity_command(r.settings.cont_type);
    // the editor compares with one reference: the first compared settings
    ed.reference_on = !r.compare.empty();
    if (ed.reference_on)
        ed.reference_settings = r.compare.front();
    if (d.has_editor) {
        const editor_keys& k = d.editor;
        ed.c1n1 = k.c1n1;
        ed.cmuc = k.cmuc;
        ed.cliss_c2 = k.cliss_c2;
        ed.cliss_c3 = k.cliss_c3;
        ed.n_radio = k.n_radio;
        ed.cur = segtraj_at(t, k.current);
    } else {
        // a document written by hand: the dialog shows what the computation uses
        ed.c1n1 = r.settings.c1n1;
        ed.cmuc = r.settings.cmuc;
        family_cliss(ed) = r.settings.cliss;
        ed.n_radio = N_RADIO_FIRST + r.settings.n_option;
        ed.cur = nullptr;
    }
    const edit_status status = t->count >= 2 ? recalc_traj(ed) : EDIT_OK;
    if (d.has_editor && d.editor.codes_given) {
        // constraints set for the next computation
        ed.settings.start_code = d.editor.start_code;
        ed.settings.end_code = d.editor.end_code;
    }
    return status;
}
