// The recomputation's work storage: reused from one recomputation to the
// next, and per thread. This executable counts the allocations made by the
// thread that asks for it, through its own operator new.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "compute/compute.h"
#include "model/free_memory.h"
#include "model/trajlist.h"
#include "schemes/band_system.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_allocs = 0;

void* counted_alloc(std::size_t n)
{
    if (t_counting)
        ++t_allocs;
    return std::malloc(n == 0 ? 1 : n);
}

}  // namespace

void* operator new(std::size_t n)
{
    void* p = counted_alloc(n);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return counted_alloc(n);
}
// The replaced operator new takes its memory from malloc: freeing it is the
// matching release, which GCC cannot see through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

struct settings {
    int start, end, cont, bi, tri, nopt;
};

// A trajectory of count points on a wave; types[i] (when given) of point i.
struct wave {
    trajlist* traj = new_trajlist(2);
    explicit wave(int count, const std::vector<int>& types = {}, double phase = 0.0)
    {
        for (int i = 0; i < count; ++i) {
            const double p[2] = {23.0 * i + 4.0 * std::sin(1.3 * i), 60.0 * std::sin(0.4 * i + phase)};
            segtraj* n = append_segtraj(p, traj);
            if (static_cast<std::size_t>(i) < types.size())
                n->type = types[i];
        }
        traj->head->row(1)[0] = 1.0;
        traj->tail->row(1)[1] = -1.0;
    }
    ~wave() { free_trajlist(traj); }
    wave(const wave&) = delete;
    wave& operator=(const wave&) = delete;

    calc_status calc(const settings& s) const
    {
        return try_calc_trajlist(traj, s.start, s.end, s.cont, s.bi, s.tri, s.nopt, 0.7, 0.4, 0.6).status;
    }
    std::vector<double> rows() const
    {
        std::vector<double> r;
        for (const segtraj* n = traj->head; n != nullptr; n = n->next)
            r.insert(r.end(), n->coef.begin(), n->coef.end());
        return r;
    }
};

// Lines and a circle pair between polynomial runs.
const std::vector<int> kMixed = {SEG_POLY,   SEG_POLY,   SEG_POLY, SEG_LINE, SEG_POLY, SEG_POLY,
                                 SEG_CIRCLE, SEG_CIRCLE, SEG_POLY, SEG_POLY, SEG_POLY, SEG_POLY};

const settings kSettings[] = {
    {CONS_NONE, CONS_NONE, CONT_C2, 1, 2, 8},
    {CONS_TANGENT, CONS_ZEROCURV, CONT_C2_SMOOTH, 1, 2, 8},
    {CONS_NONE, CONS_TANGENT, CONT_C3, 1, 2, 8},
    {CONS_TANGENT, CONS_NONE, CONT_C3, 2, 3, 0},
    {CONS_ZEROCURV, CONS_NONE, CONT_C3, 0, 1, 4},
    {CONS_NONE, CONS_NONE, CONT_C3_SMOOTH, 1, 2, 10},
    {CONS_TANGENT, CONS_TANGENT, CONT_C3_SMOOTH, 1, 2, 9},
};

// Moving a point and recomputing, as a drag does, allocates nothing once
// the trajectory has been computed; nor does a shorter trajectory, in every
// continuity type, with two- and three-segment runs and fixed segments.
TEST(CalcStorage, RecomputationAllocatesNothing)
{
    for (const settings& s : kSettings) {
        for (int count : {3, 4, 12, 40}) {
            const std::string what = "continuity " + std::to_string(s.cont) + " option " + std::to_string(s.nopt) +
                                     ", " + std::to_string(count) + " points";
            const std::vector<int> types = count == 12 ? kMixed : std::vector<int>{};
            wave w(count, types);
            ASSERT_EQ(w.calc(s), CALC_OK) << what;
            wave shorter(count - 1, types);
            for (int step = 0; step < 3; ++step) {
                w.traj->head->next->pt[1] += 2.5;
                t_allocs = 0;
                t_counting = true;
                const calc_status moved = w.calc(s);
                const calc_status other = shorter.calc(s);
                t_counting = false;
                EXPECT_EQ(moved, CALC_OK) << what;
                EXPECT_EQ(other, CALC_OK) << what;
                EXPECT_EQ(t_allocs, 0) << what << ", step " << step;
            }
        }
    }
}

