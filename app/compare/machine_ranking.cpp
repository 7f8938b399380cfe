/*
 * Ranks machines by one chosen total and renders the ranking as German text lines. RankMachines
 * filters the stored runs, gathers them per machine, takes the better of a machine's best single
 * run and its repeat-group medians, and hands the rows to FinishRanking together with a callback
 * that supplies the values behind each best. FinishRanking sorts, computes shares and adds
 * verdicts, so it must run before RankingLines, which numbers the rows in the order it finds them.
 * A total of 0 means "not measured" throughout.
 */
#include "app/compare/machine_ranking.h"

#include <algorithm>
#include <map>
#include <utility>

#include "common/column_text.h"
#include "app/compare/cores_text.h"
#include "app/compare/difference_verdict.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"
#include "app/record/rating.h"
#include "app/compare/score_comparison.h"

namespace tarvok {
namespace {

// Sorts its own copy and takes index (n - 1) / 2: of 10, 20, 30, 40 that is index 1, so 20. The
// result is thus a value some run really reached, never a mean of two. The values must not be
// empty, as n - 1 would wrap around.
std::uint32_t LowerMedian(std::vector<std::uint32_t> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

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
    // A missing overall rating becomes 0, so callers can test every total for "not measured" in
    // the same way.
    return run.overallScore.value_or(0);
}

bool FlaggedForTotal(const StoredRun& run, RankedTotal total)
{
    // The cast uses the enum value as an index into kTestNames, so Cpu, Gpu, Ram and Disk must
    // stay first in RankedTotal and in the order of that table.
    return StoredRunFlaggedFor(run, total == RankedTotal::Overall ? ""
                                    : total == RankedTotal::Cores ? "cores"
                                                                  : kTestNames[static_cast<std::size_t>(total)]);
}

bool RankedWithThisProcedure(const std::string& revisionsText, RankedTotal total)
{
    const std::map<std::string, int> revisions = RevisionsFromText(revisionsText);
    for (std::size_t test = 0; test < kTestNames.size(); ++test) {
        // A group total checks just the test at its own index, for instance Ram at index 2; the
        // overall rating skips none, and a single differing revision excludes the run.
        if (total != RankedTotal::Overall && static_cast<std::size_t>(total) != test) continue;
        if (RevisionOf(revisions, kTestNames[test]) != ProgramRevision(kTestNames[test])) return false;
    }
    return true;
}

std::string QuotaRowMark(double quotaProcessors)
{
    CoreScaling limit;
    limit.quotaProcessors = quotaProcessors;
    // The decimal mark is fixed to a comma because the text becomes part of a row's key in
    // RankMachines: were it to follow the display setting, the same quota could give different
    // keys.
    return QuotaMark(limit, ',');
}

namespace {

// The processors a control group's quota allowed the run's thread-scaling test; 0 for any other
// total, without a quota or for a record that cannot be read.
double QuotaOfRun(const StoredRun& run, RankedTotal total)
{
    // Returns before the record is parsed, since the quota is needed for the cores total alone.
    if (total != RankedTotal::Cores) return 0;
    try {
        return RecordOfRun(run).results.Cores.quotaProcessors;
    } catch (const RecordFormatError&) {
        return 0;
    }
}

}  // namespace

// Works on full results where TotalOf reads a store row: the overall rating is computed here
// instead of looked up, and a 0 turns into nullopt. The cores points count only when that test is
// marked as measured.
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

// The match is exact and case-sensitive; an unknown name gives nullopt, which leaves the reaction
// to the caller.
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

// The caller must have set thisMachine on its row and thisMachineBest beforehand, the latter never
// to 0, as it is a divisor. sideOf is called after the sort, so it has to find a row's values by
// the row itself, not by its former position.
void FinishRanking(MachineRanking& ranking, const std::function<VerdictInput(const RankingRow&)>& sideOf)
{
    std::sort(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& a, const RankingRow& b) {
        return a.best != b.best ? a.best > b.best : a.label < b.label;
    });
    if (ranking.thisMachineBest) {
        // The 100.0 makes this a floating-point division: a best of 1500 against 1200 here gives
        // 125.
        for (RankingRow& row : ranking.rows) row.percentOfThis = 100.0 * row.best / *ranking.thisMachineBest;
    }
    // Verdicts where repeated measurements stand: only their own spread can tell, as one machine's
    // spread between sessions says nothing of another's.
    const auto self = std::find_if(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& row) { return row.thisMachine; });
    if (self == ranking.rows.end()) return;
    // This machine's side is read once for all rows.
    const RankingRow& mine = *self;
    const VerdictInput mySide = sideOf(mine);
    for (RankingRow& row : ranking.rows) {
        // Skips this machine itself and pairs where both bests are single runs. One repeated side
        // is enough to ask for a verdict, which may then be that the spread is unknown.
        if (row.thisMachine || (!row.fromRepeatGroup && !mine.fromRepeatGroup)) continue;
        const VerdictInput theirs = sideOf(row);
        // This machine goes in as a and the row as b, which fixes the direction of the verdict;
        // exchanging them would swap faster and slower. Flagged runs of both sides are joined into
        // one list.
        VerdictInput input{mySide.a, theirs.a, {}, mySide.flagged};
        input.flagged.insert(input.flagged.end(), theirs.flagged.begin(), theirs.flagged.end());
        const Verdict verdict = JudgeDifference(input);
        row.verdict = verdict.kind == Verdict::Kind::Faster   ? kFasterForSure
                      : verdict.kind == Verdict::Kind::Slower ? kSlowerForSure
                      : verdict.kind == Verdict::Kind::WithinSpread ? kWithinSpread
                                                                    : kSpreadUnknown;
    }
}

