#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/record/results_json.h"
#include "common/bench_results.h"

namespace tarvok {

// What a score of a test that a run did not measure shows instead of a number.
inline constexpr const char* kNotMeasured = "nicht gemessen";
// What a score shows that a run's record carries from an earlier test without measuring it.
inline constexpr const char* kCarried = "übernommen";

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
    bool lowerIsBetter = false;  // a time: a change down is the better one
    // Beside a group total, on its line: why it is not compared ("Verfahren 1 und 2 ..."), or the
    // verdict whether its difference is real.
    std::string note;
};

// The tests a score belongs to, for scores in ScoresOf's order: 0 processor, 1 graphics, 2 memory,
// 3 disk, 4 the overall rating (it needs all four).
inline constexpr std::size_t kScoreGroups = 5;
std::size_t ScoreGroupOf(std::size_t scoreIndex);

// How a run stands to each score group: measured by it, carried over from an earlier test (shown
// as kCarried, never compared), or not there (kNotMeasured); with the revision of each test's
// procedure. The overall rating counts as measured only when all four tests were.
enum class GroupState { NotMeasured, Measured, Carried };
struct ComparedSide {
    BenchResults results;
    std::array<GroupState, kScoreGroups> state{};
    std::array<int, kScoreGroups - 1> revision{1, 1, 1, 1};
};
// A record as one side: the tests it names as measured (all totals it holds when it names none).
ComparedSide SideOf(const SavedRecord& record);

// A change in per cent with its sign; beyond +9999,9 % "> +9999 %", so the percentage keeps to its
// column (a change can only fall to -100 %).
std::string PercentText(double percent, char decimalSeparator);

// Every score of ScoresOf, in its order, of run a and run b. Only scores both runs measured with
// the same revision of their test's procedure are compared; a group total of different revisions
// says so in its note.
std::vector<ComparedScore> CompareScores(const ComparedSide& a, const ComparedSide& b, char decimalSeparator);
// The same for two records that count every total they hold as measured.
std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator);

// A score as a table column shows it: the number, or "-" when there is none.
std::string ScoreText(const std::optional<std::uint32_t>& value);

// The value with the given number of decimals and the separator; with sign, always signed.
std::string DecimalText(double value, int digits, char decimalSeparator, bool sign);

}  // namespace tarvok
