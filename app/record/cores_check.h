#pragma once
#include "common/core_scaling.h"

namespace tarvok {

// Refuses the thread-scaling result ("Mehrkern") of a record from a file that no run of this
// program gives: counts of processors, cores and threads that are no machine's (none, negative,
// more than common/record_limits.h allows, out of order), curves of workloads the test does not
// run or with steps other than its thread counts, rates, waits and reference readings outside what
// a run measures, a speed-up or efficiency that does not follow from the rates, or a total
// (SingleThreadPoints, MultiCorePoints, MultiToSingle, DisturbedSteps) that does not follow from
// the curves by the test's own formulas (ComputeSpeedUps, ComputeCorePoints). Throws
// RecordFormatError naming the field and the reason.
void CheckCoreScaling(const CoreScaling& scaling);

}  // namespace tarvok
