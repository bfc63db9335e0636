// Comparing with a reference in the program: the menu, the reference's
// colour in the copy and the SVG picture, undo.
#include "shell_fixture.h"

#include <string>

#include "work/pen_colour.h"

using Compare = shell_fixture;

namespace {

QRgb reference_rgb()
{
    return QRgb(0xff000000u | pen_rgb(PEN_REFERENCE));
}

int pixels_of(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

int reference_pixels_of_copy()
{
    send_command(shell().main, CMD_COPY);
    return pixels_of(clipboard_png(), reference_rgb());
}

}  // namespace

TEST_F(Compare, MenuCopySvgAndUndo)
{
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}, {650, 240}});
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(reference_pixels_of_copy(), 0);

    // The settings in force: the reference is the curve itself, hidden
    // under it but for the ends of the comparison segment.
    send_command(main, CMD_COMPARE);
    ASSERT_TRUE(shell().ed.reference_on);
    EXPECT_TRUE(menu_checked(CMD_COMPARE));
    EXPECT_LT(shell().ed.reference_distance.distance, 1e-9);

    // A change of scheme compares before and after.
    send_command(main, CMD_C3);
    ASSERT_EQ(shell().ed.cont_cmd, CMD_C3);
    ASSERT_TRUE(shell().ed.reference_ok);
    EXPECT_GT(shell().ed.reference_distance.distance, 1.0);
    // the status line gives the distance and both lengths
    EXPECT_NE(status_text().find("écart max "), std::string::npos) << status_text();
    EXPECT_NE(status_text().find(" · longueurs "), std::string::npos) << status_text();
    EXPECT_GT(reference_pixels_of_copy(), 100);
    char blue[8];
    std::snprintf(blue, sizeof blue, "#%06x", pen_rgb(PEN_REFERENCE));
    // the SVG export draws the reference in its colour
    EXPECT_NE(svg_of_work(shell().ed).find(std::string("stroke=\"") + blue + "\""), std::string::npos);

    // Undo: first the scheme, then the comparison itself.
    send_command(main, CMD_UNDO);
    EXPECT_EQ(shell().ed.cont_cmd, CMD_C2);
    EXPECT_TRUE(shell().ed.reference_on);
    EXPECT_LT(shell().ed.reference_distance.distance, 1e-9);
    send_command(main, CMD_UNDO);
    EXPECT_FALSE(shell().ed.reference_on);
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    send_command(main, CMD_REDO);
    EXPECT_TRUE(shell().ed.reference_on);
    EXPECT_TRUE(menu_checked(CMD_COMPARE));

    send_command(main, CMD_NO_COMPARE);
    EXPECT_FALSE(shell().ed.reference_on);
    EXPECT_FALSE(menu_checked(CMD_COMPARE));
    EXPECT_EQ(reference_pixels_of_copy(), 0);
}
