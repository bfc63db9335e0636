#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "model/trajlist.h"

namespace {

// Walks the list both ways and checks the links against the expected x
// coordinates of the points, head first.
void expect_list(const trajlist* traj, const std::vector<double>& xs)
{
    ASSERT_EQ(traj->count, static_cast<int>(xs.size()));
    if (xs.empty()) {
        EXPECT_EQ(traj->head, nullptr);
        EXPECT_EQ(traj->tail, nullptr);
        return;
    }
    ASSERT_NE(traj->head, nullptr);
    ASSERT_NE(traj->tail, nullptr);
    EXPECT_EQ(traj->head->prev, nullptr);
    EXPECT_EQ(traj->tail->next, nullptr);
    const segtraj* seg = traj->head;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ASSERT_NE(seg, nullptr) << "list ends early at " << i;
        EXPECT_EQ(seg->pt[0], xs[i]) << "node " << i;
        if (seg->next != nullptr)
            EXPECT_EQ(seg->next->prev, seg) << "node " << i;
        else
            EXPECT_EQ(seg, traj->tail);
        seg = seg->next;
    }
    EXPECT_EQ(seg, nullptr);
}

struct ListFixture : ::testing::Test {
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();

    segtraj* add(double x)
    {
        const double p[2] = {x, -x};
        return append_segtraj(p, traj);
    }
    segtraj* insert(double x, segtraj* before)
    {
        const double p[2] = {x, -x};
        return insert_segtraj(p, before, traj);
    }
};

TEST_F(ListFixture, NewListIsEmptyAndClearingItDoesNothing)
{
    EXPECT_EQ(traj->dim, 2);
    expect_list(traj, {});
    clear_trajlist(traj);
    expect_list(traj, {});
    clear_trajlist(nullptr);
}

TEST(SegtrajTest, NewNodeCopiesThePointIntoRowEight)
{
    const double p[3] = {1.5, -2.0, 7.25};
    segtraj* seg = new_segtraj(3, p);
    EXPECT_EQ(seg->dim, 3);
    EXPECT_EQ(seg->type, SEG_POLY);
    EXPECT_EQ(seg->prev, nullptr);
    EXPECT_EQ(seg->next, nullptr);
    EXPECT_EQ(seg->prec, 0.0);
    ASSERT_EQ(seg->coef.size(), 27u);
    EXPECT_EQ(seg->pt, seg->row(PT_ROW));
    EXPECT_EQ(seg->pt, seg->coef.data() + 24);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(seg->pt[j], p[j]);
        EXPECT_EQ(seg->coef[24 + j], p[j]);
    }
    // pt and row 8 are the same storage.
    seg->pt[1] = 4.0;
    EXPECT_EQ(seg->row(8)[1], 4.0);
    free_segtraj(seg);
}

TEST_F(ListFixture, AppendToEmptyMakesHeadAndTail)
{
    segtraj* a = add(1);
    EXPECT_EQ(traj->head, a);
    EXPECT_EQ(traj->tail, a);
    EXPECT_EQ(a->dim, 2);
    EXPECT_EQ(a->pt[1], -1.0);
    add(2);
    add(3);
    expect_list(traj, {1, 2, 3});
}

TEST_F(ListFixture, InsertBeforeHeadInsideAndNull)
{
    segtraj* a = add(1);
    segtraj* c = add(3);
    segtraj* z = insert(0, a);  // before the head: new head
    EXPECT_EQ(traj->head, z);
    segtraj* b = insert(2, c);  // inside the segment a -> c
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, c);
    segtraj* d = insert(4, nullptr);  // before null: appended
    EXPECT_EQ(traj->tail, d);
    expect_list(traj, {0, 1, 2, 3, 4});
}

