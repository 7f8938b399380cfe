// Built with the probe in WaveHeight: the demo's timed step must do the whole work of the formula
// for every point of the grid, not a share of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "cpu/mystic_wave.h"

namespace tarvok {
namespace {

std::vector<std::pair<double, double>> evaluations;

void Note(double u, double v) { evaluations.emplace_back(u, v); }

class WaveHeightEvaluations : public ::testing::TestWithParam<std::int32_t> {
protected:
    void SetUp() override
    {
        evaluations.clear();
        WaveHeightProbe = Note;
    }
    void TearDown() override { WaveHeightProbe = nullptr; }
};

TEST_P(WaveHeightEvaluations, AreOnePerPointInRowOrder)
{
    const std::int32_t n = GetParam();
    const int h = n / 2;
    ComputeWaveFrame(n, 1.5f);
    const auto side = static_cast<std::size_t>(2 * h + 2);
    ASSERT_EQ(evaluations.size(), side * side);
    std::size_t i = 0;
    int misplaced = 0;
    for (int r = -h; r <= h + 1; ++r) {
        for (int k = -h; k <= h + 1; ++k, ++i) {
            const auto [u, v] = evaluations[i];
            misplaced += u != static_cast<double>(r * 100) / n || v != static_cast<double>(k * 100) / n;
        }
    }
    EXPECT_EQ(misplaced, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaveHeightEvaluations, ::testing::Values(50, 55, 500, 1000));

}  // namespace
}  // namespace tarvok
