/*
 * Pins down the arithmetic that turns raw measurements into benchmark scores, with no workload run
 * and no clock read. A table feeds one input to one formula per row and compares for exact
 * equality, so a changed constant or rounding rule shows up as a named failing case. Separate
 * tests cover the two combining steps: the mean of the four image filters, and the weighted total,
 * which reads scores already stored in a BenchResults.
 */
#include "cpu/cpu_scores.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

struct ScoreCase {
    const char* name;
    // A plain function pointer lets one table mix formulas. The input's unit depends on the
    // formula: cycles for ZIP, frames for blur, milliseconds for the encoder.
    std::uint32_t (*formula)(std::uint32_t);
    std::uint32_t input;
    std::uint32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ScoreCase's namespace.
void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name << " of " << c.input; }

class ScoreFormula : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreFormula, GivesTheExactScore)
{
    const ScoreCase& c = GetParam();
    EXPECT_EQ(c.formula(c.input), c.expected) << c.name << " of " << c.input;
}

// Elapsed times are ElapsedMs values, so 5 is the smallest one a formula sees.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreFormula,
    ::testing::Values(ScoreCase{"quicksort at the floor", QuicksortScoreFor, 5, 238000},
                      ScoreCase{"quicksort at the constant", QuicksortScoreFor, 1190000, 1},
                      ScoreCase{"quicksort above the constant", QuicksortScoreFor, 1190001, 0},
                      ScoreCase{"quicksort truncates", QuicksortScoreFor, 1000, 1190},
                      ScoreCase{"zip 274 cycles", ZipScoreFor, 274, 10},
                      ScoreCase{"zip 27 cycles", ZipScoreFor, 27, 0},
                      ScoreCase{"zip 548 cycles", ZipScoreFor, 548, 20},
                      ScoreCase{"blur 1000 frames", BlurScoreFor, 1000, 2370},
                      ScoreCase{"blur tie 592.5 goes to even", BlurScoreFor, 250, 592},
                      ScoreCase{"blur tie 1066.5 goes to even", BlurScoreFor, 450, 1066},
                      ScoreCase{"blur 1 frame", BlurScoreFor, 1, 2},
                      ScoreCase{"high-pass above the constant", HighPassScoreFor, 69001, 0},
                      ScoreCase{"high-pass at the floor", HighPassScoreFor, 5, 13800},
                      ScoreCase{"cross-fade truncates", CrossFadeScoreFor, 167, 701},
                      ScoreCase{"brightening above the constant", BrightenScoreFor, 810001, 0},
                      ScoreCase{"brightening", BrightenScoreFor, 501, 1616},
                      ScoreCase{"fractal above the constant", FractalScoreFor, 1100001, 0},
                      ScoreCase{"fractal", FractalScoreFor, 2200, 500},
                      ScoreCase{"encoder 10,160 ms", Mp3ScoreFor, 10160, 500},
                      ScoreCase{"encoder above the constant", Mp3ScoreFor, 5080001, 0},
                      ScoreCase{"encoder at the 5 ms floor", Mp3ScoreFor, 5, 1016000}),
    [](const ::testing::TestParamInfo<ScoreCase>& param) {
        std::string name = param.param.name;
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique:
        // "blur tie 592.5 goes to even" becomes "blur_tie_592_5_goes_to_even", so two rows must
        // differ in more than punctuation.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(CpuScore, WeighsTheStoredWorkloadScores)
{
    BenchResults results;
    results.QuicksortScore = 100;
    results.ZipScore = 200;
    results.ImageScore = 300;
    results.FractalScore = 400;
    results.MysticWaveScore = 500;
    results.Mp3Score = 600;
    // (1000 + 3000 + 4500 + 4000 + 10000 + 18000) / 100 = 405.
    EXPECT_EQ(CpuScoreFor(results), 405u);
}

TEST(CpuScore, IgnoresTheFilterEntriesAndTruncates)
{
    BenchResults results;
    results.ImageFilterScores = {1000, 1000, 1000, 1000};  // only ImageScore counts
    results.QuicksortScore = 9;                             // 90 / 100
    EXPECT_EQ(CpuScoreFor(results), 0u);
    results.Mp3Score = 4;  // 90 + 120
    // The sum is divided once, 210 / 100 = 2; truncating each term first would give 0 + 1.
    EXPECT_EQ(CpuScoreFor(results), 2u);
}

TEST(ImageScore, IsTheTruncatedMean)
{
    // The sum is 19079, and a quarter of it is 4769.75, so rounding to nearest would give 4770.
    EXPECT_EQ(ImageScoreFor({2962, 13800, 701, 1616}), 4769u);
    EXPECT_EQ(ImageScoreFor({1, 1, 1, 0}), 0u);
}

}  // namespace
}  // namespace tarvok
