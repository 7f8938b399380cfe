/*
 * Checks the arithmetic and texts behind the graphics probe without opening a window: load
 * figures, extension list, anti-aliasing labels, colour depth and the restart button. Most tests
 * pass plain values to a function and compare what it returns. The restart rule instead carries
 * state from one call to the next in the results and the view.
 */
#include <gtest/gtest.h>

#include "gl/graphics_probe.h"
#include "gl/restart.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

struct LoadCase {
    std::uint32_t ms;
    long double seconds;
    std::uint32_t score;
};

class GlLoadFiguresTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(GlLoadFiguresTest, TruncatesToTenthsAndScoresTwoHundredBySeconds)
{
    const GlLoadFigures figures = GlLoadFiguresFor(GetParam().ms);
    // Exact comparison works because the expected values are long double quotients such as 12 /
    // 10.0L, not rounded decimals.
    EXPECT_EQ(figures.seconds, GetParam().seconds);
    EXPECT_EQ(figures.score, GetParam().score);
}

// 1234 ms are cut to 12 tenths, and 200 / 1.2 = 166.7 rounds to 167. 99 ms are cut to 0 tenths,
// where the score is 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Times, GlLoadFiguresTest,
                         ::testing::Values(LoadCase{1234, 12 / 10.0L, 167}, LoadCase{250, 2 / 10.0L, 1000},
                                           LoadCase{99, 0.0L, 0}, LoadCase{100, 1 / 10.0L, 2000},
                                           LoadCase{3000, 3.0L, 67}));

TEST(ExtensionListTest, EveryBlankEndsALine)
{
    // Pieces number one more than the blanks, so a trailing or doubled blank yields an empty piece
    // and an empty list still yields one.
    EXPECT_EQ(SplitExtensionList("GL_A GL_B "), (std::vector<std::string>{"GL_A", "GL_B", ""}));
    EXPECT_EQ(SplitExtensionList("GL_A  GL_B"), (std::vector<std::string>{"GL_A", "", "GL_B"}));
    EXPECT_EQ(SplitExtensionList(""), (std::vector<std::string>{""}));
}

TEST(ExtensionListTest, LastPieceIsCutTo99Characters)
{
    const std::string longName(150, 'x');
    EXPECT_EQ(SplitExtensionList("GL_A " + longName), (std::vector<std::string>{"GL_A", std::string(99, 'x')}));
    // Only the last piece is cut.
    EXPECT_EQ(SplitExtensionList(longName + " "), (std::vector<std::string>{longName, ""}));
}

TEST(AaLabelTest, NamesTheCodes)
{
    EXPECT_EQ(AaLabelFor(2), "2x");
    EXPECT_EQ(AaLabelFor(16), "16x");
    EXPECT_EQ(AaLabelFor(1), "kein");
    EXPECT_EQ(AaLabelFor(-1), "Blur");
    // Codes 1 and -2 share a label, so a label cannot be turned back into its code.
    EXPECT_EQ(AaLabelFor(-2), "kein");
}

TEST(ColourDepthTest, SmallestPowerOfTwoReachingThreeTimesTheBlueBits)
{
    // 3 * 8 = 24 goes up to 32, and 3 * 5 = 15 to 16. The search starts at 2, which is why 0 bits
    // give 2 and not 1.
    EXPECT_EQ(ColourDepthFor(8), 32);
    EXPECT_EQ(ColourDepthFor(5), 16);
    EXPECT_EQ(ColourDepthFor(0), 2);
    EXPECT_EQ(ColourDepthFor(1), 4);
    EXPECT_EQ(ColourDepthFor(10), 32);
    EXPECT_EQ(ColourDepthFor(16), 64);
    EXPECT_EQ(ColourDepthFor(200), 128);  // an 8-bit value goes no further
}

TEST(CurrentModeCaptionTest, JoinsDepthAndLabelWithoutBlankAfterTheComma)
{
    EXPECT_EQ(CurrentModeCaption(ColourDepthFor(5), AaLabelFor(2)), "16 Bit,2x AA");
    EXPECT_EQ(CurrentModeCaption(32, "4x"), "32 Bit,4x AA");
}

// Two probes in a row: the labels they find and whether the button is visible afterwards.
struct RestartRuleCase {
    const char* first;
    const char* second;
    bool visibleAfterFirst;
    bool visibleAfterSecond;
};

class RestartRuleTest : public ::testing::TestWithParam<RestartRuleCase> {};

TEST_P(RestartRuleTest, HidesTheButtonOnlyWhenALabelChanges)
{
    BenchResults results;
    GraphicsSettingsView view;
    results.AaLabel = GetParam().first;
    ApplyRestartRule(results, view);
    EXPECT_EQ(view.RestartButtonVisible, GetParam().visibleAfterFirst);
    // The rule stores the current label as the previous one after comparing, ready for the next
    // probe.
    EXPECT_EQ(results.AaLabelPrev, GetParam().first);
    results.AaLabel = GetParam().second;
    ApplyRestartRule(results, view);
    EXPECT_EQ(view.RestartButtonVisible, GetParam().visibleAfterSecond);
    EXPECT_EQ(results.AaLabelPrev, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Probes, RestartRuleTest,
                         ::testing::Values(RestartRuleCase{"4x", "4x", true, true}, RestartRuleCase{"4x", "2x", true, false},
                                           RestartRuleCase{"kein", "Blur", true, false}));

TEST(RestartButtonTest, HiddenButtonStaysHidden)
{
    BenchResults results;
    GraphicsSettingsView view;
    results.AaLabelPrev = "4x";
    results.AaLabel = "2x";
    ApplyRestartRule(results, view);
    // The first call hides the button and stores "2x"; the second finds equal labels, yet must not
    // bring the button back.
    ApplyRestartRule(results, view);
    EXPECT_FALSE(view.RestartButtonVisible);
}

}  // namespace
}  // namespace tarvok::testing
