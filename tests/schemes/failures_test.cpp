// Result codes and untouched blocks on every failure.

#include <gtest/gtest.h>

#include <random>

#include "scheme_table.h"
#include "schemes/band_system.h"

TEST(SchemeFailures, TooFewSegmentsChangeNothing)
{
    std::mt19937 gen(1);
    for (const scheme_entry& e : all_schemes()) {
        if (e.fixed_n)
            continue;
        for (int n = 0; n < e.least; ++n) {
            // One more block than needed, so that a read past the run would
            // be harmless to the test but still visible as a change.
            const run_data before = random_run(gen, e.least, 2, 2.0);
            run_data run(before);
            run.n = n;
            EXPECT_EQ(e.call(run, 0.5, 0.5), SCHEME_TOO_FEW) << e.name << " n " << n;
            EXPECT_TRUE(same_blocks(run, before)) << e.name << " n " << n;
        }
    }
}

// A zero segment length makes the system singular: SCHEME_SINGULAR, blocks
// untouched; the closed-form 6-5 scheme has no failure result.
TEST(SchemeFailures, ZeroLengthIsSingular)
{
    std::mt19937 gen(2);
    for (const scheme_entry& e : all_schemes()) {
        if (std::string(e.name) == "calc_bi65")
            continue;
        const int n = e.fixed_n ? e.least : e.least + 2;
        for (int zero : {0, n - 1, n / 2}) {
            run_data before = random_run(gen, n, 2, 2.0);
            before.lens[zero] = 0.0;
            run_data run(before);
            EXPECT_EQ(e.call(run, 0.5, 0.5), SCHEME_SINGULAR) << e.name << " zero length " << zero;
            EXPECT_TRUE(same_blocks(run, before)) << e.name << " zero length " << zero;
        }
    }
}

// A run too long for the work storage: SCHEME_NO_MEMORY, no crash, nothing
// written, and the storage of the refused solve given back. The table runs
// under a cap lowered to 512 MiB; the last cases meet the cap itself.
// Not under Wine, whose allocator grants what the machine does not have.
#ifndef _WIN32
TEST(SchemeFailures, WorkStorageTooLargeGivesTwo)
{
    const int n = 1000000;
    const int beyond_cap = 14000000;  // 4 equations per segment, 60 bytes each
    const int dim = 2;
    std::vector<double> block(ROWS * dim, 1.0);
    const std::vector<double> copy = block;
    std::vector<double*> blocks(beyond_cap + 1, block.data());
    std::vector<double> lens(beyond_cap, 1.0), precs(n + 1, 0.5);
    using scheme_fn = scheme_status (*)(double* const*, const double*, int, int, const double*);
    const struct {
        const char* name;
        scheme_fn fn;
    } cases[] = {
        {"calc_n6445",
         [](double* const* b, const double* l, int k, int d, const double*) { return calc_n6445(b, l, k, d); }},
        {"calc_n5446",
         [](double* const* b, const double* l, int k, int d, const double*) { return calc_n5446(b, l, k, d); }},
        {"nseg_6minC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_6minC(b, l, k, d); }},
        {"nseg_5minC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_5minC(b, l, k, d); }},
        {"nseg_656minC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_656minC(b, l, k, d, 0.5); }},
        {"nseg_6minL",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_6minL(b, l, k, d); }},
        {"nseg_5minL",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_5minL(b, l, k, d); }},
        {"nseg_656minL",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_656minL(b, l, k, d, 0.5); }},
        {"nseg_6minLC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_6minLC(b, l, k, d, 0.5); }},
        {"nseg_5minLC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_5minLC(b, l, k, d, 0.5); }},
        {"nseg_656minLC",
         [](double* const* b, const double* l, int k, int d, const double*) { return nseg_656minLC(b, l, k, d, 0.5); }},
        {"nseg_6minLC_liss", [](double* const* b, const double* l, int k, int d,
                                const double* p) { return nseg_6minLC_liss(b, l, k, d, p, 0.5, 0.5); }},
        {"nseg_5minLC_liss", [](double* const* b, const double* l, int k, int d,
                                const double* p) { return nseg_5minLC_liss(b, l, k, d, p, 0.5, 0.5); }},
        {"nseg_656minLC_liss", [](double* const* b, const double* l, int k, int d,
                                  const double* p) { return nseg_656minLC_liss(b, l, k, d, p, 0.5, 0.5); }},
    };
    band_work& w = thread_band_work();
    w.cap = std::size_t{512} << 20;
    for (const auto& c : cases) {
        EXPECT_EQ(c.fn(blocks.data(), lens.data(), n, dim, precs.data()), SCHEME_NO_MEMORY) << c.name;
        EXPECT_EQ(block, copy) << c.name;
        EXPECT_EQ(band_bytes(w), 0u) << c.name;
    }
    w.cap = C3_WORK_LIMIT;
    // Past the cap itself: the order-indexed storage alone, refused before
    // any is taken; and 1.4 million segments of the mixed scheme, whose band
    // does not fit beside it.
    EXPECT_EQ(calc_n6445(blocks.data(), lens.data(), beyond_cap, dim), SCHEME_NO_MEMORY);
    EXPECT_EQ(nseg_6minLC(blocks.data(), lens.data(), 1400000, dim, 0.5), SCHEME_NO_MEMORY);
    EXPECT_EQ(block, copy);
    EXPECT_EQ(band_bytes(w), 0u);
    // Orders beyond the solver's int range are refused the same way (these
    // schemes read no length before allocating).
    EXPECT_EQ(nseg_6minC(blocks.data(), lens.data(), 300000000, dim), SCHEME_NO_MEMORY);
    EXPECT_EQ(calc_n6445(blocks.data(), lens.data(), 600000000, dim), SCHEME_NO_MEMORY);
}
#endif
