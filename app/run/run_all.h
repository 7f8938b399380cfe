#pragma once
#include <functional>
#include <string>

#include "common/bench_results.h"

namespace tarvok {

// The four tests as the "Gesamt" button starts them. Each runs its whole test and writes its group
// of the record. A test that fails ends itself only: its error goes to failed (the message, or
// "Unbekannter Fehler" for an error without one), its total stays as it was, and the next test runs.
// A stop request (TestStopped) ends the whole run.
struct RunAllSteps {
    std::function<void()> cpu;
    std::function<void()> gpu;
    std::function<void()> ram;
    std::function<void()> disk;
    std::function<void(const std::string& message)> failed;
};

// Runs the tests whose totals are still missing, in the order processor, graphics, memory, disk.
// Once an overall rating has been shown (overallShown), all four totals are cleared first so that
// everything is measured again. The disk test also runs again when the volume now selected
// (asked after the other tests) differs from the one last tested.
void RunAllTests(BenchResults& results, bool overallShown, const std::function<std::string()>& selectedVolume,
                 const RunAllSteps& steps);

}  // namespace tarvok
