// The reader of saved results records and what --report-from makes of a record it accepts: the
// report and the overall rating. An accepted record is also written again and read back to the
// same text, so a report made from a saved file always matches the run that saved it, and it goes
// through --import's check of what the record says about its machine and the checks every file
// read makes (sensor series, thread-scaling result).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/record/rating.h"
#include "app/record/record_import.h"
#include "app/record/record_values.h"
#include "app/report/report.h"
#include "app/record/results_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    tarvok::SavedRecord record;
    try {
        record = tarvok::ResultsFromJson(json);
    } catch (const tarvok::RecordFormatError&) {
        return 0;
    }
    try {
        tarvok::CheckRecordValues(record);
    } catch (const tarvok::RecordFormatError&) {
    }
    tarvok::BuildReport(record.results, record.cpuName, ',');
    tarvok::ComputeOverallRating(record.results);
    try {
        tarvok::ImportedRunOf(record);
    } catch (const tarvok::ImportRefused&) {
    }

    const std::string written = tarvok::ResultsToJson(record);
    std::string again;
    try {
        again = tarvok::ResultsToJson(tarvok::ResultsFromJson(written));
    } catch (const tarvok::RecordFormatError& e) {
        std::fprintf(stderr, "a written record is refused: %s\n%s\n", e.what(), written.c_str());
        std::abort();
    }
    if (again != written) {
        std::fprintf(stderr, "a written record reads back differently:\n%s\n%s\n", written.c_str(), again.c_str());
        std::abort();
    }
    return 0;
}
