/*
 * Turns two runs into rows of scores with their differences as display text. SideOf first settles
 * for each test whether the run measured it, only carries its total or lacks it; CompareScores
 * then walks both score lists in step and uses ScoreGroupOf to find the state and revision that
 * apply to a row. A difference is worked out only where both sides measured the score under equal
 * revisions.
 */
#include "app/compare/score_comparison.h"

#include <algorithm>
#include <cstdio>

#include "app/record/measured_tests.h"
#include "app/record/rating.h"
#include "app/compare/score_list.h"

namespace tarvok {
std::string ScoreText(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : "-"; }

std::string DecimalText(double value, int digits, char decimalSeparator, bool sign)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, sign ? "%+.*f" : "%.*f", digits, value);
    std::string text = buffer;
    // The swap looks for a point, so it relies on snprintf writing one, as it does in the C
    // locale.
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string PercentText(double percent, char decimalSeparator)
{
    constexpr double kMostShownPercent = 9999.9;
    if (percent > kMostShownPercent) return "> +9999 %";
    return DecimalText(percent, 1, decimalSeparator, true) + " %";
}

std::size_t ScoreGroupOf(std::size_t scoreIndex)
{
    // Built once from empty results, since names and order do not depend on the values. Each group
    // total opens the next group: index 7, the second total, gives 1. The three rating rows at 18
    // to 20 are totals five to seven, which the cap holds at group 4. The first entry must be a
    // total, or totals - 1 would wrap around.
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

ComparedSide SideOf(const SavedRecord& record)
{
    ComparedSide side;
    side.results = record.results;
    const std::vector<std::string> measured = MeasuredTests(record);
    const std::vector<std::string> held = TestsWithTotals(record.results);
    for (std::size_t group = 0; group + 1 < kScoreGroups; ++group) {
        const char* test = TestOfGroup(group);
        // A test counts as measured only if the record both names it and holds its total; a total
        // without the name is carried, a name without a total is not measured.
        side.state[group] = Names(measured, test) && Names(held, test) ? GroupState::Measured
                            : Names(held, test)                         ? GroupState::Carried
                                                                        : GroupState::NotMeasured;
        side.revision[group] = RevisionOf(record.revisions, test);
    }
    // The last slot is the overall rating's own and still NotMeasured here; including it would
    // make the check fail for every record.
    const bool allMeasured = std::all_of(side.state.begin(), side.state.end() - 1, [](GroupState s) { return s == GroupState::Measured; });
    side.state[kScoreGroups - 1] = allMeasured                           ? GroupState::Measured
                                   : ComputeOverallRating(record.results) ? GroupState::Carried
                                                                          : GroupState::NotMeasured;
    return side;
}

std::vector<ComparedScore> CompareScores(const ComparedSide& a, const ComparedSide& b, char decimalSeparator)
{
    const std::vector<NamedScore> first = ScoresOf(a.results);
    const std::vector<NamedScore> second = ScoresOf(b.results);
    const auto text = [](GroupState state, const std::optional<std::uint32_t>& value) {
        return state == GroupState::Measured ? ScoreText(value) : state == GroupState::Carried ? kCarried : kNotMeasured;
    };
    std::vector<ComparedScore> rows;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::size_t group = ScoreGroupOf(i);
        ComparedScore row;
        row.name = first[i].name;
        row.groupTotal = first[i].groupTotal;
        // Values are filled in for measured groups alone, so a carried score cannot enter the
        // change below. A measured group may still lack a part score, which then shows "-".
        if (a.state[group] == GroupState::Measured) row.a = first[i].value;
        if (b.state[group] == GroupState::Measured) row.b = second[i].value;
        row.aText = text(a.state[group], row.a);
        row.bText = text(b.state[group], row.b);
        row.changeText = "-";
        row.percentText = "-";
        // The overall rating is of the same procedures only when each of its four tests is.
        bool sameRevision = true;
        int aRevision = 0, bRevision = 0;
        for (std::size_t test = 0; test + 1 < kScoreGroups; ++test) {
            // A row of one test looks at that test alone, the overall rows at all four. If several
            // differ, the note names the revisions of the last: {1,1,1,1} against {2,1,1,3} gives
            // 1 and 3.
            if (group != kScoreGroups - 1 && test != group) continue;
            if (a.revision[test] != b.revision[test]) {
                sameRevision = false;
                aRevision = a.revision[test];
                bRevision = b.revision[test];
            }
        }
        if (row.a && row.b && !sameRevision) {
            if (row.groupTotal) {
                row.note = "Verfahren " + std::to_string(aRevision) + " und " + std::to_string(bRevision) + ": nicht verglichen";
            }
        } else if (row.a && row.b) {
            // Converted before subtracting, because unsigned values would wrap when the score
            // falls: 900 - 1000 must give -100.
            row.change = static_cast<double>(*row.b) - static_cast<double>(*row.a);
            row.changeText = DecimalText(*row.change, 0, decimalSeparator, true);
            // From 1000 to 1100 this gives 10 per cent; with a at 0 the change is shown but the
            // percentage stays "-".
            if (*row.a != 0) row.percentText = PercentText(100 * *row.change / *row.a, decimalSeparator);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator)
{
    return CompareScores(SideOf(SavedRecord{a, ""}), SideOf(SavedRecord{b, ""}), decimalSeparator);
}

}  // namespace tarvok
