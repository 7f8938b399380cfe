/*
 * Checks the picture of 4096 x 4096 cells, held in 16 x 16 tiles of 256 x 256 pixels, against
 * colours worked out here from FractalEscapeSteps. The fixture runs the workload once under a fake
 * clock, and its tests read the shared global tiles. Cell (a, b) lies in tile row a / 256 and tile
 * column b / 256, with a % 256 as x and b % 256 as y. ComputeFractal can run again over existing
 * tiles but throws without them.
 */
#include "cpu/fractal.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <zlib.h>

#include <cmath>

#include "fake_tick_source.h"

namespace tarvok {

void PrintTo(const FractalColour& c, std::ostream* out)
{
    *out << "(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
}

namespace {

using testing::FakeTickSource;

// Doubles as the mark of an uncoloured cell. No colour built below can equal it: red and blue add
// up to 2n, at least 62 for n = 31, and here they add up to 48.
constexpr FractalColour kBackground{0x10, 0x10, 0x20};

// 2 x round(n x part / whole), rounded here in floating point (whole is odd: no ties).
std::uint8_t Shade(int n, int part, int whole) { return static_cast<std::uint8_t>(2 * std::lround(double(n) * part / whole)); }

// The colour a cell must have, worked out from the escape steps of the point that is computed.
FractalColour ExpectedColour(int a, int b)
{
    if (a < 2048) {
        const int n = FractalEscapeSteps(a, b);
        if (n <= 30) return kBackground;
        // At b = 0 red is 0 and blue 2n, at b = 4095 the reverse; green falls from 2n at a = 0 to
        // 0 at a = 2047. With n = 127 the largest value is 254, which still fits a byte.
        return {Shade(n, b, 4095), Shade(n, 2047 - a, 2047), Shade(n, 4095 - b, 4095)};
    }
    // The other half takes its step count from the point mirrored through the centre, (4000, 10)
    // from (95, 4085), but shades it with its own b.
    const int n = FractalEscapeSteps(4095 - a, 4095 - b);
    if (n <= 30) return kBackground;
    return {Shade(n, b, 4095), 0, Shade(n, 4095 - b, 4095)};
}

// Pixel (x, y) of a tile, y from the top row.
FractalColour TilePixel(int tileRow, int tileColumn, int x, int y)
{
    const std::uint8_t* p = FractalTiles[static_cast<std::size_t>(tileRow)][static_cast<std::size_t>(tileColumn)].ScanLine(y) + x * 3;
    return {p[2], p[1], p[0]};
}

std::uint32_t TilesChecksum()
{
    uLong crc = crc32(0, nullptr, 0);
    for (const auto& row : FractalTiles) {
        // The running CRC is passed on from tile to tile, so the order of the tiles counts as well
        // as their bytes.
        for (const Picture& tile : row) crc = crc32(crc, tile.Bits(), static_cast<uInt>(tile.SizeBytes()));
    }
    return static_cast<std::uint32_t>(crc);
}

// The picture is computed once for the suite, through the workload.
class FractalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Starting without tiles makes the workload create them, whatever ran before.
        FreeFractalTiles();
        FakeTickSource ticks(500, 2200);
        ScopedTickSource scope(ticks);
        RunFractalWorkload(firstRun);
    }
    static void TearDownTestSuite() { FreeFractalTiles(); }
    static BenchResults firstRun;
};
BenchResults FractalTest::firstRun;

TEST_F(FractalTest, WorkloadCreatesTheTilesAndScoresTheTime)
{
    EXPECT_TRUE(FractalTilesReady);
    EXPECT_EQ(firstRun.FractalScore, 500u);
    for (const auto& row : FractalTiles) {
        for (const Picture& tile : row) {
            ASSERT_EQ(tile.Width(), 256);
            ASSERT_EQ(tile.Height(), 256);
            ASSERT_EQ(tile.BitsPerPixel(), 24);
        }
    }
}

