#pragma once
#include <string>

#include "app/record/results_json.h"
#include "store/machine_identity.h"
#include "store/stored_run.h"

namespace tarvok {

// The program's version as runs are stored with it.
std::string ProgramVersion();

// A finished run's record as it is kept: with its unique id (a new one unless it has one already),
// its origin, this machine at the given time, and the program's revisions of the tests whose totals
// it holds unless it names them already.
SavedRecord KeptRecordOf(SavedRecord record, const MachineIdentity& machine, const std::string& timeUtc,
                         const std::string& repeatGroup = "");

// The store row of a kept record: its origin, processor, renderer, the totals it measured and the
// overall rating when it measured all four as columns (carried totals named in carried), the
// thread-scaling test's quota when it measured that, the revisions of its tests, the whole record
// as JSON. tests names the tests the run measured when the record does not name them itself; the
// record is kept naming them.
StoredRun StoredRunOfKept(const SavedRecord& kept, const std::string& tests);

// A finished run as the results store keeps it: StoredRunOfKept of KeptRecordOf.
StoredRun StoredRunOf(const SavedRecord& record, const std::string& tests, const MachineIdentity& machine,
                      const std::string& timeUtc);

}  // namespace tarvok
