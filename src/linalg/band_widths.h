#pragma once

// Band widths as the band kernels take them: fixed at compile time for the
// widths the schemes produce, so that loops over a column unroll, or read
// at run time for any others. Code written once against widths<ML, MU>
// runs the same operations either way.

// Widths, fixed (ML >= 0) or given at run time (ML < 0).
template <int ML, int MU>
struct widths {
    int run_ml;
    int run_mu;
    constexpr int ml() const
    {
        if constexpr (ML >= 0)
            return ML;
        else
            return run_ml;
    }
    constexpr int mu() const
    {
        if constexpr (ML >= 0)
            return MU;
        else
            return run_mu;
    }
};

using any_widths = widths<-1, -1>;

// Whether the calling thread takes the fixed-width kernels (band_fixed_kernels).
bool band_fixed_kernels_on();

// Calls f with the widths as one of the fixed instantiations where they are
// one (ml = mu = 3, 6, 7, 9, 10), else as run-time widths.
template <class F>
decltype(auto) with_widths(int ml, int mu, F&& f)
{
    if (ml == mu && band_fixed_kernels_on()) {
        switch (ml) {
        case 3: return f(widths<3, 3>{3, 3});
        case 6: return f(widths<6, 6>{6, 6});
        case 7: return f(widths<7, 7>{7, 7});
        case 9: return f(widths<9, 9>{9, 9});
        case 10: return f(widths<10, 10>{10, 10});
        default: break;
        }
    }
    return f(any_widths{ml, mu});
}
