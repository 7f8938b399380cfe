#include "app/compare/store_queries.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "app/findings/machine_baseline.h"

namespace tarvok {
namespace {

// The newest runs the verdicts draw on (TotalVerdicts keeps no more).
constexpr int kVerdictRuns = 200;
// How many machines' verdict runs are asked for in one question.
constexpr std::size_t kRowsAskedAtOnce = 200;

static_assert(static_cast<int>(RankedTotal::Cores) == static_cast<int>(StoredTotal::Cores) &&
              static_cast<int>(RankedTotal::Overall) == static_cast<int>(StoredTotal::Overall));

StoredTotal ColumnOf(RankedTotal total) { return static_cast<StoredTotal>(total); }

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

// The row a machine's runs stand in, keyed as RankMachines keys it: the machine hash, for the
// thread-scaling test's total with the mark of the quota the runs were held to.
std::string RowOf(const std::string& machineHash, double coresQuota, RankedTotal total)
{
    return total == RankedTotal::Cores ? machineHash + QuotaRowMark(coresQuota) : machineHash;
}

// A machine's best as the ranking takes it, and where it comes from.
struct Best {
    RankingRow row;
    std::string machineHash;
    std::string quotaMark;        // of the row's runs, for the thread-scaling test's total
    std::vector<double> quotas;   // those runs' quotas (0 for none) that show as that mark
    std::string newestTime;  // of the machine's runs that measured the total
    std::string newestHost;
    bool hostTied = false;   // runs of several host names share the newest time
    std::pair<bool, std::string> group;  // the repeated measurement (imported, name) of a best from one
};

// The verdicts' side of every row that has one (FinishRanking asks this machine's, and every other
// machine's where either best is a repeated measurement): the runs its best comes from, the speed
// reference's flagged ones named apart. Asked for many machines at once; the answer holds more runs
// than needed (runs taken in beside a group of the same name, other runs of the same value) and is
// narrowed here.
std::map<std::string, VerdictInput> VerdictSides(ResultsStore& store, const MachineRanking& ranking, RankedTotal total,
                                                 const std::vector<std::string>& rankedTexts, const std::map<std::string, std::string>& hashes,
                                                 const std::map<std::string, std::pair<bool, std::string>>& bestGroups)
{
    std::map<std::string, VerdictInput> sides;
    const auto mine = std::find_if(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& row) { return row.thisMachine; });
    if (mine == ranking.rows.end()) return sides;
    std::vector<const RankingRow*> fromGroups, single;
    for (const RankingRow& row : ranking.rows) {
        if (!row.thisMachine && !row.fromRepeatGroup && !mine->fromRepeatGroup) continue;
        (row.fromRepeatGroup ? fromGroups : single).push_back(&row);
    }
    std::map<std::string, std::vector<StoredRun>> runsOf;
    const auto ask = [&](const std::vector<const RankingRow*>& rows, bool groups) {
        for (std::size_t first = 0; first < rows.size(); first += kRowsAskedAtOnce) {
            RunSelection selection;
            selection.measured = ColumnOf(total);
            selection.revisions = rankedTexts;
            selection.limit = std::numeric_limits<int>::max();
            selection.rankingFacts = true;
            const std::size_t last = std::min(rows.size(), first + kRowsAskedAtOnce);
            std::map<std::string, const RankingRow*> asked;  // rows of runs of their own, by key
            for (std::size_t i = first; i < last; ++i) {
                const std::string& hash = hashes.at(rows[i]->machineHash);
                if (groups) {
                    selection.machineGroups.emplace_back(hash, bestGroups.at(rows[i]->machineHash).second);
                } else {
                    selection.machineValues.emplace_back(hash, rows[i]->best);
                    asked.emplace(rows[i]->machineHash, rows[i]);
                }
            }
            if (!groups) selection.repeatGroup = "";
            std::set<std::string> found;
            for (StoredRun& run : store.Runs(selection)) {
                const std::string key = RowOf(run.machineHash, run.coresQuota, total);
                if (!groups) {
                    // Of runs of their own only the newest with the row's best counts (below, where they
                    // come newest first): the others are not kept, which a machine may have many of.
                    const auto row = asked.find(key);
                    if (row == asked.end() || run.imported != row->second->imported || TotalOf(run, total) != row->second->best ||
                        !found.insert(key).second) {
                        continue;
                    }
                }
                runsOf[key].push_back(std::move(run));
            }
        }
    };
    ask(fromGroups, true);
    ask(single, false);
    for (const auto& rows : {fromGroups, single}) {
        for (const RankingRow* row : rows) {
            VerdictInput& side = sides[row->machineHash];
            for (const StoredRun& run : runsOf[row->machineHash]) {
                if (run.imported != row->imported || TotalOf(run, total) == 0) continue;
                if (row->fromRepeatGroup ? run.repeatGroup != bestGroups.at(row->machineHash).second
                                         : !run.repeatGroup.empty() || TotalOf(run, total) != row->best) {
                    continue;
                }
                // Runs the speed reference flagged are left out and named: they never decide a verdict alone.
                if (FlaggedForTotal(run, total)) {
                    side.flagged.push_back("Lauf " + std::to_string(run.id));
                } else {
                    side.a.push_back(TotalOf(run, total));
                }
                // Of runs of their own with the best value, the newest alone (the runs come newest first).
                if (!row->fromRepeatGroup) break;
            }
        }
    }
    return sides;
}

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
        Best& best = machines[RowOf(group.machineHash, group.coresQuota, total)];
        best.machineHash = group.machineHash;
        if (total == RankedTotal::Cores) {
            best.quotaMark = QuotaRowMark(group.coresQuota);
            if (std::find(best.quotas.begin(), best.quotas.end(), group.coresQuota) == best.quotas.end()) {
                best.quotas.push_back(group.coresQuota);
            }
        }
        // The label is the host name of the machine's newest run; groups of other names that end at
        // the same time leave it to the run's id, which only the run itself can tell.
        if (best.newestTime.empty() || group.newestTime > best.newestTime) {
            best.newestTime = group.newestTime;
            best.newestHost = group.hostName;
            best.hostTied = false;
        } else if (group.newestTime == best.newestTime && group.hostName != best.newestHost) {
            best.hostTied = true;
        }
        if (!group.repeatGroup.empty()) {
            groups.emplace(RowOf(group.machineHash, group.coresQuota, total), group.imported, group.repeatGroup);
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
            medians[{RowOf(median.machineHash, median.coresQuota, total), median.imported, median.repeatGroup}] = median.median;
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
    std::map<std::string, std::pair<bool, std::string>> bestGroups;
    std::map<std::string, std::string> hashes;
    for (auto& [key, best] : machines) {
        best.row.machineHash = key;
        if (best.hostTied) {
            RunSelection newest;
            newest.machineHash = best.machineHash;
            newest.measured = ColumnOf(total);
            newest.revisions = rankedTexts;
            newest.coresQuotas = best.quotas;
            newest.limit = 1;
            best.newestHost = store.Runs(newest).front().hostName;
        }
        // A run held to a quota is not the processor's own: its row is named by the limit, and is
        // never this machine's.
        best.row.label = MachineLabel(best.newestHost, best.machineHash) + best.quotaMark;
        best.row.thisMachine = key == thisMachineHash;
        if (best.row.thisMachine) ranking.thisMachineBest = best.row.best;
        if (best.row.fromRepeatGroup) bestGroups[key] = best.group;
        hashes[key] = best.machineHash;
        ranking.rows.push_back(std::move(best.row));
    }
    const std::map<std::string, VerdictInput> sides = VerdictSides(store, ranking, total, rankedTexts, hashes, bestGroups);
    FinishRanking(ranking, [&](const RankingRow& row) {
        const auto found = sides.find(row.machineHash);
        return found != sides.end() ? found->second : VerdictInput{};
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
