#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

// What a score of a test that a run did not measure shows instead of a number.
inline constexpr const char* kNotMeasured = "nicht gemessen";

// One score of two runs side by side, as the terminal's comparison and the history page show it:
// the numbers, and their texts with the locale's decimal separator ("-" where a value is missing,
// kNotMeasured for every score of a test the run did not measure: a group total of 0, or the
// overall rating without all four totals).
struct ComparedScore {
    std::string name;
    bool groupTotal = false;
    std::optional<std::uint32_t> a;
    std::optional<std::uint32_t> b;
    std::optional<double> change;  // b - a, when both are there
    std::string aText;
    std::string bText;
    std::string changeText;   // "+100"
    std::string percentText;  // "+10,0 %"; "-" when a is 0 or missing
    std::string aRun;         // the run a comes from, when the runs compared with differ per test
};

// The tests a score belongs to, for scores in ScoresOf's order: 0 processor, 1 graphics, 2 memory,
// 3 disk, 4 the overall rating (it needs all four).
inline constexpr std::size_t kScoreGroups = 5;
std::size_t ScoreGroupOf(std::size_t scoreIndex);

// Every score of ScoresOf, in its order, of run a and run b.
std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator);

// A score as a table column shows it: the number, or "-" when there is none.
std::string ScoreText(const std::optional<std::uint32_t>& value);

// The value with the given number of decimals and the separator; with sign, always signed.
std::string DecimalText(double value, int digits, char decimalSeparator, bool sign);

}  // namespace tarvok
