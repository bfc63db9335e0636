/*
 * Brings the points a reader has collected into the state a document accepts, or replaces the
 * whole record by a refusal. The passes of finish_import depend on their order: range check,
 * marking of duplicates, dropping of arcs by the old indices, compaction, then a test of the
 * remaining arcs by the new indices. The point count is tested after merging, and the notes are
 * added once nothing can refuse the record any more.
 */
#include "exchange/import_checks.h"

#include <cmath>
#include <utility>

#include "compute/compute.h"
#include "model/trajlist.h"

point_import refused_import(import_status status, std::string message)
{
    point_import r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

namespace {

void add_note(std::string& message, const std::string& note)
{
    if (!message.empty())
        message += ' ';
    message += note;
}

// Starts of the arc pairs, found as the editor finds them: scanning from the
// first point, a SEG_CIRCLE point starts a pair with the next one, the scan
// goes on after the pair (the pair's end point may start the next one).
std::vector<std::size_t> arc_starts(const std::vector<int>& types)
{
    // With types circle, circle, circle, poly, poly the starts are 0 and 2: point 2 ends the first
    // arc and begins the second.
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < types.size()) {
        if (types[i] == SEG_CIRCLE) {
            starts.push_back(i);
            i += 2;
        } else {
            ++i;
        }
    }
    return starts;
}

}  // namespace

void finish_import(point_import& r, const std::function<std::string(std::size_t)>& where, std::size_t merged_before)
{
    // prec and types must be as long as points: the passes below index all three with the same i.
    const std::size_t n = r.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto in_range = [](double c) { return std::isfinite(c) && std::fabs(c) <= IMPORT_MAX_COORDINATE; };
        if (!in_range(r.points[i][0]) || !in_range(r.points[i][1])) {
            r = refused_import(IMPORT_OUT_OF_RANGE, "Importation refusée : " + where(i) +
                                                        " a une coordonnée au-delà de ±1e7, hors du domaine "
                                                        "dessinable.");
            return;
        }
    }

    // Which points were merged away: each into the last point kept before it.
    std::vector<bool> merged(n, false);
    // Each point is compared with the last one kept, not with its neighbour, so a slow drift of
    // tiny steps is not swallowed whole: a new point is kept once it no longer coincides with that
    // one.
    std::size_t kept = 0;
    std::size_t merged_count = merged_before;
    for (std::size_t i = 1; i < n; ++i) {
        if (points_coincide(r.points[kept].data(), r.points[i].data())) {
            merged[i] = true;
            ++merged_count;
        } else {
            kept = i;
        }
    }

    // An arc loses its meaning when one of its three points is merged into
    // the point before it.
    std::size_t arcs_dropped = 0;
    for (const std::size_t a : arc_starts(r.types)) {
        // The bound is tested first, as a pair at the end of the list has no third point to look
        // up in merged.
        if (a + 2 >= n || merged[a] || merged[a + 1] || merged[a + 2]) {
            r.types[a] = SEG_POLY;
            if (a + 1 < n)
                r.types[a + 1] = SEG_POLY;
            ++arcs_dropped;
        }
    }

    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (merged[i])
            continue;
        // out never exceeds i, so the copy in place overwrites no entry still to be read. The kept
        // point retains its own precision and type; those of the points merged into it are lost.
        r.points[out] = r.points[i];
        r.prec[out] = r.prec[i];
        r.types[out] = r.types[i];
        ++out;
    }
    r.points.resize(out);
    r.prec.resize(out);
    r.types.resize(out);

    for (const std::size_t a : arc_starts(r.types)) {
        if (a + 2 < out && arc_computable(r.points[a].data(), r.points[a + 1].data(), r.points[a + 2].data()))
            continue;
        r.types[a] = SEG_POLY;
        if (a + 1 < out)
            r.types[a + 1] = SEG_POLY;
        ++arcs_dropped;
    }

    // Point 0 is never merged, so out is zero only when the reader delivered no point.
    if (out == 0) {
        r = refused_import(IMPORT_EMPTY, "Importation refusée : le fichier ne contient aucun point.");
        return;
    }
    // Counted after merging: 100001 points with one duplicate still pass.
    if (out > static_cast<std::size_t>(IMPORT_MAX_POINTS)) {
        r = refused_import(IMPORT_TOO_MANY, "Importation refusée : " + std::to_string(out) +
                                                " points, au-delà de la limite de " +
                                                std::to_string(IMPORT_MAX_POINTS) + " points d'un document.");
        return;
    }
    if (merged_count > 0)
        add_note(r.message, std::to_string(merged_count) +
                                (merged_count == 1 ? " point confondu avec le précédent a été fusionné."
                                                   : " points confondus avec leur précédent ont été fusionnés."));
    if (arcs_dropped > 0)
        add_note(r.message, std::to_string(arcs_dropped) +
                                (arcs_dropped == 1 ? " arc trop plat ou trop petit est devenu deux segments libres."
                                                   : " arcs trop plats ou trop petits sont devenus des segments "
                                                     "libres."));
}
