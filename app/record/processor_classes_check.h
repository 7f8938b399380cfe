#pragma once
#include "common/measurement_series.h"

namespace tarvok {

// Refuses processor classes of a record from a file that no run of this program gives: more
// classes than a record holds, a capacity outside 1 to 1024 or not below the class before, a class
// without processors, numbers out of order, beyond kMostProcessors or in two classes; bound
// processors other than the fastest class of a machine of several; numbers of the per-processor
// readings that do not match the readings or name a processor of no class. Throws
// RecordFormatError naming the field and the reason.
void CheckProcessorClasses(const MeasurementSeries& series);

}  // namespace tarvok
