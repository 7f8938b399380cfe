#include "sensors/throttle_verdict.h"

#include <cmath>

namespace tarvok {
namespace {

struct Cause {
    const SensorLine* line = nullptr;
    double value = 0;
    bool power = false;
};

// A temperature within 5 °C of its limit at the sample, or a power at its limit at the sample and
// the one before.
std::optional<Cause> LimitReached(const SensorSeries& series, std::size_t sample)
{
    std::optional<Cause> found;
    for (const SensorLine& line : series.Temperatures) {
        const double value = line.Values[sample];
        if (!line.Limit || std::isnan(value) || value < *line.Limit - kNearLimitC) continue;
        if (!found || value - *line.Limit > found->value - *found->line->Limit) found = Cause{&line, value, false};
    }
    if (found) return found;
    for (const SensorLine& line : series.Powers) {
        if (!line.Limit || sample == 0) continue;
        const double value = line.Values[sample];
        const double before = line.Values[sample - 1];
        const double atLimit = *line.Limit * kAtPowerLimitShare;
        if (!std::isnan(value) && !std::isnan(before) && value >= atLimit && before >= atLimit) return Cause{&line, value, true};
    }
    return std::nullopt;
}

bool LoadStayed(const SensorSeries& series, std::size_t high, std::size_t low)
{
    if (series.BusyProcessors.empty()) return true;  // inside one workload the load is the workload
    const double before = series.BusyProcessors[high];
    const double after = series.BusyProcessors[low];
    return std::isnan(before) || std::isnan(after) || after >= before * kLoadStaysShare;
}

bool AnySensor(const SensorSeries& series)
{
    return !series.Temperatures.empty() || !series.Powers.empty();
}

}  // namespace

std::optional<ThrottleVerdict> JudgeThrottling(const SensorSeries& series)
{
    if (series.Workloads.empty()) return std::nullopt;
    ThrottleVerdict verdict;
    if (!AnySensor(series)) return verdict;
    if (series.ClockMaxMHz.empty()) {
        verdict.outcome = ThrottleVerdict::Outcome::NoClock;
        return verdict;
    }
    verdict.outcome = ThrottleVerdict::Outcome::NotThrottled;
    double largestFall = 0;
    for (const WorkloadEnergy& workload : series.Workloads) {
        // The fastest clock so far within the workload, from the last sample before it on: a clock
        // that falls just as one workload follows another still fell under load (the load check
        // tells a pause between them). The busiest processor sets the sample's clock.
        std::optional<std::size_t> peak;
        for (std::size_t i = 0; i < series.TimeS.size() && series.TimeS[i] < workload.StartS; ++i) {
            if (!std::isnan(series.ClockMaxMHz[i])) peak = i;
        }
        bool touched = false;
        for (std::size_t i = 0; i < series.TimeS.size(); ++i) {
            if (series.TimeS[i] < workload.StartS || series.TimeS[i] > workload.EndS) continue;
            const double clock = series.ClockMaxMHz[i];
            if (std::isnan(clock)) continue;
            if (!peak || clock > series.ClockMaxMHz[*peak]) {
                peak = i;
                continue;
            }
            const double high = series.ClockMaxMHz[*peak];
            if (clock >= high * (1.0 - kClockFallShare) || !LoadStayed(series, *peak, i)) continue;
            const auto cause = LimitReached(series, i);
            if (!cause) continue;
            touched = true;
            const double fall = 1.0 - clock / high;
            if (fall > largestFall) {
                largestFall = fall;
                verdict.highMHz = high;
                verdict.lowMHz = clock;
                verdict.cause = cause->line->Name;
                verdict.causeValue = cause->value;
                verdict.causeLimit = *cause->line->Limit;
                verdict.causeIsPower = cause->power;
            }
        }
        if (touched) verdict.workloads.push_back(workload.Name);
    }
    if (!verdict.workloads.empty()) verdict.outcome = ThrottleVerdict::Outcome::Throttled;
    return verdict;
}

}  // namespace tarvok
