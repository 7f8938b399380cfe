#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/sensor_series.h"
#include "common/workload_marks.h"
#include "platform/system_files.h"
#include "sensors/sensor_map.h"
#include "sensors/sensor_sampler.h"

namespace tarvok {

// The sensors during one test: the map found at the start, the sampler running beside the test,
// and, installed as the workload marks, the energy counters read just before and just after each
// timed workload on the test's own thread. Finish hands over the test's series.
class SensorRecording final : public WorkloadMarks {
public:
    // The workloads in the order the test runs them, as the report names them; a workload beyond
    // them is called "Teil N". The files must outlive the recording.
    SensorRecording(const SystemFiles& files, std::vector<std::string> workloadNames,
                    std::chrono::milliseconds interval = SensorSampler::kInterval);

    void WorkloadBegins() override;
    void WorkloadEnded() override;

    // Stops the sampler, takes a last sample and puts the series together.
    SensorSeries Finish();

    const SensorMap& Map() const { return map_; }

private:
    const SystemFiles& files_;
    std::vector<std::string> workloadNames_;
    SensorMap map_;
    SensorSampler::Clock::time_point origin_;
    SensorSample first_;  // taken before the test starts, on the test's thread
    double workloadStartS_ = 0;
    std::vector<std::optional<std::uint64_t>> workloadStartUj_;
    std::vector<WorkloadEnergy> workloads_;
    SensorSampler sampler_;  // last: it starts once everything above is ready
};

// The series of a test from its samples (oldest first), the map and the workloads' energy.
SensorSeries SeriesOfSamples(const SensorMap& map, const std::vector<SensorSample>& samples, std::vector<WorkloadEnergy> workloads);

}  // namespace tarvok
