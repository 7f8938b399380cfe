#pragma once
#include "app/run/test_drivers.h"

namespace tarvok {

// Runs one test's driver on the record. Only a test that finishes leaves its mark: when it fails
// or is stopped, the record is put back whole as it was before the test. A driver may set its
// total before a later part of it fails (the memory test's stability part, the processor test's
// work-folder check); that total must not feed the overall rating or a stored run. Throws what the
// driver throws.
void RunTestOnRecord(const TestDriver& driver, BenchResults& results, Host& host, const Options& options);

}  // namespace tarvok
