/*
 * Ranks machines by the best value each has stored for one total, and puts the result out as text
 * lines and as chart data. RankMachines groups the stored runs by machine hash, reduces each
 * machine to one best value, sorts the rows and works out each share of this machine's best.
 * RankingLines and RankingChart then read the finished MachineRanking in its row order and
 * calculate no scores themselves. Throughout, a total of 0 stands for "not measured", so such a
 * run adds nothing to a ranking.
 */
#include "app/core/machine_ranking.h"

#include <algorithm>
#include <map>

#include "app/core/column_text.h"
#include "app/core/rating.h"
#include "app/core/score_comparison.h"

namespace tarvok {
namespace {

// Overall leaves the switch and shares the last return, where a run without an overall rating
// gives 0. RankMachines skips it there just like a test that was not run.
std::uint32_t TotalOf(const StoredRun& run, RankedTotal total)
{
    switch (total) {
    case RankedTotal::Cpu: return run.cpuScore;
    case RankedTotal::Gpu: return run.gpuScore;
    case RankedTotal::Ram: return run.ramScore;
    case RankedTotal::Disk: return run.diskScore;
    case RankedTotal::Cores: return run.coresScore;
    case RankedTotal::Overall: break;
    }
    return run.overallScore.value_or(0);
}

// Takes the lower of the two middle values when the count is even, so the result is a score some
// run really reached: of 900, 1000, 1100 and 1200 the index is (4 - 1) / 2 = 1, which gives 1000.
// The values must not be empty, as size() - 1 would wrap around. RankMachines keeps to this
// because a group comes into being together with its first value.
std::uint32_t LowerMedian(std::vector<std::uint32_t> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

// Reads the total from fresh results, where TotalOf reads it from a stored run's columns. A 0
// becomes "no value", and the multi-core points count when the cores test was measured. The
// overall rating is computed on the spot and is missing when ComputeOverallRating gives none.
std::optional<std::uint32_t> MeasuredTotal(const BenchResults& r, RankedTotal total)
{
    std::uint32_t value = 0;
    switch (total) {
    case RankedTotal::Cpu: value = r.CpuScore; break;
    case RankedTotal::Gpu: value = r.GpuScore; break;
    case RankedTotal::Ram: value = r.RamScore; break;
    case RankedTotal::Disk: value = r.DiskScore; break;
    case RankedTotal::Cores: value = r.Cores.measured ? r.Cores.multiCorePoints : 0; break;
    case RankedTotal::Overall:
        if (const auto rating = ComputeOverallRating(r)) return rating->OverallScore;
        return std::nullopt;
    }
    return value != 0 ? std::optional(value) : std::nullopt;
}

std::optional<RankedTotal> RankedTotalNamed(const std::string& name)
{
    if (name == "cpu") return RankedTotal::Cpu;
    if (name == "gpu") return RankedTotal::Gpu;
    if (name == "ram") return RankedTotal::Ram;
    if (name == "disk") return RankedTotal::Disk;
    if (name == "all") return RankedTotal::Overall;
    if (name == "cores") return RankedTotal::Cores;
    return std::nullopt;
}

std::string RankedTotalCaption(RankedTotal total)
{
    switch (total) {
    case RankedTotal::Cpu: return "Prozessor";
    case RankedTotal::Gpu: return "Grafikkarte";
    case RankedTotal::Ram: return "RAM";
    case RankedTotal::Disk: return "Festplatte";
    case RankedTotal::Cores: return "Mehrkern-Punkte";
    case RankedTotal::Overall: break;
    }
    return "Gesamt-Leistung";
}

// The runs may come in any order, since both the label and the best value are found by comparison.
// A machine without a value for this total gets no row, and without runs the ranking has no rows
// and no best of this machine.
MachineRanking RankMachines(const std::vector<StoredRun>& runs, RankedTotal total, const std::string& thisMachineHash)
{
    struct Machine {
        std::string label;
        std::string labelTime;
        std::vector<std::uint32_t> single;  // runs of their own
        std::map<std::string, std::vector<std::uint32_t>> groups;  // repeated measurements
    };
    std::map<std::string, Machine> machines;
    for (const StoredRun& run : runs) {
        const std::uint32_t value = TotalOf(run, total);
        if (value == 0) continue;
        Machine& machine = machines[run.machineHash];
        // The label comes from the newest run that has a value for this total, so a renamed
        // machine appears under its latest name. The times are compared as text, which needs a
        // format that sorts by time.
        if (machine.label.empty() || run.timeUtc > machine.labelTime) {
            machine.label = MachineLabel(run);
            machine.labelTime = run.timeUtc;
        }
        // Runs of a repeated measurement are collected under their group and later count as one
        // value, their median. Otherwise a single lucky repetition would stand as the machine's
        // best.
        if (run.repeatGroup.empty()) {
            machine.single.push_back(value);
        } else {
            machine.groups[run.repeatGroup].push_back(value);
        }
    }

    MachineRanking ranking;
    ranking.total = total;
    for (const auto& [hash, machine] : machines) {
        RankingRow row;
        row.machineHash = hash;
        row.label = machine.label;
        if (!machine.single.empty()) row.best = *std::max_element(machine.single.begin(), machine.single.end());
        for (const auto& group : machine.groups) {
            const std::uint32_t median = LowerMedian(group.second);
            // With a single run of 1000 and a group of 900, 1050 and 1200, the median 1050 becomes
            // the best value and is marked as a median. On a tie the single run keeps the place
            // and the row goes unmarked.
            if (median > row.best) {
                row.best = median;
                row.fromRepeatGroup = true;
            }
        }
        row.thisMachine = hash == thisMachineHash;
        if (row.thisMachine) ranking.thisMachineBest = row.best;
        ranking.rows.push_back(std::move(row));
    }
    // Highest value first; machines with equal values are ordered by label.
    std::sort(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& a, const RankingRow& b) {
        return a.best != b.best ? a.best > b.best : a.label < b.label;
    });
    // The shares need this machine's best, which is known only once all rows are built. It cannot
    // be 0, because runs with 0 were skipped above. A best of 1500 against 1200 here gives 125.0;
    // without a value of this machine every share stays unset.
    if (ranking.thisMachineBest) {
        for (RankingRow& row : ranking.rows) row.percentOfThis = 100.0 * row.best / *ranking.thisMachineBest;
    }
    return ranking;
}

std::vector<std::string> RankingLines(const MachineRanking& ranking, char decimalSeparator, std::size_t width)
{
    const std::string caption = RankedTotalCaption(ranking.total);
    std::vector<std::string> lines;
    lines.push_back("Rangliste " + caption + ": der beste Wert jedes Rechners");
    if (ranking.rows.empty()) {
        lines.push_back("(keine gespeicherten Läufe mit einem Wert für " + caption + ")");
        return lines;
    }
    // "  1. * NAME ... PUNKTE ANTEIL": rank 4, marker 3, then the name, points 9 and share 10.
    constexpr std::size_t kRank = 4, kMarker = 3, kPoints = 9, kShare = 10;
    // The name column takes what the four fixed columns leave over: at a width of 80 that is 80 -
    // 26 = 54.
    const std::size_t nameWidth = std::max<std::size_t>(width - kRank - kMarker - kPoints - kShare, 12);
    lines.push_back(ColumnText("Nr.", kRank, true) + std::string(kMarker, ' ') + ColumnText("Rechner", nameWidth, false) +
                    ColumnText("Punkte", kPoints, true) + ColumnText("Anteil", kShare, true));
    bool anyMedian = false;
    for (std::size_t i = 0; i < ranking.rows.size(); ++i) {
        const RankingRow& row = ranking.rows[i];
        // Remembered across the rows so that the legend explains the "m" only when some row
        // carries it.
        anyMedian = anyMedian || row.fromRepeatGroup;
        const std::string share = row.percentOfThis ? DecimalText(*row.percentOfThis, 1, decimalSeparator, false) + " %" : "-";
        lines.push_back(ColumnText(std::to_string(i + 1) + ".", kRank, true) + (row.thisMachine ? " * " : "   ") +
                        ColumnText(FittedText(row.label, nameWidth - 1), nameWidth, false) +
                        ColumnText(std::to_string(row.best) + (row.fromRepeatGroup ? "m" : ""), kPoints, true) + ColumnText(share, kShare, true));
    }
    lines.push_back("");
    if (ranking.thisMachineBest) {
        lines.push_back("* dieser Rechner; Anteil: Punkte im Verhältnis zu seinen");
    } else {
        lines.push_back("Von diesem Rechner ist kein Wert für " + caption + " gespeichert; ohne Anteile.");
    }
    if (anyMedian) lines.push_back("m: Median einer wiederholten Messung (--repeat)");
    return lines;
}

ChartData RankingChart(const MachineRanking& ranking)
{
    ChartData chart{"Rangliste: " + RankedTotalCaption(ranking.total), "", "Punkte", ChartKind::Ranking, {},
                    {{"andere Rechner", {}}, {"dieser Rechner", {}}}};
    // Both series get a point for every category, with 0 in the one the row does not belong to, so
    // their indexes stay aligned. For another machine with 1500 followed by this one with 1200,
    // the first series holds 1500 and 0, the second 0 and 1200.
    for (std::size_t i = 0; i < ranking.rows.size(); ++i) {
        const RankingRow& row = ranking.rows[i];
        chart.categories.push_back(row.label);
        const auto x = static_cast<double>(i);
        chart.lines[0].points.push_back({x, row.thisMachine ? 0.0 : row.best});
        chart.lines[1].points.push_back({x, row.thisMachine ? static_cast<double>(row.best) : 0.0});
    }
    return chart;
}

}  // namespace tarvok
