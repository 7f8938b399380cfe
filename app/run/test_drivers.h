#pragma once
#include <functional>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"

namespace tarvok {

// The four benchmark drivers as the window and the headless front end start them. A test that
// this build does not have yet is an empty function.
using TestDriver = std::function<void(BenchResults&, Host&, const Options&)>;

struct TestDrivers {
    TestDriver cpu;
    TestDriver gpu;
    TestDriver ram;
    TestDriver disk;
    TestDriver cores;  // the thread-scaling test beside the four; no part of run-all
};

// The drivers of this build; the one place that names them.
TestDrivers AvailableDrivers();

}  // namespace tarvok
