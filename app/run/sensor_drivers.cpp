#include "app/run/sensor_drivers.h"

#include <utility>

#include "app/findings/speed_reference_findings.h"
#include "platform/system_root.h"
#include "sensors/sensor_recording.h"

namespace tarvok {

TestDriver WithSensors(const std::string& test, TestDriver driver, const SystemFiles& files)
{
    if (!driver) return driver;
    return [test, driver = std::move(driver), &files](BenchResults& results, Host& host, const Options& options) {
        SensorRecording recording(files, ReferencedWorkloads(test));
        {
            const ScopedWorkloadMarks marks(recording);
            driver(results, host, options);
        }
        results.Series.Sensors[test] = recording.Finish();
    };
}

TestDriver WithSensors(const std::string& test, TestDriver driver)
{
    static const RootedSystemFiles files(SystemRoot());
    return WithSensors(test, std::move(driver), files);
}

}  // namespace tarvok
