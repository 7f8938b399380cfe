#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/sensor_series.h"

namespace tarvok {

// Whether the processor throttled during a test, judged from its sensor series alone: its clock
// fell by more than 10 % within one workload (or from the sample just before it) while the load
// stayed, and at the lower clock a temperature was within 5 °C of its limit or the power stayed
// at its limit.
struct ThrottleVerdict {
    enum class Outcome {
        Throttled,       // "gedrosselt"
        NotThrottled,    // "nicht gedrosselt"
        NoSensors,       // neither a temperature nor a power reading, or no clock: "nicht feststellbar"
        NoClock,
    };
    Outcome outcome = Outcome::NoSensors;
    std::vector<std::string> workloads;  // the workloads it touched, in their order
    double highMHz = 0;                  // the largest fall seen: from this clock ...
    double lowMHz = 0;                   // ... to this one
    std::string cause;                   // the sensor at its limit at the lower clock
    double causeValue = 0;               // its reading, °C or W
    double causeLimit = 0;               // its limit, °C or W
    bool causeIsPower = false;
};

// How far the clock may fall, how close to its limit a temperature counts as hot, how close to
// its limit a power counts as at the limit, and how far the load may drop and still count as
// staying.
inline constexpr double kClockFallShare = 0.10;
inline constexpr double kNearLimitC = 5.0;
inline constexpr double kAtPowerLimitShare = 0.95;
inline constexpr double kLoadStaysShare = 0.90;

// Nothing for a test without workload marks (the disk test): there is no load to judge by.
std::optional<ThrottleVerdict> JudgeThrottling(const SensorSeries& series);

}  // namespace tarvok