// A trajectory whose band storage passes what is always kept: a drag step
// allocates nothing while the system reports the memory free, and the curve
// is the one computed from fresh storage. Under a cap that says no, the
// recomputation is refused and the storage given back; the next one takes
// it again; a far shorter trajectory gives it back.
TEST(CalcStorage, LargeBandIsKeptAcrossStepsOrRefusedCleanly)
{
    if (free_memory_bytes() < (std::size_t{1} << 30))
        GTEST_SKIP() << "less than 1 GiB free";
    const settings c3 = {CONS_NONE, CONS_TANGENT, CONT_C3, 1, 2, 8};
    wave w(20000);  // about 90 MB of band storage
    ASSERT_EQ(w.calc(c3), CALC_OK);
    band_work& band = thread_band_work();
    const std::size_t held = band_bytes(band);
    ASSERT_GT(held, BAND_KEEP_BYTES);
    for (int step = 0; step < 2; ++step) {
        w.traj->head->next->pt[1] += 2.5;
        t_allocs = 0;
        t_counting = true;
        const calc_status moved = w.calc(c3);
        t_counting = false;
        EXPECT_EQ(moved, CALC_OK);
        EXPECT_EQ(t_allocs, 0) << "step " << step;
        EXPECT_EQ(band_bytes(band), held);
    }
    const std::vector<double> kept_rows = w.rows();
    band_release(band);
    ASSERT_EQ(w.calc(c3), CALC_OK);
    EXPECT_EQ(w.rows(), kept_rows) << "kept storage changes the curve";
    // storage taken afresh for this shape (what was held before also
    // depended on the shapes this thread computed earlier)
    const std::size_t fresh = band_bytes(band);
    EXPECT_LE(fresh, held);

    band.cap = held / 2;
    EXPECT_EQ(w.calc(c3), CALC_NO_MEMORY);
    EXPECT_EQ(band_bytes(band), 0u);
    band.cap = C3_WORK_LIMIT;
    ASSERT_EQ(w.calc(c3), CALC_OK);
    EXPECT_EQ(w.rows(), kept_rows);
    EXPECT_EQ(band_bytes(band), fresh);

    wave small(40);
    ASSERT_EQ(small.calc(c3), CALC_OK);
    EXPECT_GT(band_bytes(band), 0u);
    EXPECT_LT(band_bytes(band), BAND_KEEP_BYTES);
}

// Two threads computing different trajectories at the same time get what
// each gets alone.
TEST(CalcStorage, TwoThreadsComputeAtOnce)
{
    const settings a_set = {CONS_TANGENT, CONS_NONE, CONT_C3_SMOOTH, 1, 2, 8};
    const settings b_set = {CONS_NONE, CONS_ZEROCURV, CONT_C2_SMOOTH, 1, 2, 8};
    wave a_alone(60, {}, 0.3), b_alone(45, kMixed, 1.1);
    ASSERT_EQ(a_alone.calc(a_set), CALC_OK);
    ASSERT_EQ(b_alone.calc(b_set), CALC_OK);
    for (int round = 0; round < 3; ++round) {
        std::vector<double> a_rows, b_rows;
        auto run = [](int count, const std::vector<int>& types, double phase, const settings& s,
                      std::vector<double>& out) {
            // Each thread alternates with a trajectory of another length, so
            // that both keep resizing their storage.
            for (int i = 0; i < 40; ++i) {
                wave other(count / 2 + i % 7, {}, phase);
                wave w(count, types, phase);
                if (other.calc(s) != CALC_OK || w.calc(s) != CALC_OK)
                    return;
                out = w.rows();
            }
        };
        std::thread ta(run, 60, std::vector<int>{}, 0.3, a_set, std::ref(a_rows));
        std::thread tb(run, 45, kMixed, 1.1, b_set, std::ref(b_rows));
        ta.join();
        tb.join();
        EXPECT_EQ(a_rows, a_alone.rows()) << "round " << round;
        EXPECT_EQ(b_rows, b_alone.rows()) << "round " << round;
    }
}

}  // namespace
