/*
 * Pins the fixed 256-colour palette, the search for its nearest entry and the reduction of a
 * 24-bit picture to 8-bit indices into it.
 */
#include "common/halftone.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvok {
namespace {

TEST(Halftone, PaletteHoldsBlackCubeGreysAndWhite)
{
    const auto& palette = HalftonePalette();
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[255], 0xFFFFFFu);
    // Red varies fastest, then green, then blue, in steps of 0x33: the index is r + 6g + 36b, so
    // 0xCCFFFF is 4 + 30 + 180 = 214.
    EXPECT_EQ(palette[1], 0x330000u);    // the cube's first colour after black
    EXPECT_EQ(palette[214], 0xCCFFFFu);  // and its last before white
    EXPECT_EQ(palette[215], 0x060606u);  // darkest grey
    EXPECT_EQ(palette[254], 0xF9F9F9u);  // lightest grey
    // No colour may occur twice, so the greys must avoid those of the cube.
    EXPECT_EQ(std::set<std::uint32_t>(palette.begin(), palette.end()).size(), 256u);
}

TEST(Halftone, NearestEntries)
{
    struct Case {
        std::uint8_t red, green, blue, index;
    };
    // Pure blue is 5 * 36 = 180, and {51, 51, 51} is exactly the cube's 1 + 6 + 36 = 43.
    for (const Case c : {Case{0, 0, 0, 0}, Case{255, 255, 255, 255}, Case{1, 2, 1, 0}, Case{250, 250, 250, 254},
                         Case{255, 0, 0, 5}, Case{0, 0, 255, 180}, Case{51, 51, 51, 43}, Case{128, 128, 128, 235}}) {
        EXPECT_EQ(NearestHalftoneIndex(c.red, c.green, c.blue), c.index) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

TEST(Halftone, ReducedPictureKeepsSizeAndCarriesThePalette)
{
    Picture picture(5, 3, 24);
    // One white pixel, the third of the middle row; its neighbour is expected to be black from the
    // start.
    picture.ScanLine(1)[3 * 2 + 0] = 255;
    picture.ScanLine(1)[3 * 2 + 1] = 255;
    picture.ScanLine(1)[3 * 2 + 2] = 255;
    const Picture reduced = ReduceToHalftone(picture);
    ASSERT_EQ(reduced.BitsPerPixel(), 8);
    EXPECT_EQ(reduced.Width(), 5);
    EXPECT_EQ(reduced.Height(), 3);
    EXPECT_EQ(reduced.ScanLine(1)[2], 255);
    EXPECT_EQ(reduced.ScanLine(1)[1], 0);
    EXPECT_EQ(reduced.Palette(), HalftonePalette());
    EXPECT_THROW(ReduceToHalftone(reduced), std::invalid_argument);
}

}  // namespace
}  // namespace tarvok
