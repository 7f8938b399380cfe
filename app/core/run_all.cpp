#include "app/core/run_all.h"

namespace tarvok {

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
    if (results.CpuScore == 0) steps.cpu();
    if (results.GpuScore == 0) steps.gpu();
    if (results.RamScore == 0) steps.ram();
    if (results.DiskScore == 0 || selectedVolume() != results.DiskDrive) steps.disk();
}

}  // namespace tarvok
