#include <gtest/gtest.h>

#include <vector>

#include "gl/anti_aliasing.h"
#include "gl/graphics_probe.h"
#include "gl/shade_set.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

TEST(ShadeSetTest, KeepsOnlyShadesAtLeastFourteenApart)
{
    ShadeSet set;
    for (int shade : {0, 10, 20}) set.Add(static_cast<std::uint8_t>(shade));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[0], 0);
    EXPECT_EQ(set[1], 20);
    set.Add(33);  // 13 from 20
    set.Add(34);  // 14 from 20
    EXPECT_EQ(set.Count(), 3);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

TEST(ShadeSetTest, HoldsAtMostNineteenShades)
{
    ShadeSet set;
    for (int shade = 0; shade < 256; ++shade) set.Add(static_cast<std::uint8_t>(shade));
    EXPECT_EQ(set.Count(), 19);
}

// The probe's region: 400 columns, a 600-line frame less 50. A white block on black whose left
// edge (column 100) and bottom edge (row 400) carry the given intermediate shades, each for ten
// pixels, one pixel wide as edge smoothing leaves them.
Picture EdgeFrame(const std::vector<std::uint8_t>& leftEdge, const std::vector<std::uint8_t>& bottomEdge)
{
    Picture frame = BlackPicture(400, 550);
    for (int y = 100; y < 400; ++y) {
        for (int x = 101; x < 350; ++x) SetGrey(frame, x, y, 255);
    }
    for (std::size_t i = 0; i < leftEdge.size(); ++i) {
        for (int y = 0; y < 10; ++y) SetGrey(frame, 100, 120 + static_cast<int>(i) * 20 + y, leftEdge[i]);
    }
    for (std::size_t i = 0; i < bottomEdge.size(); ++i) {
        for (int x = 0; x < 10; ++x) SetGrey(frame, 120 + static_cast<int>(i) * 20 + x, 400, bottomEdge[i]);
    }
    return frame;
}

struct AnalysisCase {
    const char* name;
    std::vector<std::uint8_t> leftEdge;
    std::vector<std::uint8_t> bottomEdge;
    std::int32_t code;
    std::int32_t vertical;
    std::int32_t horizontal;
    const char* label;
};

class AnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTest, CountsShadesPerEdgeDirection)
{
    const AnalysisCase& c = GetParam();
    std::int32_t vertical = 99;
    std::int32_t horizontal = 99;
    EXPECT_EQ(AnalyseAntiAliasing(EdgeFrame(c.leftEdge, c.bottomEdge), vertical, horizontal), c.code);
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_EQ(horizontal, c.horizontal);
    EXPECT_EQ(AaLabelFor(c.code), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AnalysisTest,
    ::testing::Values(AnalysisCase{"BlackAndWhiteOnly", {}, {}, 1, 1, 1, "kein"},
                      AnalysisCase{"FourSamples", {64, 128, 191}, {64, 128, 191}, 4, 4, 4, "4x"},
                      AnalysisCase{"EdgesDiffer", {64, 128, 191}, {128}, 4, 4, 2, "4x"},
                      AnalysisCase{"TwoSamples", {128}, {128}, 2, 2, 2, "2x"},
                      AnalysisCase{"CloseShadesMerge", {128, 135, 141}, {128}, 2, 2, 2, "2x"},
                      AnalysisCase{"SixteenSamples",
                                   {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240},
                                   {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240},
                                   16, 16, 16, "16x"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AntiAliasingAnalysisTest, ThreePixelWideEdgesAreBlur)
{
    // Many shades, but the left edge is smeared over three columns.
    Picture frame = EdgeFrame({64, 128, 191}, {64, 128, 191});
    for (int y = 100; y < 400; ++y) {
        SetGrey(frame, 99, y, 40);
        SetGrey(frame, 100, y, 120);
        SetGrey(frame, 101, y, 200);
    }
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    const std::int32_t code = AnalyseAntiAliasing(frame, vertical, horizontal);
    EXPECT_EQ(code, kAaBlur);
    EXPECT_EQ(AaLabelFor(code), "Blur");
}

TEST(AntiAliasingAnalysisTest, PureRedNeighboursAreNotBlur)
{
    // The blur test reads a red byte of 255 as white, even when the pixel is not white.
    Picture frame = EdgeFrame({}, {});
    for (int y = 100; y < 400; ++y) {
        SetPixel(frame, 99, y, 255, 0, 0);
        SetGrey(frame, 100, y, 120);
        SetPixel(frame, 101, y, 255, 0, 0);
    }
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    EXPECT_NE(AnalyseAntiAliasing(frame, vertical, horizontal), kAaBlur);
}

TEST(AntiAliasingAnalysisTest, OneShadeIsNoUsablePicture)
{
    std::int32_t vertical = 5;
    std::int32_t horizontal = 5;
    EXPECT_EQ(AnalyseAntiAliasing(BlackPicture(400, 550), vertical, horizontal), kAaNoPicture);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(AaLabelFor(kAaNoPicture), "kein");
}

TEST(AntiAliasingAnalysisTest, RunsOfOneShadeInOneDirectionAreNoUsablePicture)
{
    // White lines every fourth row: vertical runs of three are black only.
    Picture frame = BlackPicture(40, 40);
    for (int y = 0; y < 40; y += 4) {
        for (int x = 0; x < 40; ++x) SetGrey(frame, x, y, 255);
    }
    std::int32_t vertical = 5;
    std::int32_t horizontal = 5;
    EXPECT_EQ(AnalyseAntiAliasing(frame, vertical, horizontal), kAaNoPicture);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(horizontal, 1);
}

TEST(AntiAliasingAnalysisTest, EmptyPictureIsNoUsablePicture)
{
    std::int32_t vertical = 5;
    std::int32_t horizontal = 5;
    EXPECT_EQ(AnalyseAntiAliasing(Picture(), vertical, horizontal), kAaNoPicture);
}

TEST(AntiAliasingAnalysisTest, ColumnsAreScannedTopDownSoTheFirstShadeFoundRepresentsItsCluster)
{
    // Top to bottom the first column reads 10, 0, 20: 10 stands for all three, one shade in all.
    // Read bottom-up it would be 20 and 0, two shades.
    Picture frame = BlackPicture(1, 3);
    SetGrey(frame, 0, 0, 10);
    SetGrey(frame, 0, 2, 20);
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    EXPECT_EQ(AnalyseAntiAliasing(frame, vertical, horizontal), kAaNoPicture);
}

}  // namespace
}  // namespace tarvok::testing
