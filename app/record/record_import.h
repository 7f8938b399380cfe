#pragma once
#include <chrono>
#include <stdexcept>
#include <string>

#include "app/record/results_json.h"
#include "store/stored_run.h"

namespace tarvok {

// A record that cannot go into a store as another machine's run: the message says why.
class ImportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A --json record made on any machine as the store row it becomes: under the machine, time and
// version the record names (never this machine's), with the tests whose totals it holds, marked as
// imported. A record without a run id gets one made from its own content (its JSON form), so
// taking the same file in twice still stores it once. Throws ImportRefused when the record does
// not name its machine and time, names them in a form no store row has, names a time that is no
// real date or lies more than a day after now, holds no total, holds a value no run produces
// (CheckRecordValues), or holds a total that does not follow from its own parts by the program's
// formulas (the message names the total).
StoredRun ImportedRunOf(SavedRecord record, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Whether two records of the same run id are the same run: the same machine and the same record
// once each names its origin and run id (a stored row's own where its record lacks them).
bool SameRun(const StoredRun& a, const StoredRun& b);

// A stored run's record as a file holds it: the row's origin and run id where the record itself
// does not name them (runs stored before records carried them).
SavedRecord ExportedRecordOf(const StoredRun& run);

}  // namespace tarvok