// The maps hold pointers into runs, which must stay unchanged until the verdicts at the end are
// done. Machines come out of the map in key order, which has no meaning for the ranking, as
// FinishRanking sorts them.
MachineRanking RankMachines(const std::vector<StoredRun>& runs, RankedTotal total, const std::string& thisMachineHash)
{
    struct Machine {
        std::string label;
        std::string labelTime;
        std::vector<const StoredRun*> single;                        // runs of their own
        // Repeated measurements, by whether they were taken in and their group: runs of one group
        // count as its machine's beside one another as CountsAsRunOf says, so a run taken in by
        // --import never joins a group measured here.
        std::map<std::pair<bool, std::string>, std::vector<const StoredRun*>> groups;
    };
    // The runs each machine's best comes from, for the verdicts.
    std::map<std::string, std::vector<const StoredRun*>> bestRuns;
    std::map<std::string, Machine> machines;
    std::size_t otherRevisionRuns = 0;
    for (const StoredRun& run : runs) {
        // Checked before the revision, so that a run which never measured this total is not
        // counted as left out for its procedure.
        if (TotalOf(run, total) == 0) continue;
        if (!RankedWithThisProcedure(run.revisions, total)) {
            ++otherRevisionRuns;
            continue;
        }
        // A run held to a quota is not the processor's own: it stands in a row of its own, named
        // by its limit, and never as this machine's.
        const std::string mark = QuotaRowMark(QuotaOfRun(run, total));
        // The mark is appended to the hash, so each quota text gets its own row and the key no
        // longer equals thisMachineHash.
        Machine& machine = machines[mark.empty() ? run.machineHash : run.machineHash + mark];
        // Keeps the label of the newest run whatever the order of runs; the times are compared as
        // text. Runs skipped above have no say in the label.
        if (machine.label.empty() || run.timeUtc > machine.labelTime) {
            machine.label = MachineLabel(run) + mark;
            machine.labelTime = run.timeUtc;
        }
        if (run.repeatGroup.empty()) {
            machine.single.push_back(&run);
        } else {
            machine.groups[{run.imported, run.repeatGroup}].push_back(&run);
        }
    }

    MachineRanking ranking;
    ranking.total = total;
    ranking.otherRevisionRuns = otherRevisionRuns;
    for (const auto& [hash, machine] : machines) {
        RankingRow row;
        row.machineHash = hash;
        row.label = machine.label;
        if (!machine.single.empty()) {
            // The highest value; of equal ones a run of this store's own before an imported one.
            const auto best = std::max_element(machine.single.begin(), machine.single.end(), [total](const StoredRun* a, const StoredRun* b) {
                const std::uint32_t valueA = TotalOf(*a, total);
                const std::uint32_t valueB = TotalOf(*b, total);
                return valueA != valueB ? valueA < valueB : a->imported && !b->imported;
            });
            row.best = TotalOf(**best, total);
            row.imported = (*best)->imported;
            bestRuns[hash] = {*best};
        }
        for (const auto& [name, group] : machine.groups) {
            std::vector<std::uint32_t> values;
            for (const StoredRun* run : group) values.push_back(TotalOf(*run, total));
            const std::uint32_t median = LowerMedian(values);
            // Strictly greater, so on a tie the single run stays. Between equal medians the first
            // group stays, and since false sorts before true in the key, that is one measured here
            // rather than an imported one. A row without single runs starts at 0, which any median
            // exceeds.
            if (median > row.best) {
                row.best = median;
                row.fromRepeatGroup = true;
                row.imported = std::any_of(group.begin(), group.end(), [](const StoredRun* run) { return run->imported; });
                // Replaces the single run recorded above: the verdict must rest on the runs the
                // displayed best comes from.
                bestRuns[hash] = group;
            }
        }
        row.thisMachine = hash == thisMachineHash;
        if (row.thisMachine) ranking.thisMachineBest = row.best;
        ranking.rows.push_back(std::move(row));
    }
    FinishRanking(ranking, [&](const RankingRow& row) {
        // Runs the speed reference flagged are left out and named: they never decide a verdict alone.
        VerdictInput side;
        for (const StoredRun* run : bestRuns[row.machineHash]) {
            if (FlaggedForTotal(*run, total)) {
                side.flagged.push_back("Lauf " + std::to_string(run->id));
            } else {
                side.a.push_back(TotalOf(*run, total));
            }
        }
        return side;
    });
    return ranking;
}

