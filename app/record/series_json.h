#pragma once
#include <QJsonObject>
#include <QJsonValue>

#include "common/measurement_series.h"

namespace tarvok {

// The "Series" object of the JSON record: one array of numbers per series, empty series left out.
QJsonObject SeriesToJson(const MeasurementSeries& series);

// Reads the "Series" object; absent series stay empty. Anything but arrays of finite numbers
// throws RecordFormatError naming the series.
MeasurementSeries SeriesFromJson(const QJsonValue& value);

}  // namespace tarvok
