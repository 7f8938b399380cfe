/*
 * Wraps a test driver so that a sensor recording runs around it and its series is stored in the
 * record under the test's name.
 */
#include "app/run/sensor_drivers.h"

#include <utility>

#include "app/findings/speed_reference_findings.h"
#include "app/record/sensor_bounds.h"
#include "platform/system_root.h"
#include "sensors/sensor_recording.h"

namespace tarvok {

TestDriver WithSensors(const std::string& test, TestDriver driver, const SystemFiles& files)
{
    if (!driver) return driver;
    return [test, driver = std::move(driver), &files](BenchResults& results, Host& host, const Options& options) {
        SensorRecording recording(files, ReferencedWorkloads(test));
        {
            // The inner block ends the marks before Finish is called. If the driver throws, the
            // assignment below is never reached.
            const ScopedWorkloadMarks marks(recording);
            driver(results, host, options);
        }
        // Kept as the record can hold it, so the run's own record reads back.
        results.Series.Sensors[test] = WithinRecordLimits(recording.Finish());
    };
}

TestDriver WithSensors(const std::string& test, TestDriver driver)
{
    // Static because the returned driver keeps a reference to the files and may run long after
    // this call; files passed in by a caller must outlive the driver too.
    static const RootedSystemFiles files(SystemRoot());
    return WithSensors(test, std::move(driver), files);
}

}  // namespace tarvok
