/*
 * Compares two runs score by score and formats the numbers for display. CompareScores takes both
 * score lists from ScoresOf, lets MeasuredScores decide which values count, and fills each row
 * with numbers and texts. ScoreGroupOf uses the same list order to map a score's index to its
 * group.
 */
#include "app/core/score_comparison.h"

#include <algorithm>
#include <cstdio>

#include "app/core/score_list.h"

namespace tarvok {
std::string ScoreText(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : "-"; }

// Formats with a point first and then swaps it for the separator: 10 with one digit, a comma and
// sign becomes "+10,0".
std::string DecimalText(double value, int digits, char decimalSeparator, bool sign)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, sign ? "%+.*f" : "%.*f", digits, value);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

namespace {

// Beyond +9999,9 % a change is shown as "> +9999 %", so the percentage keeps to its column (a
// change can only fall to -100 %).
std::string PercentText(double percent, char decimalSeparator)
{
    constexpr double kMostShownPercent = 9999.9;
    if (percent > kMostShownPercent) return "> +9999 %";
    return DecimalText(percent, 1, decimalSeparator, true) + " %";
}

// Of each score in ScoresOf's order, whether its test was measured: a group total and the scores
// under it count as measured when the total is not 0; the overall rating's rows when it exists.
std::vector<bool> MeasuredScores(const std::vector<NamedScore>& scores)
{
    std::vector<bool> measured;
    bool groupMeasured = false;
    for (const NamedScore& score : scores) {
        if (score.groupTotal) groupMeasured = score.value.has_value() && *score.value != 0;
        measured.push_back(groupMeasured);
    }
    return measured;
}

}  // namespace

// Counts the group totals up to each score, so a total and the scores under it share a number
// starting at 0; totals beyond the last group are put into that group. The table is built once
// from empty results, which relies on ScoresOf listing the same scores whatever was measured. An
// index past the list throws std::out_of_range.
std::size_t ScoreGroupOf(std::size_t scoreIndex)
{
    static const std::vector<std::size_t> groups = [] {
        std::vector<std::size_t> of;
        std::size_t totals = 0;
        for (const NamedScore& score : ScoresOf(BenchResults{})) {
            if (score.groupTotal) ++totals;
            of.push_back(std::min<std::size_t>(totals - 1, kScoreGroups - 1));
        }
        return of;
    }();
    return groups.at(scoreIndex);
}

std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator)
{
    const std::vector<NamedScore> first = ScoresOf(a);
    const std::vector<NamedScore> second = ScoresOf(b);
    const std::vector<bool> firstMeasured = MeasuredScores(first);
    const std::vector<bool> secondMeasured = MeasuredScores(second);
    std::vector<ComparedScore> rows;
    // The two lists are paired by index, so ScoresOf must give the same scores in the same order
    // for both runs.
    for (std::size_t i = 0; i < first.size(); ++i) {
        ComparedScore row;
        row.name = first[i].name;
        row.groupTotal = first[i].groupTotal;
        if (firstMeasured[i]) row.a = first[i].value;
        if (secondMeasured[i]) row.b = second[i].value;
        row.aText = firstMeasured[i] ? ScoreText(row.a) : kNotMeasured;
        row.bText = secondMeasured[i] ? ScoreText(row.b) : kNotMeasured;
        row.changeText = "-";
        row.percentText = "-";
        if (row.a && row.b) {
            // Converted before subtracting because the scores are unsigned and a drop would wrap
            // around: 1000 to 900 gives -100 and "-10,0 %".
            row.change = static_cast<double>(*row.b) - static_cast<double>(*row.a);
            row.changeText = DecimalText(*row.change, 0, decimalSeparator, true);
            // A single score can be 0 within a measured group; the change is then shown without a
            // percentage, avoiding a division by zero.
            if (*row.a != 0) row.percentText = PercentText(100 * *row.change / *row.a, decimalSeparator);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tarvok
