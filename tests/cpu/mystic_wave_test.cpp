/*
 * Compares the wave's heights, normals and quads with separate evaluations. Heights and normals
 * sit in the global grids WaveHeights and WaveNormals, which the tests fill before reading values
 * from them. ComputeWaveNormals works from the heights already in the grid, and ForEachWaveQuad
 * passes the finished values to a sink, so the order is heights, normals, quads. A normal needs
 * the next row and column, so heights reach one index further than normals.
 */
#include "cpu/mystic_wave.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cpu/wave_surface.h"

namespace tarvok {
namespace {

// The height formula once more, in long double and written out in one piece.
float ReferenceHeight(long double u, long double v, long double phase)
{
    // For u = 6, v = 8 squares is 100 and the ring term is 10 sin(5 - phase) / sqrt(65). The + 15
    // keeps the divisor above 0 at the centre.
    const long double squares = u * u + v * v;
    const long double value = 0.6L * (std::sin(u / 4 + phase) + std::sin(v / 4 - phase)) +
                              10 * std::sin(std::sqrt(squares / 4) - phase) / std::sqrt(squares / 2 + 15);
    return static_cast<float>(value);
}

TEST(WaveHeight, IsZeroAtTheCentreAtPhaseZero) { EXPECT_EQ(WaveHeight(0, 0, 0), 0.0f); }

struct HeightPoint {
    double u, v;
    float phase;
};

class WaveHeightPoints : public ::testing::TestWithParam<HeightPoint> {};

TEST_P(WaveHeightPoints, AgreeWithAnIndependentEvaluation)
{
    const HeightPoint p = GetParam();
    // EXPECT_FLOAT_EQ allows 4 units in the last place, as the two evaluations may round
    // differently.
    EXPECT_FLOAT_EQ(WaveHeight(p.u, p.v, p.phase), ReferenceHeight(p.u, p.v, p.phase));
}

// Floats near 8589934 are 1 apart, so a sum with u / 4 = -0.05 taken in float would lose the small
// term.
INSTANTIATE_TEST_SUITE_P(Points, WaveHeightPoints,
                         ::testing::Values(HeightPoint{3.5, 0, 0}, HeightPoint{-50, 50, 1.25f}, HeightPoint{10, -20, 0.5f},
                                           HeightPoint{50.2, 49.8, 2000.5f}, HeightPoint{-0.2, 33.3, 8589934.0f},
                                           HeightPoint{6.0, 8.0, 3.0f}));

// Comparing bits tells 0.0 from -0.0, which == does not.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

struct FrameCase {
    std::int32_t n;
    float phase;
};

class WaveFrameValues : public ::testing::TestWithParam<FrameCase> {};

// Every stored value is the one its own evaluation gives, to the bit.
TEST_P(WaveFrameValues, AreThoseOfEachPointsOwnEvaluation)
{
    const auto [n, phase] = GetParam();
    ComputeWaveFrame(n, phase);
    // For odd n the half is cut off: 55 gives 27, so heights run from -27 to 28 and normals from
    // -27 to 27.
    const int h = n / 2;
    int wrongHeights = 0;
    for (int r = -h; r <= h + 1; ++r) {
        for (int k = -h; k <= h + 1; ++k) {
            const double height = WaveHeight(r * 100.0 / n, k * 100.0 / n, phase);
            // Heights are stored in cell widths: with n = 50 a height of 4 is stored as 2. The
            // product is formed in double and rounded to float once.
            wrongHeights += Bits(WaveHeights.At(r, k)) != Bits(static_cast<float>(height * n / 100));
        }
    }
    EXPECT_EQ(wrongHeights, 0);
    int wrongNormals = 0;
    for (int r = -h; r <= h; ++r) {
        for (int k = -h; k <= h; ++k) {
            const auto x = static_cast<float>(r);
            const auto z = static_cast<float>(k);
            // In this corner order the face normal points down: on a flat grid the edges (1, 0, 0)
            // and (0, 0, 1) have the cross product (0, -1, 0). The stored normal is its negative.
            const Vector3f face = FaceNormal({x, WaveHeights.At(r, k), z}, {x + 1, WaveHeights.At(r + 1, k), z},
                                             {x, WaveHeights.At(r, k + 1), z + 1});
            const Vector3f& stored = WaveNormals.At(r, k);
            wrongNormals += Bits(stored.x) != Bits(-face.x) || Bits(stored.y) != Bits(-face.y) || Bits(stored.z) != Bits(-face.z);
        }
    }
    EXPECT_EQ(wrongNormals, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaveFrameValues,
                         ::testing::Values(FrameCase{50, 0}, FrameCase{55, 1.75f}, FrameCase{335, -12.5f}, FrameCase{1000, 4321.125f}));

struct PlaneCase {
    float rise;  // height gained per row
    float lean;  // height gained per column
};

class WaveNormalsOfAPlane : public ::testing::TestWithParam<PlaneCase> {};

// A plane H = rise·r + lean·k has the upward normal (-rise, 1, -lean) / |...| everywhere; a flat
// grid's is (0, 1, 0).
TEST_P(WaveNormalsOfAPlane, PointUpAndAwayFromTheSlope)
{
    const auto [rise, lean] = GetParam();
    constexpr std::int32_t n = 50;
    // Filled to 26, one past the last normal, because the normal at 25 uses the next row and
    // column. The 0.75 lifts the whole plane and must not change a normal.
    for (int r = -25; r <= 26; ++r) {
        for (int k = -25; k <= 26; ++k) WaveHeights.At(r, k) = rise * static_cast<float>(r) + lean * static_cast<float>(k) + 0.75f;
    }
    ComputeWaveNormals(n);
    // For rise 1 and lean 0 the length is sqrt(2) and the normal (-0.707, 0.707, 0).
    const float length = std::sqrt(rise * rise + 1 + lean * lean);
    for (const auto& [r, k] : {std::pair{-25, -25}, {0, 0}, {25, 25}, {-25, 25}, {7, -3}}) {
        const Vector3f& normal = WaveNormals.At(r, k);
        EXPECT_NEAR(normal.x, -rise / length, 1e-6) << r << ", " << k;
        EXPECT_NEAR(normal.y, 1 / length, 1e-6) << r << ", " << k;
        EXPECT_NEAR(normal.z, -lean / length, 1e-6) << r << ", " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, WaveNormalsOfAPlane,
                         ::testing::Values(PlaneCase{0, 0}, PlaneCase{1, 0}, PlaneCase{0, -2}, PlaneCase{0.25f, 3}));

// Records what the renderer is sent.
struct RecordedCorner {
    Vector3f normal;
    float x, y, z;
};

struct RecordingSink {
    void BeginQuad() { ++begun; }
    void Corner(const Vector3f& normal, float x, float y, float z) { corners.push_back({normal, x, y, z}); }
    void EndQuad() { ++ended; }
    int begun = 0;
    int ended = 0;
    std::vector<RecordedCorner> corners;
};

// The sanitizer run of the test command runs this suite: the largest frame touches the last row
// and column of both grids.
TEST(WaveGrids, TheLargestFrameStaysInsideTheGridsAndItsNormalsPointUp)
{
    ComputeWaveFrame(kWaveMaxSize, 7.5f);
    int downward = 0;
    for (int r = -kWaveMaxHalf; r <= kWaveMaxHalf; ++r) {
        // Written as !(y > 0) so that NaN counts as wrong too.
        for (int k = -kWaveMaxHalf; k <= kWaveMaxHalf; ++k) downward += !(WaveNormals.At(r, k).y > 0);
    }
    EXPECT_EQ(downward, 0);

    // Keeps the extremes and a count, since a million quads would mean four million recorded
    // corners.
    struct BoundsSink {
        void BeginQuad() { ++quads; }
        void Corner(const Vector3f&, float x, float, float z)
        {
            low = std::min({low, x, z});
            high = std::max({high, x, z});
        }
        void EndQuad() {}
        long quads = 0;
        float low = 0, high = 0;
    } bounds;
    ForEachWaveQuad(kWaveMaxSize, bounds);
    EXPECT_EQ(bounds.quads, 1000L * 1000L);
    // Rows and columns run from -500 to 500 and are divided by 1000 / 20 = 50.
    EXPECT_EQ(bounds.low, -10.0f);
    EXPECT_EQ(bounds.high, 10.0f);
}

TEST(WaveGrids, EachCellIsOneQuadWithItsCornersInDrawingOrder)
{
    constexpr std::int32_t n = 50;
    ComputeWaveFrame(n, 0.5f);
    RecordingSink sink;
    ForEachWaveQuad(n, sink);
    ASSERT_EQ(sink.begun, 50 * 50);
    EXPECT_EQ(sink.ended, 50 * 50);
    ASSERT_EQ(sink.corners.size(), 4u * 50 * 50);
    // The first quad is the cell [-25][-25]; the second one is the next column's cell. s = 2.5.
    const std::pair<int, int> order[] = {{-25, -25}, {-24, -25}, {-24, -24}, {-25, -24}, {-25, -24}, {-24, -24}, {-24, -23}, {-25, -23}};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const auto [r, k] = order[i];
        const RecordedCorner& corner = sink.corners[i];
        EXPECT_EQ(corner.normal, WaveNormals.At(r, k)) << i;
        EXPECT_EQ(corner.x, static_cast<float>(r) / 2.5f) << i;
        EXPECT_EQ(corner.y, WaveHeights.At(r, k) / 2.5f) << i;
        EXPECT_EQ(corner.z, static_cast<float>(k) / 2.5f) << i;
    }
    const RecordedCorner& last = sink.corners.back();  // corner [24][25] of the last cell
    EXPECT_EQ(last.x, 24 / 2.5f);
    EXPECT_EQ(last.z, 10.0f);
}

TEST(WaveGridsDeathTest, AnIndexOutsideTheGridStopsACheckedBuild)
{
    if (!kCheckedGridAccess) GTEST_SKIP() << "this build does not check grid indices";
    // One past the limit of each grid: heights end at kWaveMaxHalf + 1, normals begin at
    // -kWaveMaxHalf.
    EXPECT_DEATH(WaveHeights.At(kWaveMaxHalf + 2, 0), "outside");
    EXPECT_DEATH(WaveNormals.At(0, -kWaveMaxHalf - 1), "outside");
}

}  // namespace
}  // namespace tarvok
