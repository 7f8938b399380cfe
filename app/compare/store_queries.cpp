#include "app/compare/store_queries.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "app/findings/machine_baseline.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"

namespace tarvok {
namespace {

// The newest runs the verdicts draw on (TotalVerdicts keeps no more), and the most runs one repeated
// measurement is read with.
constexpr int kVerdictRuns = 200;
constexpr int kGroupRuns = 10000;

static_assert(static_cast<int>(RankedTotal::Cores) == static_cast<int>(StoredTotal::Cores) &&
              static_cast<int>(RankedTotal::Overall) == static_cast<int>(StoredTotal::Overall));

StoredTotal ColumnOf(RankedTotal total) { return static_cast<StoredTotal>(total); }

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

const char* TestOfTotal(RankedTotal total)
{
    return total == RankedTotal::Overall ? "" : total == RankedTotal::Cores ? kCoresTest : kTestNames[static_cast<std::size_t>(total)];
}

// Newest first, as the store lists runs; the newest limit of them.
std::vector<StoredRun> NewestFirst(std::vector<StoredRun> runs, std::size_t limit)
{
    std::sort(runs.begin(), runs.end(), [](const StoredRun& a, const StoredRun& b) {
        return a.timeUtc != b.timeUtc ? a.timeUtc > b.timeUtc : a.id > b.id;
    });
    runs.erase(std::unique(runs.begin(), runs.end(), [](const StoredRun& a, const StoredRun& b) { return a.id == b.id; }), runs.end());
    if (runs.size() > limit) runs.resize(limit);
    return runs;
}

// A machine's best as the ranking takes it, and where it comes from.
struct Best {
    RankingRow row;
    std::pair<bool, std::string> group;  // the repeated measurement (imported, name) of a best from one
};

}  // namespace

MachineRanking RankMachinesInStore(ResultsStore& store, RankedTotal total, const std::string& thisMachineHash)
{
    if (!store.AnswersQueries()) return RankMachines(store.History({std::numeric_limits<int>::max(), ""}), total, thisMachineHash);
    MachineRanking ranking;
    ranking.total = total;
    // The revisions texts are few; each is judged once by the same rule as a single run.
    std::map<std::string, bool> ranked;
    std::vector<std::string> rankedTexts;
    std::map<std::string, Best> machines;
    std::set<std::tuple<std::string, bool, std::string>> groups;
    for (const TotalGroup& group : store.TotalGroups(ColumnOf(total))) {
        auto [judged, fresh] = ranked.try_emplace(group.revisions, false);
        if (fresh) {
            judged->second = RankedWithThisProcedure(group.revisions, total);
            if (judged->second) rankedTexts.push_back(group.revisions);
        }
        if (!judged->second) {
            ranking.otherRevisionRuns += static_cast<std::size_t>(group.runs);
            continue;
        }
        Best& best = machines[group.machineHash];
        if (!group.repeatGroup.empty()) {
            groups.emplace(group.machineHash, group.imported, group.repeatGroup);
            continue;
        }
        // The highest value of the runs of their own; of equal ones a run of this store's own before
        // an imported one.
        if (group.highest > best.row.best || (group.highest == best.row.best && best.row.imported && !group.imported)) {
            best.row.best = group.highest;
            best.row.imported = group.imported;
        }
    }
    if (machines.empty()) return ranking;
    // Repeated measurements count by their median, the first in the order of (imported, name) that
    // is higher than everything before it.
    std::map<std::tuple<std::string, bool, std::string>, std::uint32_t> medians;
    if (!groups.empty()) {
        for (const GroupMedian& median : store.GroupMedians(ColumnOf(total), rankedTexts)) {
            medians[{median.machineHash, median.imported, median.repeatGroup}] = median.median;
        }
    }
    for (const auto& [hash, imported, name] : groups) {
        Best& best = machines[hash];
        const std::uint32_t median = medians[{hash, imported, name}];
        if (median <= best.row.best) continue;
        best.row.best = median;
        best.row.fromRepeatGroup = true;
        best.row.imported = imported;
        best.group = {imported, name};
    }
    std::map<std::string, NewestRun> newest;
    for (NewestRun& run : store.NewestRuns(ColumnOf(total), rankedTexts)) {
        const auto found = newest.find(run.machineHash);
        if (found == newest.end() || run.id > found->second.id) newest[run.machineHash] = std::move(run);
    }
    std::map<std::string, std::pair<bool, std::string>> bestGroups;
    for (auto& [hash, best] : machines) {
        best.row.machineHash = hash;
        best.row.label = MachineLabel(newest[hash].hostName, hash);
        best.row.thisMachine = hash == thisMachineHash;
        if (best.row.thisMachine) ranking.thisMachineBest = best.row.best;
        if (best.row.fromRepeatGroup) bestGroups[hash] = best.group;
        ranking.rows.push_back(std::move(best.row));
    }
    const char* test = TestOfTotal(total);
    FinishRanking(ranking, [&](const RankingRow& row) {
        RunSelection selection;
        selection.machineHash = row.machineHash;
        selection.imported = row.imported;
        selection.measured = ColumnOf(total);
        selection.revisions = rankedTexts;
        if (row.fromRepeatGroup) {
            selection.repeatGroup = bestGroups[row.machineHash].second;
            selection.limit = kGroupRuns;
        } else {
            // The newest of the runs of their own with the best value.
            selection.repeatGroup = "";
            selection.value = row.best;
            selection.limit = 1;
        }
        // Runs the speed reference flagged are left out and named: they never decide a verdict alone.
        VerdictInput side;
        for (const StoredRun& run : store.Runs(selection)) {
            if (StoredRunFlaggedFor(run, test)) {
                side.flagged.push_back("Lauf " + std::to_string(run.id));
            } else {
                side.a.push_back(TotalOf(run, total));
            }
        }
        return side;
    });
    return ranking;
}

std::vector<StoredRun> ReadMeasurementRuns(ResultsStore& store, const StoredRun& own)
{
    if (!store.AnswersQueries()) {
        std::vector<StoredRun> runs;
        for (StoredRun& run : store.History({std::numeric_limits<int>::max(), ""})) {
            if (OfSameMeasurement(run, own)) runs.push_back(std::move(run));
        }
        return runs;
    }
    RunSelection itself;
    itself.id = own.id;
    std::vector<StoredRun> runs = store.Runs(itself);
    if (!own.repeatGroup.empty()) {
        // The rest of its repeated measurement: the runs that count as its machine's beside it.
        RunSelection group;
        group.repeatGroup = own.repeatGroup;
        group.machineHash = own.machineHash;
        group.imported = own.imported;
        group.limit = kVerdictRuns;
        for (StoredRun& run : store.Runs(group)) runs.push_back(std::move(run));
    }
    return NewestFirst(std::move(runs), kVerdictRuns);
}

std::vector<StoredRun> ReadVerdictRuns(ResultsStore& store, const StoredRun& a, const StoredRun& b)
{
    if (!store.AnswersQueries()) return VerdictRuns(store.History({std::numeric_limits<int>::max(), ""}), a, b);
    if (CountsAsRunOf(b, a.machineHash, a.imported)) {
        RunSelection machine;
        machine.machineHash = a.machineHash;
        machine.imported = a.imported;
        machine.limit = kVerdictRuns;
        return store.Runs(machine);
    }
    std::vector<StoredRun> runs = ReadMeasurementRuns(store, a);
    for (StoredRun& run : ReadMeasurementRuns(store, b)) runs.push_back(std::move(run));
    return NewestFirst(std::move(runs), kVerdictRuns);
}

std::vector<StoredRun> ReadBaselineRuns(const StoreLocation& location, const MachineIdentity& machine)
{
    std::error_code ec;
    if (location.kind == StoreLocation::Kind::Sqlite && !std::filesystem::exists(location.sqlitePath, ec)) return {};
    ResultsStore store(location, StoreAccess::Read);
    if (!store.AnswersQueries()) return store.History({kVerdictRuns, machine.hostName});
    RunSelection own;
    own.machineHash = machine.machineHash;
    own.imported = false;
    own.records = true;
    own.limit = kVerdictRuns;
    return store.Runs(own);
}

}  // namespace tarvok
