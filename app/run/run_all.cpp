#include "app/run/run_all.h"

#include <exception>

#include "platform/stop_request.h"

namespace tarvok {
namespace {

void RunStep(const std::function<void()>& step, const RunAllSteps& steps)
{
    try {
        step();
    } catch (const TestStopped&) {
        // A stop request ends the whole run, not just this test.
        throw;
    } catch (const std::exception& error) {
        steps.failed(error.what());
    } catch (...) {
        steps.failed("Unbekannter Fehler");
    }
}

}  // namespace

void RunAllTests(BenchResults& results, bool overallShown, const std::function<std::string()>& selectedVolume,
                 const RunAllSteps& steps)
{
    if (overallShown) {
        results.CpuScore = 0;
        results.GpuScore = 0;
        results.RamScore = 0;
        results.DiskScore = 0;
    }
    // Each total is read only after the tests before it have run.
    if (results.CpuScore == 0) RunStep(steps.cpu, steps);
    if (results.GpuScore == 0) RunStep(steps.gpu, steps);
    if (results.RamScore == 0) RunStep(steps.ram, steps);
    if (results.DiskScore == 0 || selectedVolume() != results.DiskDrive) RunStep(steps.disk, steps);
}

}  // namespace tarvok
