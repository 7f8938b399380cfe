/*
 * Pins the memory layout of Picture, with rows stored bottom-up and padded to four bytes, and
 * checks that resizing and depth changes keep the pixels.
 */
#include <gtest/gtest.h>

#include "common/picture.h"

namespace tarvok {
namespace {

TEST(Picture, RowsArePaddedAndBottomUp)
{
    Picture picture(5, 3, 24);
    EXPECT_EQ(picture.RowBytes(), 16u);  // 15 bytes padded to 16
    EXPECT_EQ(picture.SizeBytes(), 48u);
    // The top row is the last one in the block.
    EXPECT_EQ(picture.ScanLine(0), picture.Bits() + 32);
    EXPECT_EQ(picture.ScanLine(2), picture.Bits());
    EXPECT_EQ(Picture(3, 1, 8).RowBytes(), 4u);
    EXPECT_EQ(Picture(3, 1, 32).RowBytes(), 12u);
}

TEST(Picture, SmallerSizeKeepsTopLeft)
{
    Picture picture(4, 4, 24);
    for (int y = 0; y < 4; ++y) {
        // The first byte of a pixel encodes its place, 21 for row 2 and column 1, so a shifted row
        // or column shows.
        for (int x = 0; x < 4; ++x) picture.ScanLine(y)[x * 3] = static_cast<std::uint8_t>(y * 10 + x);
    }
    // Rows shrink from 12 to 8 bytes and from 4 to 3 in number, so the kept ones change their
    // place in the block.
    picture.SetSize(2, 3);
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(picture.ScanLine(y)[x * 3], y * 10 + x);
    }
}

TEST(Picture, DepthConversionsKeepColours)
{
    Picture picture(2, 1, 24);
    picture.Fill(200, 100, 50);
    picture.SetBitsPerPixel(32);
    // Bytes lie blue, green, red; the second pixel starts at byte 4 here and at byte 3 in 24 bits.
    EXPECT_EQ(picture.ScanLine(0)[4], 50);
    EXPECT_EQ(picture.ScanLine(0)[5], 100);
    EXPECT_EQ(picture.ScanLine(0)[6], 200);
    picture.SetBitsPerPixel(24);
    EXPECT_EQ(picture.ScanLine(0)[3], 50);
    EXPECT_EQ(picture.ScanLine(0)[5], 200);

    Picture indexed(1, 1, 8);
    indexed.Palette()[7] = 0x00112233;
    indexed.ScanLine(0)[0] = 7;
    indexed.SetBitsPerPixel(24);
    EXPECT_EQ(indexed.ScanLine(0)[0], 0x33);
    EXPECT_EQ(indexed.ScanLine(0)[2], 0x11);
}

}  // namespace
}  // namespace tarvok