TEST(TrajlistInsert, InsertNullIntoEmptyList)
{
    const trajlist_ptr traj = make_trajlist(2);
    const double p[2] = {5, 6};
    segtraj* a = insert_segtraj(p, nullptr, traj.get());
    EXPECT_EQ(traj->head, a);
    EXPECT_EQ(traj->tail, a);
    EXPECT_EQ(traj->count, 1);
}

TEST_F(ListFixture, RemoveHeadTailMiddleAndOnlyNode)
{
    segtraj* n1 = add(1);
    segtraj* n2 = add(2);
    add(3);
    segtraj* n4 = add(4);
    segtraj* n5 = add(5);

    remove_segtraj(n1, traj);  // head: its successor becomes head
    EXPECT_EQ(traj->head, n2);
    EXPECT_EQ(n2->prev, nullptr);
    expect_list(traj, {2, 3, 4, 5});

    remove_segtraj(n5, traj);  // tail: its predecessor becomes tail
    EXPECT_EQ(traj->tail, n4);
    expect_list(traj, {2, 3, 4});

    remove_segtraj(n2->next, traj);  // middle
    expect_list(traj, {2, 4});

    remove_segtraj(n2, traj);
    remove_segtraj(n4, traj);  // the only node
    expect_list(traj, {});

    add(9);  // the emptied list is usable again
    expect_list(traj, {9});
}

TEST_F(ListFixture, ClearReleasesEveryNodeAndListIsReusable)
{
    for (int i = 0; i < 6; ++i)
        add(i);
    clear_trajlist(traj);
    expect_list(traj, {});
    add(7);
    insert(6, traj->head);
    expect_list(traj, {6, 7});
}

// Places count from the head; a node of another list, null, a negative
// place and one past the tail have none.
TEST_F(ListFixture, PlacesAndNodesAtPlaces)
{
    EXPECT_EQ(segtraj_at(traj, 0), nullptr);
    const segtraj* nodes[] = {add(1), add(2), add(3)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(place_of_segtraj(traj, nodes[i]), i);
        EXPECT_EQ(segtraj_at(traj, i), nodes[i]);
    }
    const trajlist_ptr other = make_trajlist(2);
    const double p[2] = {1, -1};
    EXPECT_EQ(place_of_segtraj(traj, append_segtraj(p, other.get())), -1);
    EXPECT_EQ(place_of_segtraj(traj, nullptr), -1);
    EXPECT_EQ(segtraj_at(traj, -1), nullptr);
    EXPECT_EQ(segtraj_at(traj, 3), nullptr);
}

TEST_F(ListFixture, CircleRowFourHoldsRadiusAndAngle)
{
    segtraj* a = add(0);
    a->type = SEG_CIRCLE;
    a->row(4)[0] = 5.0;
    a->row(4)[1] = 1.25;
    EXPECT_EQ(a->coef[8], 5.0);
    EXPECT_EQ(a->coef[9], 1.25);
    // Writing row 4 leaves the point in row 8 alone.
    EXPECT_EQ(a->pt[0], 0.0);
    EXPECT_EQ(a->pt[1], 0.0);
}

// A node is finite only when every coefficient, u0, len and prec is.
TEST_F(ListFixture, FiniteNodeNeedsEveryComputedNumberFinite)
{
    segtraj* a = add(3.0);
    EXPECT_TRUE(finite_segtraj(a));
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double v : bad) {
        for (std::size_t k = 0; k < a->coef.size(); ++k) {
            const double kept = a->coef[k];
            a->coef[k] = v;
            EXPECT_FALSE(finite_segtraj(a)) << "coef " << k;
            a->coef[k] = kept;
        }
        for (double segtraj::*field : {&segtraj::u0, &segtraj::len, &segtraj::prec}) {
            a->*field = v;
            EXPECT_FALSE(finite_segtraj(a));
            a->*field = 0.0;
        }
        // the arc-length fields are not the computation's
        a->slen = v;
        EXPECT_TRUE(finite_segtraj(a));
        a->slen = 0.0;
    }
}

}  // namespace
