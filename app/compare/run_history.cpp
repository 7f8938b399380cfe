/*
 * Reads stored runs and finds, for a given run, the ones that came before it. The lookups take
 * position in the list for age, so they need one machine's runs, newest first; nothing here sorts
 * them or checks the hash. RunsOfMachine keeps the order it is given, so its result can be handed
 * on to them.
 */
#include "app/compare/run_history.h"

#include <algorithm>
#include <filesystem>

namespace tarvok {

std::string RunLabel(const StoredRun& run)
{
    return "Lauf " + std::to_string(run.id) + " (" + run.timeUtc + ", " + run.hostName + (run.imported ? ", importiert" : "") + ")";
}

std::vector<StoredRun> RunsOfMachine(const std::vector<StoredRun>& runs, const std::string& machineHash)
{
    std::vector<StoredRun> mine;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(mine), [&](const StoredRun& run) { return run.machineHash == machineHash; });
    return mine;
}

std::vector<StoredRun> ReadHistory(const StoreLocation& location, const HistoryQuery& query)
{
    // With an error code, exists does not throw: a path that cannot be examined counts as missing
    // and gives an empty history.
    std::error_code ec;
    if (location.kind == StoreLocation::Kind::Sqlite && !std::filesystem::exists(location.sqlitePath, ec)) return {};
    return ResultsStore(location, StoreAccess::Read).History(query);
}

std::optional<StoredRun> RunBefore(const std::vector<StoredRun>& machineRuns, std::size_t index)
{
    if (index >= machineRuns.size()) return std::nullopt;
    const StoredRun& own = machineRuns[index];
    // Without the test for an empty group, two single runs would count as one measurement and be
    // skipped. With runs 14, 13 and 12 in one group and 11 outside it, index 0 gives run 11.
    const auto before = std::find_if(machineRuns.begin() + static_cast<std::ptrdiff_t>(index) + 1, machineRuns.end(),
                                     [&](const StoredRun& run) { return own.repeatGroup.empty() || run.repeatGroup != own.repeatGroup; });
    if (before == machineRuns.end()) return std::nullopt;
    return *before;
}

std::vector<StoredRun> EarlierRuns(const std::vector<StoredRun>& machineRuns, std::int64_t ownId, const std::string& recordJson)
{
    // An id of 0 means not known; the record text then decides, and of equal records the first in
    // the list is taken.
    const auto own = std::find_if(machineRuns.begin(), machineRuns.end(), [&](const StoredRun& run) {
        return ownId != 0 ? run.id == ownId : run.recordJson == recordJson;
    });
    if (own == machineRuns.end()) return machineRuns;
    std::vector<StoredRun> earlier;
    std::copy_if(own + 1, machineRuns.end(), std::back_inserter(earlier),
                 [&](const StoredRun& run) { return own->repeatGroup.empty() || run.repeatGroup != own->repeatGroup; });
    return earlier;
}

std::optional<StoredRun> PreviousRun(const std::vector<StoredRun>& machineRuns, std::int64_t ownId, const std::string& recordJson)
{
    const auto own = std::find_if(machineRuns.begin(), machineRuns.end(), [&](const StoredRun& run) {
        return ownId != 0 ? run.id == ownId : run.recordJson == recordJson;
    });
    // A run that is found but has nothing before it gives nothing; only a run that is not in the
    // list falls through to the newest.
    if (own != machineRuns.end()) return RunBefore(machineRuns, static_cast<std::size_t>(own - machineRuns.begin()));
    if (machineRuns.empty()) return std::nullopt;
    return machineRuns.front();
}

}  // namespace tarvok
