#pragma once
#include "common/sensor_series.h"

namespace tarvok {

// A test's sensor series as a record keeps it, within common/record_limits.h, so the record the
// run writes can always be read back (CheckSensorSeries takes it):
// - of each kind the kMostSensorLines sensors with the highest readings (the energy counter's
//   power always), in their order; a note names how many were left out;
// - when the values would be more than kMostSensorValues, every second, third, ... sample and the
//   last, so the whole test is still shown; a note says so;
// - a reading outside what its kind of sensor can read is no reading (NaN), a limit or an energy
//   outside it none; a note names the sensor;
// - samples whose time is no time within the test are left out; workloads are cut to the test;
// - names, files and notes too long are cut, hidden characters in them shown as "?".
SensorSeries WithinRecordLimits(SensorSeries series);

}  // namespace tarvok
