#pragma once
#include <QJsonObject>
#include <QJsonValue>

#include "common/sensor_series.h"

namespace tarvok {

// The "Sensors" object inside the record's "Series": one object per test with its per-second
// series (null for a second without a reading), its sensors with their source files and limits,
// the energy of each workload and the notes of what could not be read.
QJsonObject SensorsToJson(const SensorsByTest& sensors);

// Reads the "Sensors" object; absent, it is empty. Anything malformed throws RecordFormatError
// naming the field.
SensorsByTest SensorsFromJson(const QJsonValue& value);

}  // namespace tarvok
