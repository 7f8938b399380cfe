#include "app/compare/earlier_comparison.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "app/compare/machine_ranking.h"
#include "app/record/results_json.h"

namespace tarvok {
namespace {

const std::array<const char*, kScoreGroups> kGroupNames = {"Prozessor", "Grafikkarte", "RAM", "Festplatte", "Gesamtwertung"};

// Score groups 0 to 4 are the ranked totals in their order: processor, graphics, memory, disk,
// the overall rating.
static_assert(static_cast<std::size_t>(RankedTotal::Overall) == kScoreGroups - 1);
bool Measured(const BenchResults& results, std::size_t group)
{
    return MeasuredTotal(results, static_cast<RankedTotal>(group)).has_value();
}

struct Source {
    std::string label;
    BenchResults results;
};

}  // namespace

EarlierComparison CompareWithEarlierRuns(const BenchResults& later, const std::vector<StoredRun>& earlier, char decimalSeparator,
                                         const std::function<std::string(const StoredRun&)>& label)
{
    // The newest earlier run of each test; the records are read only until every test has one.
    std::array<std::optional<Source>, kScoreGroups> sources;
    std::vector<std::pair<std::string, std::string>> named;  // run label, the tests taken from it
    for (const StoredRun& run : earlier) {
        BenchResults results;
        try {
            results = ResultsFromJson(run.recordJson).results;
        } catch (const std::exception&) {
            continue;
        }
        std::string tests;
        for (std::size_t group = 0; group < kScoreGroups; ++group) {
            if (sources[group] || !Measured(results, group)) continue;
            sources[group] = Source{label(run), results};
            tests += (tests.empty() ? "" : ", ") + std::string(kGroupNames[group]);
        }
        if (!tests.empty()) named.emplace_back(label(run), tests);
        if (std::all_of(sources.begin(), sources.end(), [](const auto& source) { return source.has_value(); })) break;
    }

    EarlierComparison comparison;
    std::array<std::vector<ComparedScore>, kScoreGroups> byGroup;
    for (std::size_t group = 0; group < kScoreGroups; ++group) {
        byGroup[group] = CompareScores(sources[group] ? sources[group]->results : BenchResults{}, later, decimalSeparator);
    }
    for (std::size_t i = 0; i < byGroup[0].size(); ++i) {
        const std::size_t group = ScoreGroupOf(i);
        ComparedScore row = byGroup[group][i];
        if (sources[group]) row.aRun = sources[group]->label;
        comparison.rows.push_back(std::move(row));
    }
    for (const auto& [name, tests] : named) comparison.sources.push_back(name + " (" + tests + ")");
    return comparison;
}

}  // namespace tarvok
