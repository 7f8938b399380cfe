#pragma once
#include "common/sensor_series.h"

namespace tarvok {

// Refuses the sensor series of a record from a file beyond what a run of this program records
// (common/record_limits.h): more values than a test keeps, a time that is no time within the test
// (negative, out of order, past the longest test), a reading outside what its kind of sensor can
// read (temperature, clock, power, energy, busy processors), a workload that does not lie within
// the test, or a name, file or note that is too long or holds hidden characters. Throws
// RecordFormatError naming the field and the reason.
void CheckSensorSeries(const SensorsByTest& sensors);

}  // namespace tarvok