TEST_F(FractalTest, CellsLandInTheirTiles)
{
    struct Placement {
        int a, b, tileRow, tileColumn, x, y;
    };
    const Placement cases[] = {{0, 0, 0, 0, 0, 0}, {4095, 4095, 15, 15, 255, 255}, {256, 1, 1, 0, 0, 1},
                               {1000, 2000, 3, 7, 232, 208}, {3000, 1500, 11, 5, 184, 220}};
    for (const Placement& c : cases) {
        EXPECT_EQ(TilePixel(c.tileRow, c.tileColumn, c.x, c.y), ExpectedColour(c.a, c.b)) << c.a << "," << c.b;
        EXPECT_EQ(FractalCellColour(c.a, c.b), ExpectedColour(c.a, c.b));
    }
}

TEST_F(FractalTest, EveryCellHasTheColourOfItsEscapeSteps)
{
    // A sample of cells across both halves and every tile.
    int coloured = 0;
    for (int a = 0; a < 4096; a += 7) {
        for (int b = 0; b < 4096; b += 5) {
            const FractalColour expected = ExpectedColour(a, b);
            ASSERT_EQ(TilePixel(a / 256, b / 256, a % 256, b % 256), expected) << a << "," << b;
            if (!(expected == kBackground)) ++coloured;
        }
    }
    // Without this a picture of nothing but background could pass.
    EXPECT_GT(coloured, 10000);
}

TEST_F(FractalTest, APointAtTheLimitIsColouredFor127Steps)
{
    int found = 0;
    for (int a = 1024; a < 2048 && found < 20; a += 3) {
        for (int b = 0; b < 4096 && found < 20; b += 3) {
            if (FractalEscapeSteps(a, b) != 127) continue;
            ++found;
            const FractalColour colour = FractalCellColour(a, b);
            EXPECT_EQ(colour.red, Shade(127, b, 4095));
            EXPECT_EQ(colour.green, Shade(127, 2047 - a, 2047));
            // The mirrored cell has 4095 - b in place of b, so its blue is worked out from the
            // same b / 4095 as red here.
            EXPECT_EQ(FractalCellColour(4095 - a, 4095 - b).blue, colour.red);
        }
    }
    EXPECT_EQ(found, 20);
}

TEST_F(FractalTest, StepCountsMatchTheKnownFigures)
{
    // About 905,000 points of the computed half take more than 30 steps, about 10,400 reach 127,
    // and none escapes in fewer than 4.
    int coloured = 0, atLimit = 0, fewest = 127;
    for (int a = 0; a < 2048; ++a) {
        for (int b = 0; b < 4096; ++b) {
            const int n = FractalEscapeSteps(a, b);
            coloured += n > 30;
            atLimit += n == 127;
            fewest = std::min(fewest, n);
        }
    }
    EXPECT_NEAR(coloured, 905000, 9050);
    EXPECT_NEAR(atLimit, 10400, 520);
    EXPECT_EQ(fewest, 4);
}

TEST_F(FractalTest, TheMirroredHalfHasNoGreen)
{
    // The first green cell is named; an assertion per cell would take longer than the picture.
    std::optional<std::pair<int, int>> green;
    for (int a = 2048; a < 4096 && !green; ++a) {
        for (int b = 0; b < 4096; ++b) {
            const FractalColour c = TilePixel(a / 256, b / 256, a % 256, b % 256);
            // The background has green 0x10 itself, so it has to be left out.
            if (c != kBackground && c.green != 0) {
                green = std::make_pair(a, b);
                break;
            }
        }
    }
    // The message reads green only when the check fails, and then it holds a value.
    EXPECT_FALSE(green) << green->first << "," << green->second;
}

TEST_F(FractalTest, PictureIsTheSameRunAfterRun)
{
    const std::uint32_t first = TilesChecksum();
    EXPECT_EQ(first, 0x03139333u) << "CRC-32 of the whole picture, tile by tile";
    ComputeFractal();
    EXPECT_EQ(TilesChecksum(), first);
}

TEST(FractalTiles, ComputingNeedsTheTiles)
{
    FreeFractalTiles();
    EXPECT_FALSE(FractalTilesReady);
    EXPECT_THROW(ComputeFractal(), std::logic_error);
    EXPECT_THROW(FractalCellColour(0, 0), std::logic_error);
    CreateFractalTiles();
    // Tiles that exist are enough for a colour; ComputeFractal has not been called on these.
    EXPECT_EQ(FractalCellColour(4095, 0), kBackground);
    EXPECT_THROW(FractalCellColour(4096, 0), std::out_of_range);
    FreeFractalTiles();
}

}  // namespace
}  // namespace tarvok
