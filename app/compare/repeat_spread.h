#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_results.h"
#include "store/stored_run.h"

namespace tarvok {

// One total over the runs of a repeated measurement: its median and its relative standard
// deviation (the sample standard deviation ÷ the mean, per cent).
struct TotalSpread {
    std::string name;  // as the history's columns: "Prozessor", "Grafik", "RAM", "Festplatte", "Gesamt"
    double median = 0;
    double deviationPercent = 0;
    std::size_t runs = 0;  // how many runs measured it
};

// The four group totals and the overall rating over the runs, in that order; a total is left
// out when no run measured it (0, or no rating), and counts only the runs that did.
std::vector<TotalSpread> SpreadOfTotals(const std::vector<BenchResults>& runs);

// The total of that name (as TotalSpread names it) in one run; nothing when the run did not
// measure it.
std::optional<double> TotalNamed(const std::string& name, const BenchResults& run);

// "2.648 ± 4,1 %": the median whole with the digits grouped, the deviation to one decimal.
std::string SpreadText(const TotalSpread& spread, char decimalSeparator);

// Of runs, the one a repeated measurement's report comes from: the median by the sum of the four
// group totals (of an even number, the lower of the two middle ones), taken among the runs the
// speed reference did not flag when there is one.
std::size_t MedianRunIndex(const std::vector<BenchResults>& runs, const std::vector<bool>& flagged = {});

double Median(std::vector<double> values);

// One run of a stored repeated measurement, with whether the speed reference flagged it.
struct GroupRun {
    std::int64_t id = 0;
    BenchResults results;
    bool flagged = false;
};

// The runs that share the run's repeat group, oldest first, the run itself among them; nothing
// for a run outside a group. Only runs that count as its machine's beside it (CountsAsRunOf) are
// members; a run whose record cannot be read is left out.
std::vector<GroupRun> RepeatGroupOf(const std::vector<StoredRun>& runs, const StoredRun& own);

// Whether the stored run's record carries a finding of the speed reference; false when the record
// cannot be read.
bool StoredRunFlagged(const StoredRun& run);

// "Lauf 12 gehört zu einer wiederholten Messung aus 5 Läufen (Lauf 10 bis 14)."
std::string RepeatGroupCaption(std::int64_t ownId, const std::vector<GroupRun>& group);

// "Von der Geschwindigkeits-Referenz markiert: Lauf 11 und 13."; empty when it flagged none.
std::string FlaggedGroupRunsNote(const std::vector<GroupRun>& group);

// The results of the group's runs, in its order.
std::vector<BenchResults> ResultsOf(const std::vector<GroupRun>& group);

}  // namespace tarvok
