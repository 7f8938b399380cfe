#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

// One score of two runs side by side, as the terminal's comparison and the history page show it:
// the numbers, and their texts with the locale's decimal separator ("-" where a value is missing).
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
};

// Every score of ScoresOf, in its order, of run a and run b.
std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator);

// A score as a table column shows it: the number, or "-" when there is none.
std::string ScoreText(const std::optional<std::uint32_t>& value);

// The value with the given number of decimals and the separator; with sign, always signed.
std::string DecimalText(double value, int digits, char decimalSeparator, bool sign);

}  // namespace tarvok
