#pragma once
#include <string>

#include "app/record/results_json.h"
#include "store/machine_identity.h"
#include "store/stored_run.h"

namespace tarvok {

// The program's version as runs are stored with it.
std::string ProgramVersion();

// A finished run's record as it is kept: with its unique id (a new one unless it has one already)
// and its origin, this machine at the given time.
SavedRecord KeptRecordOf(SavedRecord record, const MachineIdentity& machine, const std::string& timeUtc,
                         const std::string& repeatGroup = "");

// The store row of a kept record: its origin, processor, renderer, totals and overall rating as
// columns, the whole record as JSON.
StoredRun StoredRunOfKept(const SavedRecord& kept, const std::string& tests);

// A finished run as the results store keeps it: StoredRunOfKept of KeptRecordOf.
StoredRun StoredRunOf(const SavedRecord& record, const std::string& tests, const MachineIdentity& machine,
                      const std::string& timeUtc);

}  // namespace tarvok