// Ranks are the positions in ranking.rows, so machines with equal totals still get successive
// numbers.
std::vector<std::string> RankingLines(const MachineRanking& ranking, char decimalSeparator, std::size_t width)
{
    const std::string caption = RankedTotalCaption(ranking.total);
    std::vector<std::string> lines;
    lines.push_back("Rangliste " + caption + ": der beste Wert jedes Rechners");
    const std::string leftOut = ranking.otherRevisionRuns == 0 ? std::string()
                                : (ranking.otherRevisionRuns == 1 ? std::string("1 Lauf") : std::to_string(ranking.otherRevisionRuns) + " Läufe") +
                                      " mit einer anderen Fassung des Testverfahrens nicht gewertet (nicht vergleichbar).";
    // The note on left-out runs is added here too, as it may be the very reason why the table is
    // empty.
    if (ranking.rows.empty()) {
        lines.push_back("(keine gespeicherten Läufe mit einem Wert für " + caption + ")");
        if (!leftOut.empty()) lines.push_back(leftOut);
        return lines;
    }
    // "  1. * NAME ... PUNKTE ANTEIL": rank 4, marker 3, then the name, points 9 and share 10.
    constexpr std::size_t kRank = 4, kMarker = 3, kPoints = 9, kShare = 10;
    const std::string kImported = " importiert";
    // At a width of 80 the fixed columns take 26, which leaves 54 for the name.
    const std::size_t nameWidth = std::max<std::size_t>(width - kRank - kMarker - kPoints - kShare, 12);
    lines.push_back(ColumnText("Nr.", kRank, true) + std::string(kMarker, ' ') + ColumnText("Rechner", nameWidth, false) +
                    ColumnText("Punkte", kPoints, true) + ColumnText("Anteil", kShare, true));
    bool anyMedian = false;
    for (std::size_t i = 0; i < ranking.rows.size(); ++i) {
        const RankingRow& row = ranking.rows[i];
        anyMedian = anyMedian || row.fromRepeatGroup;
        const std::string share = row.percentOfThis ? DecimalText(*row.percentOfThis, 1, decimalSeparator, false) + " %" : "-";
        lines.push_back(ColumnText(std::to_string(i + 1) + ".", kRank, true) + (row.thisMachine ? " * " : "   ") +
                        ColumnText(row.imported ? FittedText(row.label, nameWidth - 1 - kImported.size()) + kImported
                                                : FittedText(row.label, nameWidth - 1),
                                   nameWidth, false) +
                        ColumnText(std::to_string(row.best) + (row.fromRepeatGroup ? "m" : ""), kPoints, true) + ColumnText(share, kShare, true));
    }
    lines.push_back("");
    bool verdictsHeaded = false;
    for (const RankingRow& row : ranking.rows) {
        if (row.verdict.empty()) continue;
        if (!verdictsHeaded) lines.push_back("Urteil gegenüber diesem Rechner, wo wiederholte Messungen stehen:");
        verdictsHeaded = true;
        // At a width of 80 the label may take 48; with the indent and the colon that leaves 28
        // characters for the verdict, so a longer verdict text would need a larger deduction.
        lines.push_back("  " + FittedText(row.label, width - 32) + ": " + row.verdict);
    }
    if (ranking.thisMachineBest) {
        lines.push_back("* dieser Rechner; Anteil: Punkte im Verhältnis zu seinen Punkten (= 100 %)");
    } else {
        lines.push_back("Von diesem Rechner ist kein Wert für " + caption + " gespeichert; ohne Anteile.");
    }
    if (anyMedian) lines.push_back("m: Median einer wiederholten Messung (--repeat)");
    if (!leftOut.empty()) lines.push_back(leftOut);
    return lines;
}

}  // namespace tarvok
