#pragma once
#include <string>

#include "app/run/test_drivers.h"
#include "platform/system_files.h"

namespace tarvok {

// The driver with the sensors recorded beside it: the sampler runs while the driver runs, the
// energy counters are read around each timed workload, and when the driver finishes, the test's
// sensor series goes into the record (a failed test keeps none). An empty driver stays empty.
// The files are read below SystemRoot() unless given.
TestDriver WithSensors(const std::string& test, TestDriver driver);
TestDriver WithSensors(const std::string& test, TestDriver driver, const SystemFiles& files);

}  // namespace tarvok
