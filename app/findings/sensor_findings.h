#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/bench_results.h"
#include "common/sensor_series.h"
#include "conditions/finding.h"

namespace tarvok {

// The finding kind of the throttling verdict.
inline constexpr const char* kThrottlingKind = "throttling";

// The throttling verdict of a test as a finding beside those of the conditions check: a warning
// "gedrosselt" naming the workloads it touched, else a hint "nicht gedrosselt" or "nicht
// feststellbar (keine Sensoren)". Nothing for a test without sensor series or without workloads.
std::optional<Finding> ThrottlingFinding(std::string_view test, const MeasurementSeries& series);

// What the terminal prints after a test, one line: the highest temperature and how close it came
// to its limit, the clock range, the test's energy and the verdict; a figure that could not be
// read is named by its reason, never shown as 0. The notes with their files that `named` does not
// hold yet go on a line before it and into `named`, so a run names each once. Empty without series.
std::string SensorText(const std::string& testCaption, const SensorSeries& series, char decimalSeparator,
                       std::set<std::string>& named);

// One workload's energy beside its score.
struct WorkloadPower {
    std::string name;
    double seconds = 0;
    std::optional<double> joules;
    std::optional<double> watts;          // the mean power over the workload
    std::uint32_t score = 0;              // 0 where the workload has no score of its own
    std::optional<double> pointsPerWatt;
};

// The workloads of a test with their energy, mean power and points per watt.
std::vector<WorkloadPower> WorkloadPowers(std::string_view test, const BenchResults& results);

// The highest temperature of a series with its sensor; nothing without a reading.
struct HottestReading {
    std::string name;
    double celsius = 0;
    std::optional<double> limit;
};
std::optional<HottestReading> Hottest(const SensorSeries& series);

// A number rounded to the given decimals, with the decimal separator.
std::string Decimal(double value, int decimals, char decimalSeparator);

}  // namespace tarvok
