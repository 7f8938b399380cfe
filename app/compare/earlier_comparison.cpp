/*
 * Sets the scores of one run against what its machine measured earlier, taking each score group
 * from the newest earlier run that measured it by the same procedure. A first pass over the
 * earlier runs picks a source per group and remembers groups found only under another revision. A
 * second pass compares the later run once per group with that group's source and keeps just the
 * rows belonging to the group. The pick relies on the caller passing the runs newest first.
 */
#include "app/compare/earlier_comparison.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "app/record/measured_tests.h"

namespace tarvok {
namespace {

// Indexed by score group, with the overall rating last, as sameProcedure also expects.
const std::array<const char*, kScoreGroups> kGroupNames = {"Prozessor", "Grafikkarte", "RAM", "Festplatte", "Gesamtwertung"};

struct Source {
    std::string label;
    ComparedSide side;
    StoredRun run;
};

}  // namespace

EarlierComparison CompareWithEarlierRuns(const SavedRecord& laterRecord, const std::vector<StoredRun>& earlier, char decimalSeparator,
                                         const std::function<std::string(const StoredRun&)>& label)
{
    const ComparedSide later = SideOf(laterRecord);
    // Whether a side's group is of the later run's procedure: its test's revision, or for the
    // overall rating all four.
    const auto sameProcedure = [&](const ComparedSide& side, std::size_t group) {
        // For group 2 only test 2 is compared; for the last group the condition holds for tests 0
        // to 3, so one differing revision rules the overall rating out.
        for (std::size_t test = 0; test + 1 < kScoreGroups; ++test) {
            if ((group == kScoreGroups - 1 || test == group) && side.revision[test] != later.revision[test]) return false;
        }
        return true;
    };
    // The newest earlier run of each test; the records are read only until every test has one.
    std::array<std::optional<Source>, kScoreGroups> sources;
    std::array<std::optional<int>, kScoreGroups> otherRevision;  // of a test measured only by another procedure
    std::vector<std::pair<std::string, std::string>> named;  // run label, the tests taken from it
    for (const StoredRun& run : earlier) {
        ComparedSide side;
        try {
            side = SideOf(RecordOfRun(run));
        } catch (const std::exception&) {
            continue;
        }
        std::string tests;
        for (std::size_t group = 0; group < kScoreGroups; ++group) {
            if (sources[group] || side.state[group] != GroupState::Measured) continue;
            if (!sameProcedure(side, group)) {
                // The first hit is kept, so a note names the newest differing revision. The
                // overall rating has no single revision; its 0 merely marks that such a run
                // exists.
                if (!otherRevision[group]) otherRevision[group] = group + 1 < kScoreGroups ? side.revision[group] : 0;
                continue;
            }
            sources[group] = Source{label(run), side, run};
            tests += (tests.empty() ? "" : ", ") + std::string(kGroupNames[group]);
        }
        if (!tests.empty()) named.emplace_back(label(run), tests);
        if (std::all_of(sources.begin(), sources.end(), [](const auto& source) { return source.has_value(); })) break;
    }

    EarlierComparison comparison;
    std::array<std::vector<ComparedScore>, kScoreGroups> byGroup;
    for (std::size_t group = 0; group < kScoreGroups; ++group) {
        // Without a source an empty side stands in, so the group still yields its rows.
        byGroup[group] = CompareScores(sources[group] ? sources[group]->side : ComparedSide{}, later, decimalSeparator);
    }
    // The same index is used in every group's comparison, so CompareScores must return the same
    // rows in the same order whatever sides it gets.
    for (std::size_t i = 0; i < byGroup[0].size(); ++i) {
        const std::size_t group = ScoreGroupOf(i);
        ComparedScore row = byGroup[group][i];
        if (sources[group]) row.aRun = sources[group]->label;
        if (sources[group] && row.groupTotal) comparison.sourceRuns[group] = sources[group]->run;
        // The note needs a later run that measured the group itself, not one that carries the
        // total. With revision 2 earlier and 3 now it reads "früher nur mit Verfahren 2 gemessen
        // (jetzt 3): nicht verglichen".
        if (!sources[group] && otherRevision[group] && row.groupTotal && later.state[group] == GroupState::Measured) {
            row.note = group + 1 < kScoreGroups ? "früher nur mit Verfahren " + std::to_string(*otherRevision[group]) +
                                                      " gemessen (jetzt " + std::to_string(later.revision[group]) + "): nicht verglichen"
                                                : "früher nur mit anderen Verfahren gemessen: nicht verglichen";
        }
        comparison.rows.push_back(std::move(row));
    }
    for (const auto& [name, tests] : named) comparison.sources.push_back(name + " (" + tests + ")");
    return comparison;
}

EarlierComparison CompareWithEarlierRuns(const BenchResults& later, const std::vector<StoredRun>& earlier, char decimalSeparator,
                                         const std::function<std::string(const StoredRun&)>& label)
{
    return CompareWithEarlierRuns(SavedRecord{later, ""}, earlier, decimalSeparator, label);
}

}  // namespace tarvok
