#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/compare/difference_verdict.h"
#include "common/bench_results.h"
#include "store/stored_run.h"

namespace tarvok {

// The total machines are ranked by: one of the four group totals or the overall rating, or the
// thread-scaling test's own total beside them (never part of the overall rating).
enum class RankedTotal { Cpu, Gpu, Ram, Disk, Overall, Cores };

// The total as a record holds it, when its test was measured: a group total that is not 0, or the
// overall rating when all four exist.
std::optional<std::uint32_t> MeasuredTotal(const BenchResults& results, RankedTotal total);

// The total named as --ranking's --test takes it: cpu, gpu, ram, disk, all (the overall rating) or
// cores (the Mehrkern-Punkte).
std::optional<RankedTotal> RankedTotalNamed(const std::string& name);

// The total's name as the report prints it: "Prozessor", ..., "Gesamt-Leistung".
std::string RankedTotalCaption(RankedTotal total);

struct RankingRow {
    std::string machineHash;
    std::string label;  // MachineLabel of the machine's newest run
    std::uint32_t best = 0;
    bool fromRepeatGroup = false;  // the best is the median of a repeated measurement
    bool imported = false;         // the best comes from a run taken in from a record file (of it)
    bool thisMachine = false;
    std::optional<double> percentOfThis;  // best / this machine's best · 100, when this machine has one
    // Against this machine's best, when either comes from a repeated measurement: whether the
    // difference is real by the repetitions' own spread ("gesichert schneller (95 %)", ...).
    std::string verdict;
};

// One row per machine of the store that measured the total, best first (equal totals by label).
struct MachineRanking {
    RankedTotal total = RankedTotal::Overall;
    std::vector<RankingRow> rows;
    std::optional<std::uint32_t> thisMachineBest;
    // Runs left out because their procedure for the total is of another revision than this
    // program's (for the overall rating: of any of the four tests).
    std::size_t otherRevisionRuns = 0;
};

// Each machine's best total over its runs, where the runs of one repeated measurement count as one
// value, their median (of an even number the lower middle one). A total of 0 is a test not
// measured in that run and counts for nothing; a run of another revision of the test's procedure
// than this program's is not ranked with them.
MachineRanking RankMachines(const std::vector<StoredRun>& runs, RankedTotal total, const std::string& thisMachineHash);

// The total as a store row holds it: 0 when its test was not measured (no overall rating too).
std::uint32_t TotalOf(const StoredRun& run, RankedTotal total);

// Whether the speed reference flagged the run's measurement of the total: the findings of the
// total's own test, of every test the run measured for the overall rating.
bool FlaggedForTotal(const StoredRun& run, RankedTotal total);

// What a run held to a control group's quota of so many processors (0: none) adds to its row's key
// and label: its rows are never this machine's own ("" without a quota).
std::string QuotaRowMark(double quotaProcessors);

// Whether runs of these revisions (a row's revisions text) measured the total with this program's
// procedures (for the overall rating: all four tests'), so that they are ranked.
bool RankedWithThisProcedure(const std::string& revisionsText, RankedTotal total);

// The part of a ranking that is the same whoever gathered its rows: the order (best first, equal
// totals by label), each row's share of this machine's best, and the verdicts against this machine
// where either side's best is a repeated measurement, judged by the values sideOf gives (as a).
void FinishRanking(MachineRanking& ranking, const std::function<VerdictInput(const RankingRow&)>& sideOf);

// The ranking as the terminal prints it, no line wider than width characters: the machine names
// are shortened to fit, and followed by "importiert" where the best comes from an imported run.
std::vector<std::string> RankingLines(const MachineRanking& ranking, char decimalSeparator, std::size_t width = 80);

}  // namespace tarvok
