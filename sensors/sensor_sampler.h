#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system_files.h"
#include "sensors/sensor_map.h"
#include "sensors/sensor_sample.h"

namespace tarvok {

// Reads every sensor of a map on a thread of its own at a low priority (five nice steps below the
// thread that starts it, which is the test's), once per interval,
// the first an interval after its start, until Stop. It shares nothing with the test's threads but its sample list, which
// only Stop hands over, so no timed loop waits for it or is touched by it.
class SensorSampler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{1000};

    // The files and the map must outlive the sampler; times are seconds since origin.
    SensorSampler(const SystemFiles& files, const SensorMap& map, Clock::time_point origin,
                  std::chrono::milliseconds interval = kInterval);
    ~SensorSampler();
    SensorSampler(const SensorSampler&) = delete;
    SensorSampler& operator=(const SensorSampler&) = delete;

    // Ends the thread (a sample under way is finished) and hands over the samples, oldest first.
    std::vector<SensorSample> Stop();

private:
    void Run();

    const SystemFiles& files_;
    const SensorMap& map_;
    Clock::time_point origin_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<SensorSample> samples_;
    std::thread thread_;
};

// Seconds from origin to now.
double SecondsSince(SensorSampler::Clock::time_point origin);

}  // namespace tarvok
