/*
 * Creates, links, searches and frees the nodes of a trajectory's doubly linked list. The list owns
 * its nodes, and head, tail and count change together with the links on insertion and removal. The
 * try_ functions do the work and report lack of memory as null; their plain counterparts call them
 * and end the process instead.
 */
#include "model/trajlist.h"

#include <cmath>
#include <new>

#include "model/fatal.h"

namespace {

constexpr const char* SEGTRAJ_MEMORY_MESSAGE = "Echec creation segment de trajectoire";

}  // namespace

trajlist* try_new_trajlist(int dim)
{
    trajlist* traj = new (std::nothrow) trajlist;
    if (traj != nullptr)
        traj->dim = dim;
    return traj;
}

trajlist* new_trajlist(int dim)
{
    trajlist* traj = try_new_trajlist(dim);
    if (traj == nullptr)
        fatal_exit("Echec creation trajectoire");
    return traj;
}

void free_trajlist(trajlist* traj)
{
    clear_trajlist(traj);
    delete traj;
}

void clear_trajlist(trajlist* traj)
{
    if (traj == nullptr || traj->count == 0)
        return;
    segtraj* seg = traj->head;
    while (seg != nullptr) {
        // The link is read first because freeing the node destroys it.
        segtraj* next = seg->next;
        free_segtraj(seg);
        seg = next;
    }
    traj->head = nullptr;
    traj->tail = nullptr;
    traj->count = 0;
}

segtraj* try_new_segtraj(int dim, const double* point)
{
    segtraj* seg = new (std::nothrow) segtraj;
    if (seg == nullptr)
        return nullptr;
    // The nothrow new covers only the node itself; allocating its coefficients can still throw,
    // and the node must then be released here.
    try {
        seg->coef.assign(static_cast<std::size_t>(COEF_ROWS) * dim, 0.0);
    } catch (const std::bad_alloc&) {
        delete seg;
        return nullptr;
    }
    // row() multiplies by dim, so dim has to be set first. With dim = 3, pt is element 24 of the
    // 27 in coef; it points into that storage, so resizing coef later could leave it dangling.
    seg->dim = dim;
    seg->pt = seg->row(PT_ROW);
    for (int j = 0; j < dim; ++j)
        seg->pt[j] = point[j];
    return seg;
}

segtraj* new_segtraj(int dim, const double* point)
{
    segtraj* seg = try_new_segtraj(dim, point);
    if (seg == nullptr)
        fatal_exit(SEGTRAJ_MEMORY_MESSAGE);
    return seg;
}

void free_segtraj(segtraj* seg)
{
    delete seg;
}

segtraj* append_segtraj(const double* point, trajlist* traj)
{
    return insert_segtraj(point, nullptr, traj);
}

segtraj* try_append_segtraj(const double* point, trajlist* traj)
{
    return try_insert_segtraj(point, nullptr, traj);
}

segtraj* insert_segtraj(const double* point, segtraj* before, trajlist* traj)
{
    segtraj* seg = try_insert_segtraj(point, before, traj);
    if (seg == nullptr)
        fatal_exit(SEGTRAJ_MEMORY_MESSAGE);
    return seg;
}

segtraj* try_insert_segtraj(const double* point, segtraj* before, trajlist* traj)
{
    // Allocating before any link is touched is what keeps the list intact on failure.
    segtraj* seg = try_new_segtraj(traj->dim, point);
    if (seg == nullptr)
        return nullptr;
    // A null before means the end of the list. Ahead of the head, after is null and the new node
    // becomes the head; in an empty list it becomes both ends.
    segtraj* after = before != nullptr ? before->prev : traj->tail;
    seg->prev = after;
    seg->next = before;
    if (after != nullptr)
        after->next = seg;
    else
        traj->head = seg;
    if (before != nullptr)
        before->prev = seg;
    else
        traj->tail = seg;
    traj->count += 1;
    return seg;
}

// seg must belong to traj, whose ends and count are adjusted without a check. The pointer is
// invalid afterwards.
void remove_segtraj(segtraj* seg, trajlist* traj)
{
    if (seg->prev != nullptr)
        seg->prev->next = seg->next;
    else
        traj->head = seg->next;
    if (seg->next != nullptr)
        seg->next->prev = seg->prev;
    else
        traj->tail = seg->prev;
    traj->count -= 1;
    free_segtraj(seg);
}

bool finite_segtraj(const segtraj* seg)
{
    // The whole block is tested, including the passage point and rows the segment's type does not
    // use.
    for (double v : seg->coef)
        if (!std::isfinite(v))
            return false;
    return std::isfinite(seg->u0) && std::isfinite(seg->len) && std::isfinite(seg->prec);
}

int place_of_segtraj(const trajlist* traj, const segtraj* node)
{
    int i = 0;
    for (const segtraj* n = traj->head; n != nullptr; n = n->next, ++i)
        if (n == node)
            return i;
    return -1;
}

segtraj* segtraj_at(const trajlist* traj, int place)
{
    segtraj* n = place < 0 ? nullptr : traj->head;
    for (int i = 0; i < place && n != nullptr; ++i)
        n = n->next;
    return n;
}
