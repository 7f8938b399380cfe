#pragma once
#include <string>
#include <vector>

#include "app/compare/machine_ranking.h"
#include "store/machine_identity.h"
#include "store/results_store.h"

namespace tarvok {

// What rankings, verdicts and baselines need of a store, asked of the database (ResultsStore's
// queries) so that their cost follows what they show, not what the store holds. A store of an
// older schema opened for reading cannot answer them: it is read whole by the in-memory rules
// (RankMachines, VerdictRuns) as before.

// RankMachines over every run of the store: the same rows, order, shares and verdicts. Records are
// read only for the best runs a verdict is drawn on whose rows do not name their flagged tests.
MachineRanking RankMachinesInStore(ResultsStore& store, RankedTotal total, const std::string& thisMachineHash);

// VerdictRuns over every run of the store, the newest 200 of them (as TotalVerdicts keeps them):
// the runs a verdict on run b against run a draws on.
std::vector<StoredRun> ReadVerdictRuns(ResultsStore& store, const StoredRun& a, const StoredRun& b);

// The runs of own's measurement alone (itself and the rest of its repeated measurement), newest
// first: what a verdict draws on against a record of another machine.
std::vector<StoredRun> ReadMeasurementRuns(ResultsStore& store, const StoredRun& own);

// This machine's newest 200 runs measured here, with their records: what its baseline
// (BaselineRuns) is taken from; of a store of an older schema opened for reading the newest 200
// runs of its host name, as before. None from an SQLite store that does not exist yet, which is not
// created by looking. Throws StoreError.
std::vector<StoredRun> ReadBaselineRuns(const StoreLocation& location, const MachineIdentity& machine);

}  // namespace tarvok
