/*
 * Runs the filters on small 24-bit pictures and compares bytes with results worked out by hand or
 * by a plain second calculation. Flat and Pattern supply most inputs, and At reaches one byte by
 * memory row. LevelStretch, SaturationBoost and CrossFade are called here with one picture as both
 * input and output, which BoxBlur refuses. Blur, stretch and cross-fade cut fractions off, while
 * SaturationBoost and HighPassFilter round.
 */
#include "cpu/image_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tarvok {
namespace {

// Byte of channel c at (x, row) counted in memory rows.
std::uint8_t& At(Picture& p, int x, int row, int c) { return p.Bits()[static_cast<std::size_t>(row) * p.RowBytes() + static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)]; }

// A picture whose bytes all differ in a known way.
Picture Pattern(int width, int height)
{
    Picture p(width, height, 24);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Byte 1 of pixel (1, 2) is 7 + 26 + 101 = 134. Neighbours differ in both directions
            // and between channels, so a mixed-up index changes the result.
            for (int c = 0; c < 3; ++c) At(p, x, row, c) = static_cast<std::uint8_t>((x * 7 + row * 13 + c * 101) % 256);
        }
    }
    return p;
}

Picture Flat(int width, int height, std::uint8_t value)
{
    Picture p(width, height, 24);
    p.Fill(value, value, value);
    return p;
}

TEST(BoxBlur, RadiusZeroCopies)
{
    const Picture source = Pattern(17, 9);
    Picture destination(17, 9, 24);
    BoxBlur(0, 0, source, destination);
    EXPECT_EQ(std::vector<std::uint8_t>(destination.Bits(), destination.Bits() + destination.SizeBytes()),
              std::vector<std::uint8_t>(source.Bits(), source.Bits() + source.SizeBytes()));
}

TEST(BoxBlur, ClipsTheWindowAtTheEdges)
{
    Picture source = Pattern(30, 20);
    Picture destination(30, 20, 24);
    BoxBlur(8, 8, source, destination);
    // Every pixel checked against its own clipped window, summed here independently; the corner
    // averages 9 x 9 pixels, the middle 17 x 17.
    for (int row = 0; row < 20; ++row) {
        for (int x = 0; x < 30; ++x) {
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0, count = 0;
                // The window is cut to rows 0 to 19, and count shrinks with it, so an edge pixel
                // is divided by the number of pixels really summed.
                for (int r = std::max(0, row - 8); r <= std::min(19, row + 8); ++r) {
                    for (int xx = std::max(0, x - 8); xx <= std::min(29, x + 8); ++xx) {
                        sum += At(source, xx, r, c);
                        ++count;
                    }
                }
                ASSERT_EQ(At(destination, x, row, c), sum / count) << x << "," << row << "," << c;
            }
        }
    }
    // The corner again with a fixed divisor, so that a wrong count in the loops above cannot hide.
    unsigned corner = 0;
    for (int r = 0; r <= 8; ++r) {
        for (int xx = 0; xx <= 8; ++xx) corner += At(source, xx, r, 0);
    }
    EXPECT_EQ(At(destination, 0, 0, 0), corner / 81);
}

TEST(BoxBlur, UsesSeparateRadiiPerAxis)
{
    // A single bright pixel spreads 3 columns either way but stays in its row; the windows of
    // columns 2 and 8 are clipped to 6 pixels.
    Picture source = Flat(11, 5, 0);
    At(source, 5, 2, 1) = 140;
    Picture destination(11, 5, 24);
    BoxBlur(3, 0, source, destination);
    for (int x = 0; x < 11; ++x) {
        // Column 2 has columns 0 to 5 in its window: 140 / 6 = 23.3. Columns 3 to 7 have seven
        // pixels: 140 / 7 = 20.
        const int expected = (x == 2 || x == 8) ? 23 : (x > 2 && x < 8) ? 20 : 0;
        EXPECT_EQ(At(destination, x, 2, 1), expected) << x;
        EXPECT_EQ(At(destination, x, 1, 1), 0);
    }
}

