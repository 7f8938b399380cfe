#pragma once
#include <vector>

#include "app/report/chart_data.h"
#include "common/bench_results.h"
#include "common/sensor_series.h"

namespace tarvok {

// The charts of each test's sensors, in the order the tests run: the clock (the fastest and the
// slowest processor, the graphics card's), the temperatures with the limit of the hottest, the
// power, each over the test's seconds with the workloads marked; the energy of each workload.
// A chart without a reading is left out, and a second without a reading is no point.
void AddSensorCharts(std::vector<ChartData>& charts, const SensorsByTest& sensors);

// Each test's points per watt of each workload with a score of its own and a measured energy;
// nothing for a test without one.
void AddPointsPerWattCharts(std::vector<ChartData>& charts, const BenchResults& results);

}  // namespace tarvok
