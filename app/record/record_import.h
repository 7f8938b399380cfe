#pragma once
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
// version the record names (never this machine's), with the tests whose totals it holds. A record
// without a run id gets one made from its own content (its JSON form), so taking
// the same file in twice still stores it once. Throws ImportRefused when the record does not name
// its machine and time, names them in a form no store row has, or holds no total.
StoredRun ImportedRunOf(SavedRecord record);

}  // namespace tarvok
