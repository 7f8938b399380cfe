#include "sensors/sensor_sampler.h"

#include <algorithm>
#include <utility>

#include "platform/priority.h"

namespace tarvok {
namespace {

// Below the test's own threads by this many nice steps: a test thread that wants the processor
// keeps it, yet the sampler's millisecond a second still comes when every processor is busy,
// also when the program runs raised to nice -20 (at nice 19 beside it, it would wait for seconds).
constexpr int kNiceBelowTheTest = 5;
constexpr int kLowestNice = 19;

}  // namespace

double SecondsSince(SensorSampler::Clock::time_point origin)
{
    return std::chrono::duration<double>(SensorSampler::Clock::now() - origin).count();
}

SensorSampler::SensorSampler(const SystemFiles& files, const SensorMap& map, Clock::time_point origin, std::chrono::milliseconds interval)
    : files_(files), map_(map), origin_(origin), interval_(interval), thread_([this] { Run(); })
{
}

SensorSampler::~SensorSampler() { Stop(); }

std::vector<SensorSample> SensorSampler::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return std::exchange(samples_, {});
}

void SensorSampler::Run()
{
    SetThreadNice(std::min(kLowestNice, CurrentThreadNice() + kNiceBelowTheTest));
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (true) {
        // On a schedule from the start, so a slow reading does not push the later ones back; after
        // a long wait for the processor the schedule starts anew rather than catching up in a burst.
        next = std::max(next + interval_, Clock::now() + interval_ / 2);
        if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
        // The files are read without the lock; only the list is shared.
        lock.unlock();
        SensorSample sample = ReadSensors(files_, map_);
        sample.timeS = SecondsSince(origin_);
        lock.lock();
        samples_.push_back(std::move(sample));
    }
}

}  // namespace tarvok
