#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/record/results_json.h"
#include "store/machine_identity.h"
#include "store/store_location.h"

namespace tarvok::charts {

// What the HTML report is made of: the report lines as they stand, the record they come from, and
// the store with the earlier runs of this machine (none: the report is compared with nothing).
struct HtmlSource {
    std::vector<std::string> reportLines;
    SavedRecord record;
    std::optional<StoreLocation> store;
    MachineIdentity machine;
    std::int64_t storedId = 0;  // the record's own run in the store; 0: found by its JSON record, if there
    // False for a record read from a file, which may come from any machine: its machine is the one
    // of its run in the store, and it is compared with nothing when the store does not hold it.
    bool recordOfThisMachine = true;
    char decimalSeparator = ',';
};

// The HTML report: the report, its comparison with the previous stored run of the record's own
// machine when there is one (never with a run of another machine), the charts of the record's series and of the machine's totals over time.
// A store that cannot be read is named in the report instead of the comparison; an SQLite store
// that does not exist yet is not created. Needs a QApplication.
std::string HtmlReportFor(const HtmlSource& source);

// Writes HtmlReportFor to the file, replacing it. Throws std::runtime_error naming the file when
// it cannot be written.
void WriteHtmlReport(const std::string& path, const HtmlSource& source);

}  // namespace tarvok::charts