// Refused are sizes that differ, one picture as both source and destination, and a negative
// radius. A blur in place would read neighbours it had already overwritten.
TEST(BoxBlur, RefusesBadArguments)
{
    Picture a = Flat(4, 4, 1);
    Picture b = Flat(4, 5, 1);
    EXPECT_THROW(BoxBlur(1, 1, a, b), std::invalid_argument);
    EXPECT_THROW(BoxBlur(1, 1, a, a), std::invalid_argument);
    Picture c = Flat(4, 4, 1);
    EXPECT_THROW(BoxBlur(-1, 0, a, c), std::invalid_argument);
}

// A byte put into a flat picture and the byte expected back; int, so that a failure prints numbers
// and not characters.
struct ByteCase {
    int in;
    int out;
};

TEST(LevelStretch, MapsTheRangeToFullScale)
{
    // (v - 110) x 255 / 90, cut off and limited to 0..255: 111 gives 2.83, so 2; 155 gives 127.5,
    // so 127; 199 gives 252.17, so 252.
    const ByteCase cases[] = {{0, 0}, {110, 0}, {111, 2}, {155, 127}, {199, 252}, {200, 255}, {255, 255}};
    for (const ByteCase& c : cases) {
        Picture p = Flat(3, 2, static_cast<std::uint8_t>(c.in));
        LevelStretch(110, 200, p, p);
        EXPECT_EQ(At(p, 2, 1, 2), c.out) << c.in;
    }
}

TEST(LevelStretch, BrighteningAddsOneUpTo255)
{
    // The range from -1 to 254 is 255 wide, so the scale is 1 and v becomes v + 1; 255 would
    // become 256 and is limited.
    const ByteCase cases[] = {{0, 1}, {128, 129}, {254, 255}, {255, 255}};
    for (const ByteCase& c : cases) {
        Picture p = Flat(2, 2, static_cast<std::uint8_t>(c.in));
        LevelStretch(-1, 254, p, p);
        EXPECT_EQ(At(p, 0, 0, 0), c.out) << c.in;
    }
    EXPECT_THROW({
        Picture p = Flat(2, 2, 0);
        LevelStretch(5, 5, p, p);
    }, std::invalid_argument);
}

TEST(SaturationBoost, ScalesAPixelWithoutGrey)
{
    Picture p(1, 1, 24);
    At(p, 0, 0, 0) = 0;    // blue 0: g is 0
    At(p, 0, 0, 1) = 100;  // 120
    At(p, 0, 0, 2) = 220;  // 264 -> 255
    SaturationBoost(p, p, 1.2f, 0.2f);
    EXPECT_EQ(At(p, 0, 0, 0), 0);
    EXPECT_EQ(At(p, 0, 0, 1), 120);
    EXPECT_EQ(At(p, 0, 0, 2), 255);
}

TEST(SaturationBoost, TakesTheGreyPartOut)
{
    // Grey v: round((v - round(0.2 v)) x 1.2), worked out by hand.
    const ByteCase cases[] = {{0, 0}, {1, 1}, {3, 2}, {7, 7}, {100, 96}, {200, 192}, {255, 245}};
    for (const ByteCase& c : cases) {
        Picture p = Flat(1, 1, static_cast<std::uint8_t>(c.in));
        SaturationBoost(p, p, 1.2f, 0.2f);
        EXPECT_EQ(At(p, 0, 0, 1), c.out) << c.in;
    }
    // The smallest channel decides g for all three: blue 10 gives g = 2.
    Picture p(1, 1, 24);
    At(p, 0, 0, 0) = 10;
    At(p, 0, 0, 1) = 50;
    At(p, 0, 0, 2) = 12;
    SaturationBoost(p, p, 1.2f, 0.2f);
    EXPECT_EQ(At(p, 0, 0, 0), 10);  // 8 x 1.2 = 9.6
    EXPECT_EQ(At(p, 0, 0, 1), 58);  // 48 x 1.2 = 57.6
    EXPECT_EQ(At(p, 0, 0, 2), 12);  // 10 x 1.2
}

