/*
 * Maps a pen number to its fixed colour: the comb, the reference and its comb, the stop marks, and
 * a ramp for speeds.
 */
#include "work/pen_colour.h"

#include "editor/surface.h"

namespace {

constexpr unsigned COMB_RGB = 0xc0c0c0;
constexpr unsigned REFERENCE_RGB = 0x0066cc;
constexpr unsigned REFERENCE_COMB_RGB = 0x96beeb;
// The speed ramp's colours from the slowest to the fastest.
constexpr unsigned ramp[SPEED_PENS] = {0x2040ff, 0x0090ff, 0x00c0c0, 0x00b040, 0x80c000, 0xe0c000, 0xff8000, 0xff0000};
constexpr unsigned STOP_RGB = 0xc000c0;

}  // namespace

unsigned pen_rgb(int pen)
{
    if (pen == PEN_COMB)
        return COMB_RGB;
    if (pen == PEN_REFERENCE)
        return REFERENCE_RGB;
    if (pen == PEN_REFERENCE_COMB)
        return REFERENCE_COMB_RGB;
    // The offset from PEN_SPEED_FIRST indexes the ramp: that pen itself gives 0x2040ff.
    if (pen >= PEN_SPEED_FIRST && pen < PEN_SPEED_FIRST + SPEED_PENS)
        return ramp[pen - PEN_SPEED_FIRST];
    if (pen == PEN_STOP)
        return STOP_RGB;
    // Other pens are black.
    return 0;
}
