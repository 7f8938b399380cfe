#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/results_store.h"
#include "store/stored_run.h"

namespace tarvok {

// How a stored run is named when it is compared: "Lauf 12 (2026-12-15T20:10:05Z, labor-3)", with
// ", importiert" after the host name when it was taken in from a record file.
std::string RunLabel(const StoredRun& run);

// The runs of one machine (by its hash), in the order given.
std::vector<StoredRun> RunsOfMachine(const std::vector<StoredRun>& runs, const std::string& machineHash);

// The runs of a store as ResultsStore::History gives them; none from an SQLite store that does not
// exist yet, which is not created by looking; nothing is written. Throws StoreError.
std::vector<StoredRun> ReadHistory(const StoreLocation& location, const HistoryQuery& query);

// Of one machine's runs newest first, the newest one older than the run at the index that is not a
// repetition of the same measurement; nothing when there is none.
std::optional<StoredRun> RunBefore(const std::vector<StoredRun>& machineRuns, std::size_t index);

// The runs a report's run is compared with, of one machine's runs newest first: when the report's
// own run is among them (by its id when that is known, else by the same JSON record), the runs
// older than it that are not repetitions of the same measurement; otherwise all of them.
std::vector<StoredRun> EarlierRuns(const std::vector<StoredRun>& machineRuns, std::int64_t ownId, const std::string& recordJson);

// The run a report is compared with, of one machine's runs newest first: when the report's own run
// is among them (by its id when that is known, else by the same JSON record), the run before it
// (RunBefore); otherwise the newest run. Nothing when there is no such run.
std::optional<StoredRun> PreviousRun(const std::vector<StoredRun>& machineRuns, std::int64_t ownId, const std::string& recordJson);

}  // namespace tarvok
