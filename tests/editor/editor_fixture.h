#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "editor/editor.h"

// An editor with points appended in order, and a few readers of its list.
struct EditorFixture : ::testing::Test {
    editor_state ed;
    void SetUp() override { open_editor(ed); }

    void build(std::initializer_list<std::pair<double, double>> pts)
    {
        for (const auto& p : pts)
            ASSERT_EQ(add_tail(ed, p.first, p.second), 0);
    }

    segtraj* node(int k) const
    {
        segtraj* n = ed.traj->head;
        for (int i = 0; i < k && n != nullptr; ++i)
            n = n->next;
        return n;
    }

    std::vector<std::pair<double, double>> points() const
    {
        std::vector<std::pair<double, double>> v;
        for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next)
            v.emplace_back(n->pt[0], n->pt[1]);
        return v;
    }

    std::vector<int> types() const
    {
        std::vector<int> v;
        for (const segtraj* n = ed.traj->head; n != nullptr; n = n->next)
            v.push_back(n->type);
        return v;
    }

    // Types with every computed degree shown as 1: polynomial (>= 0) vs line / arc.
    std::vector<int> kinds() const
    {
        std::vector<int> v;
        for (int t : types())
            v.push_back(t >= 0 ? 1 : t);
        return v;
    }
};
