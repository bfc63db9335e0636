/*
 * Walks the trajectory's segments in order, sets each one's starting length from a running sum,
 * and either copies its table from the memo slot at the same index or integrates it and refills
 * that slot.
 */
#include "shell/arc_memo.h"

#include <cstring>

#include "eval/eval.h"

namespace {

bool same_inputs(const arc_memo_segment& m, const segtraj* seg)
{
    // The length is compared by its bytes, so 0.0 and -0.0 differ and a NaN matches itself. The
    // sizes are compared first because memcmp reads seg's number of coefficients from both
    // vectors.
    return m.built && m.type == seg->type && m.dim == seg->dim && std::memcmp(&m.len, &seg->len, sizeof m.len) == 0 &&
           m.coef.size() == seg->coef.size() &&
           std::memcmp(m.coef.data(), seg->coef.data(), seg->coef.size() * sizeof(double)) == 0;
}

}  // namespace

double gens_trajlist_memo(trajlist* traj, arc_memo& memo)
{
    if (traj->count < 2)
        return 0.0;
    const std::size_t segments = static_cast<std::size_t>(traj->count - 1);
    if (memo.segments.size() < segments)
        memo.segments.resize(segments);
    double s = 0.0;
    std::size_t i = 0;
    for (segtraj* node = traj->head; node != traj->tail; node = node->next, ++i) {
        arc_memo_segment& m = memo.segments[i];
        node->s0 = s;
        if (same_inputs(m, node)) {
            node->slen = m.slen;
            node->arc.assign(m.arc.begin(), m.arc.end());
        } else {
            long_segtraj(node);
            m.built = true;
            m.type = node->type;
            m.dim = node->dim;
            m.len = node->len;
            m.coef.assign(node->coef.begin(), node->coef.end());
            m.slen = node->slen;
            m.arc.assign(node->arc.begin(), node->arc.end());
        }
        s = s + node->slen;
    }
    traj->slen = s;
    return s;
}
