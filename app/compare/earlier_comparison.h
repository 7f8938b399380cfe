#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/record/results_json.h"
#include "app/compare/run_history.h"
#include "app/compare/score_comparison.h"
#include "common/bench_results.h"
#include "store/stored_run.h"

namespace tarvok {

// A run compared with what its machine measured before: each test's scores with the newest earlier
// run that measured that test (the overall rating with the newest that had all four totals), so a
// run of the processor test alone is never set against a graphics run's zeros.
struct EarlierComparison {
    std::vector<ComparedScore> rows;  // every row's aRun names the run its A value comes from
    // The runs compared with, each with the tests taken from it, newest first:
    // "Lauf 12 (2026-12-15T20:10:05Z, labor-3) (Prozessor, RAM)".
    std::vector<std::string> sources;
    // Of each score group, the run its A values come from.
    std::vector<std::optional<StoredRun>> sourceRuns = std::vector<std::optional<StoredRun>>(kScoreGroups);
};

// earlier: the machine's runs before the compared one, newest first (EarlierRuns). A record that
// cannot be read is passed over. A test that no earlier run measured shows as not measured. label
// names a run in aRun and sources.
// A test is compared only with runs that measured it with the same revision of its procedure as
// the later run; when only runs of another revision measured it, its total says so on its line. A
// total the later run only carries is shown as carried and compared with nothing.
EarlierComparison CompareWithEarlierRuns(const SavedRecord& later, const std::vector<StoredRun>& earlier, char decimalSeparator,
                                         const std::function<std::string(const StoredRun&)>& label = RunLabel);
// The same for a record that counts every total it holds as measured.
EarlierComparison CompareWithEarlierRuns(const BenchResults& later, const std::vector<StoredRun>& earlier, char decimalSeparator,
                                         const std::function<std::string(const StoredRun&)>& label = RunLabel);

}  // namespace tarvok
