/*
 * Binds each test to its benchmark function; the four scored tests are wrapped to record sensors
 * under their names, while the cores test runs without that wrapping.
 */
#include "app/run/test_drivers.h"

#include "app/run/sensor_drivers.h"
#include "cpu/cores_test.h"
#include "cpu/cpu_benchmark.h"
#include "gfx/gpu_benchmark.h"
#include "memdisk/disk_benchmark.h"
#include "memdisk/ram_benchmark.h"

namespace tarvok {

TestDrivers AvailableDrivers()
{
    TestDrivers drivers;
    drivers.cpu = WithSensors("cpu", RunCpuBenchmark);
    drivers.gpu = WithSensors("gpu", RunGpuBenchmark);
    drivers.ram = WithSensors("ram", RunRamBenchmark);
    drivers.disk = WithSensors("disk", RunDiskBenchmark);
    drivers.cores = RunCoresTest;
    return drivers;
}

}  // namespace tarvok