TEST(CrossFade, WeightsTheTwoPictures)
{
    const Picture first = Flat(3, 3, 200);
    const Picture second = Pattern(3, 3);
    Picture blend(3, 3, 24);
    CrossFade(0, first, second, blend);
    EXPECT_EQ(At(blend, 1, 1, 1), 200);
    CrossFade(100, first, second, blend);
    // At takes a picture that can be changed, so the const second is read through a copy.
    Picture copy = second;
    EXPECT_EQ(At(blend, 2, 1, 0), At(copy, 2, 1, 0));
    EXPECT_EQ(At(blend, 0, 2, 2), At(copy, 0, 2, 2));
    const Picture dark = Flat(3, 3, 1);
    CrossFade(33, first, dark, blend);
    EXPECT_EQ(At(blend, 0, 0, 0), (67 * 200 + 33 * 1) / 100);  // 134.33 truncated
    EXPECT_THROW(CrossFade(101, first, dark, blend), std::invalid_argument);
}

TEST(HighPassFilter, FlatPictureGivesTheOffsetValueWithTiesToEven)
{
    // Flat v: (v - 0.75 v) x 1.5 + 95.25 = 0.375 v + 95.25.
    const ByteCase cases[] = {{0, 95}, {2, 96}, {6, 98}, {14, 100}, {100, 133}, {255, 191}};
    for (const ByteCase& c : cases) {
        const Picture source = Flat(20, 20, static_cast<std::uint8_t>(c.in));
        Picture destination(20, 20, 24);
        HighPassFilter(8, source, destination, 0.75, 1.5);
        EXPECT_EQ(At(destination, 10, 10, 1), c.out) << c.in;
        EXPECT_EQ(At(destination, 0, 0, 2), c.out) << c.in;
    }
}

TEST(HighPassFilter, ClampsEdgesToTheByteRange)
{
    // A bright dot on black: its own value rises beyond 255, the black around it falls below 0.
    Picture source = Flat(9, 9, 0);
    // Blurred with radius 1, the dot leaves 255 / 9 = 28 in all nine windows that hold it.
    At(source, 4, 4, 0) = 255;
    Picture destination(9, 9, 24);
    HighPassFilter(1, source, destination, 0.75, 5.0);
    EXPECT_EQ(At(destination, 4, 4, 0), 255);  // (255 - 0.75 x 28) x 5 + 95.25 = 1265.25
    EXPECT_EQ(At(destination, 3, 4, 0), 0);    // (0 - 0.75 x 28) x 5 + 95.25 = -9.75
    EXPECT_EQ(At(destination, 2, 4, 0), 95);   // outside the dot's window: 95.25
}

TEST(PixelFilters, LeaveRowPaddingAlone)
{
    // Five pixels make 15 bytes per row, padded to 16.
    Picture p = Flat(5, 3, 100);
    ASSERT_EQ(p.RowBytes(), 16u);
    // Byte 15 of a row belongs to no pixel; a filter running over whole rows would change the
    // mark.
    for (int row = 0; row < 3; ++row) p.Bits()[static_cast<std::size_t>(row) * 16 + 15] = 0xAB;
    const Picture other = Flat(5, 3, 0);
    LevelStretch(-1, 254, p, p);
    SaturationBoost(p, p, 1.2f, 0.2f);
    CrossFade(50, p, other, p);
    Picture blurred = Flat(5, 3, 7);
    for (int row = 0; row < 3; ++row) blurred.Bits()[static_cast<std::size_t>(row) * 16 + 15] = 0xCD;
    // Taking a fill byte into a window at the right edge would lift the average above 48.
    BoxBlur(2, 2, p, blurred);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(p.Bits()[static_cast<std::size_t>(row) * 16 + 15], 0xAB);
        EXPECT_EQ(blurred.Bits()[static_cast<std::size_t>(row) * 16 + 15], 0xCD);
    }
    // 101 -> round((101 - 20) x 1.2) = 97 -> half of it
    EXPECT_EQ(At(p, 4, 2, 0), 48);
    EXPECT_EQ(At(blurred, 4, 2, 0), 48);
}

}  // namespace
}  // namespace tarvok
