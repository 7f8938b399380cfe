/*
 * Binds each test to the function that runs it, so callers can start the tests through one struct
 * without naming the implementations.
 */
#include "app/core/test_drivers.h"

#include "cpu/cores_test.h"
#include "cpu/cpu_benchmark.h"
#include "gfx/gpu_benchmark.h"
#include "memdisk/disk_benchmark.h"
#include "memdisk/ram_benchmark.h"

namespace tarvok {

TestDrivers AvailableDrivers()
{
    TestDrivers drivers;
    drivers.cpu = RunCpuBenchmark;
    drivers.gpu = RunGpuBenchmark;
    drivers.ram = RunRamBenchmark;
    drivers.disk = RunDiskBenchmark;
    drivers.cores = RunCoresTest;
    return drivers;
}

}  // namespace tarvok
