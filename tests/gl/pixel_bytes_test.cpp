/*
 * Checks the red-blue swap on a raw buffer and the reading of single pixels as packed numbers,
 * with coordinates past the edge included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gl/pixel_bytes.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

TEST(SwapRedBlueTest, SwapsFirstAndThirdByteOfTheGivenTriplets)
{
    std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The count is in triplets, not bytes: 2 covers the first six bytes, so 7, 8, 9 must stay.
    SwapRedBlue(bytes.data(), 2);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 7, 8, 9}));
    SwapRedBlue(bytes.data(), 0);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 7, 8, 9}));
}

TEST(PixelAtTest, GivesRedInTheLowByteAndBlueInTheThird)
{
    Picture picture = BlackPicture(5, 3);  // rows of 15 bytes padded to 16
    SetPixel(picture, 1, 0, 255, 0, 0);
    SetPixel(picture, 2, 0, 0, 0, 255);
    SetPixel(picture, 3, 2, 0x12, 0x34, 0x56);
    EXPECT_EQ(PixelAt(picture, 1, 0), 255u);
    // 16711680 is 255 shifted left by 16 bits: blue alone.
    EXPECT_EQ(PixelAt(picture, 2, 0), 16711680u);
    EXPECT_EQ(PixelAt(picture, 3, 2), 0x563412u);
    EXPECT_EQ(PixelAt(picture, 0, 0), 0u);
}

TEST(PixelAtTest, ClampsBeyondTheLastColumnAndRow)
{
    Picture picture = BlackPicture(5, 3);
    SetPixel(picture, 4, 1, 10, 20, 30);
    SetPixel(picture, 2, 2, 40, 50, 60);
    SetPixel(picture, 4, 2, 70, 80, 90);
    EXPECT_EQ(PixelAt(picture, 5 + 5, 1), PixelAt(picture, 4, 1));
    EXPECT_EQ(PixelAt(picture, 2, 3), PixelAt(picture, 2, 2));
    EXPECT_EQ(PixelAt(picture, 9, 9), PixelAt(picture, 4, 2));
    // Without this, the comparisons above could pass with black on both sides.
    EXPECT_NE(PixelAt(picture, 4, 1), 0u);
}

}  // namespace
}  // namespace tarvok::testing
