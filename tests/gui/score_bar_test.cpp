#include <gtest/gtest.h>

#include "app/report/score_bar.h"

namespace tarvok {
namespace {

// Eight pixels a character, blanks included.
int FixedWidth(const std::string& text) { return static_cast<int>(text.size()) * 8; }

TEST(ScoreBar, WidthIsAQuarterOfTheScoreAndBlanksMoveTheNumberLeft)
{
    struct Case {
        std::int32_t score;
        int width;
        std::string caption;
    };
    const Case cases[] = {
        {3, 0, "3"},                  // no bar, no blanks
        {87, 21, "87"},               // 16 + 20 is not less than 21: too narrow for blanks
        {400, 100, "400       "},     // blanks until 8 * 10 + 20 is no longer below 100
        {1203, 300, "1203" + std::string(31, ' ')},
        {-8, 0, "-8"},                // never a negative width
    };
    for (const Case& c : cases) {
        const ScoreBar bar = ComputeScoreBar(c.score, FixedWidth);
        EXPECT_EQ(bar.width, c.width) << c.score;
        EXPECT_EQ(bar.caption, c.caption) << c.score;
    }
}

TEST(ScoreBar, SameScoreGivesTheSameCaptionEveryTime)
{
    EXPECT_EQ(ComputeScoreBar(400, FixedWidth).caption, ComputeScoreBar(400, FixedWidth).caption);
}

TEST(ScoreBar, StopsWhenABlankAddsNoWidth)
{
    // A font without width for blanks must not hang the window.
    const ScoreBar bar = ComputeScoreBar(4000, [](const std::string& text) {
        return static_cast<int>(text.find(' ') == std::string::npos ? text.size() : text.find(' ')) * 8;
    });
    EXPECT_EQ(bar.width, 1000);
    EXPECT_EQ(bar.caption, "4000 ");
}

}  // namespace
}  // namespace tarvok
