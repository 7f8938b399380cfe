#pragma once
#include <string>

#include "app/core/results_json.h"
#include "store/machine_identity.h"
#include "store/stored_run.h"

namespace tarvok {

// The program's version as runs are stored with it.
std::string ProgramVersion();

// A finished run as the results store keeps it: the record's totals and overall rating as columns,
// the whole record as JSON. The run gets its unique id here unless the record has one already.
StoredRun StoredRunOf(const SavedRecord& record, const std::string& tests, const MachineIdentity& machine,
                      const std::string& timeUtc);

}  // namespace tarvok
