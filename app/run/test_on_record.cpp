/*
 * Copies the record before the driver runs and moves the copy back on any exception, then rethrows
 * it.
 */
#include "app/run/test_on_record.h"

namespace tarvok {

void RunTestOnRecord(const TestDriver& driver, BenchResults& results, Host& host, const Options& options)
{
    BenchResults before = results;
    try {
        driver(results, host, options);
    } catch (...) {
        results = std::move(before);
        throw;
    }
}

}  // namespace tarvok
