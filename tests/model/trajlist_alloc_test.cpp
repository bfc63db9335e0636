// The try_ creating operations when memory cannot be had: this program
// replaces the global allocation functions with ones that refuse on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "model/trajlist.h"

namespace {

// Allocations still granted before every further one is refused; -1: all.
int g_granted = -1;

void* allocate(std::size_t n)
{
    if (g_granted == 0)
        return nullptr;
    if (g_granted > 0)
        --g_granted;
    return std::malloc(n == 0 ? 1 : n);
}

// f() with every allocation after the first `granted` refused.
template <typename F>
auto refusing(int granted, F f)
{
    g_granted = granted;
    const auto result = f();
    g_granted = -1;
    return result;
}

}  // namespace

void* operator new(std::size_t n)
{
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(TrajlistAlloc, RefusedListIsNull)
{
    EXPECT_EQ(refusing(0, [] { return try_new_trajlist(2); }), nullptr);
}

// The node record, then its coefficient block: refusing either leaves the
// list as it was (the sanitizers' leak check sees a node record not freed).
TEST(TrajlistAlloc, RefusedNodeLeavesTheListAsItWas)
{
    trajlist* traj = try_new_trajlist(2);
    ASSERT_NE(traj, nullptr);
    const double a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6};
    segtraj* first = try_append_segtraj(a, traj);
    segtraj* last = try_append_segtraj(b, traj);
    ASSERT_NE(last, nullptr);
    for (int granted : {0, 1}) {
        SCOPED_TRACE(granted);
        EXPECT_EQ(refusing(granted, [&] { return try_append_segtraj(c, traj); }), nullptr);
        EXPECT_EQ(refusing(granted, [&] { return try_insert_segtraj(c, first, traj); }), nullptr);
        EXPECT_EQ(refusing(granted, [&] { return try_new_segtraj(2, c); }), nullptr);
        EXPECT_EQ(traj->count, 2);
        EXPECT_EQ(traj->head, first);
        EXPECT_EQ(traj->tail, last);
        EXPECT_EQ(first->next, last);
        EXPECT_EQ(last->prev, first);
        EXPECT_EQ(last->next, nullptr);
    }
    segtraj* added = try_append_segtraj(c, traj);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(traj->tail, added);
    EXPECT_EQ(added->pt[1], 6.0);
    free_trajlist(traj);
}

}  // namespace
