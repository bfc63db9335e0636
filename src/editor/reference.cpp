/*
 * Computes a second curve through the trajectory's points under its own settings and compares the
 * two. compute_reference copies the points into a separate list, then computes and checks that
 * list. recalc_reference goes on to measure the distance or, during a drag, marks it as due for a
 * later measure_reference. reference_ok and reference_due then decide what reference_summary can
 * show.
 */
#include <charconv>
#include <string>

#include "editor/editor.h"
#include "eval/curve_distance.h"
#include "eval/eval.h"

namespace {

// The reference's list with as many nodes as the trajectory, nodes reused
// in order, and each node's passage point, radius and type (the one the
// last computation started from) copied; the end tangents too.
void copy_points(const editor_state& ed, trajlist* ref)
{
    const trajlist* t = ed.traj;
    while (ref->count > t->count)
        remove_segtraj(ref->tail, ref);
    // count grows with each append and serves as the index of the next node to copy: from 3 nodes
    // to 5, the trajectory's nodes 3 and 4 are appended.
    while (ref->count < t->count)
        append_segtraj(segtraj_at(t, ref->count)->pt, ref);
    const calc_input& in = ed.last_input;
    const bool recorded = in.recorded && in.types.size() == static_cast<std::size_t>(t->count);
    std::size_t i = 0;
    segtraj* r = ref->head;
    // r needs no null test, because the two loops above have made the lists equally long.
    for (const segtraj* n = t->head; n != nullptr; n = n->next, r = r->next, ++i) {
        for (int j = 0; j < 2; ++j)
            r->pt[j] = n->pt[j];
        r->prec = n->prec;
        r->type = recorded ? in.types[i] : n->type;
    }
    if (t->head == nullptr)
        return;
    for (int j = 0; j < 2; ++j) {
        ref->head->row(1)[j] = recorded ? in.start_tangent[j] : t->head->row(1)[j];
        // After a computation the tail's own row 1 holds the computed tangent, so the recorded one
        // is preferred as the true input.
        ref->tail->row(1)[j] = recorded ? in.end_tangent[j] : t->tail->row(1)[j];
    }
}

// One decimal, with a dot whatever the locale.
std::string tenths(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

}  // namespace

calc_settings settings_in_force(const editor_state& ed)
{
    calc_settings s = ed.settings;
    if (ed.last_input.recorded) {
        s.start_code = ed.last_input.start_code;
        s.end_code = ed.last_input.end_code;
    }
    return s;
}

void set_reference(editor_state& ed, const calc_settings& s)
{
    ed.reference_on = true;
    ed.reference_settings = s;
    recalc_reference(ed);
}

void clear_reference(editor_state& ed)
{
    ed.reference_on = false;
    // With the reference off, this resets the flags and the distance and stops before touching the
    // list.
    recalc_reference(ed);
}

bool compute_reference(editor_state& ed)
{
    // Reset before the early returns, so that a failure leaves neither an old distance nor a
    // measurement due.
    ed.reference_ok = false;
    ed.reference_due = false;
    ed.reference_distance = curve_distance{};
    if (!ed.reference_on || ed.traj == nullptr)
        return false;
    if (ed.reference == nullptr)
        ed.reference = new_trajlist(2);
    trajlist* ref = ed.reference;
    copy_points(ed, ref);
    if (ref->count < 2)
        return false;
    if (recalc_trajlist(ref, ed.reference_settings).status != CALC_OK)
        return false;
    if (check_drawable_trajlist(ref, ed.reference_samples) != EDIT_OK)
        return false;
    ed.reference_ok = true;
    return true;
}

void recalc_reference(editor_state& ed)
{
    if (!compute_reference(ed))
        return;
    const int p = ed.pending;
    // These are the four states that pointer_move drags in. Each step recomputes the curve, but
    // the distance waits for the release.
    if (p == PEND_POINT || p == PEND_START_TGT || p == PEND_END_TGT || p == PEND_PREC)
        ed.reference_due = true;
    else
        measure_reference(ed);
}

void measure_reference(editor_state& ed)
{
    ed.reference_due = false;
    if (ed.reference_on && ed.reference_ok)
        ed.reference_distance = hausdorff_trajlist(ed.traj, ed.reference, ed.reference_work);
}

std::string reference_summary(editor_state& ed, double main)
{
    if (!ed.reference_on)
        return {};
    if (!ed.reference_ok)
        return "référence non calculable";
    const double ref = gens_trajlist(ed.reference);
    // The distance is in trajectory units, and the scale turns it into pixels: 1.6 at scale 2
    // reads 3.2.
    const std::string gap = ed.reference_due ? "…" : tenths(ed.reference_distance.distance * ed.view.scale);
    return "écart max " + gap + " px · longueurs " + tenths(main) + " / " + tenths(ref);
}
