#pragma once
#include "app/report/chart_data.h"
#include "common/core_scaling.h"

namespace tarvok {

// The thread-scaling test's curve: speed-up against threads, the ideal line (speed-up equal to the
// threads), one line per workload and model ("Quicksort (Kopien)"), and where the curve is
// expected to bend a vertical mark half a step before the first thread count that uses a second
// thread of a core or a slower core, from 0 to the ideal line's top.
ChartData CoresChart(const CoreScaling& scaling);

}  // namespace tarvok
