#pragma once
#include <vector>

#include "app/compare/earlier_comparison.h"
#include "app/compare/score_comparison.h"
#include "common/bench_results.h"

namespace tarvok {

// The figures beyond the caches of two runs side by side, below the scores and after their
// verdicts: "Jenseits der Caches: Kopieren (MB/s)" and "Jenseits der Caches: Zugriffszeit (ns)",
// the latter with less as the faster (kNotMeasured for a run without them). Nothing when neither
// run has them.
std::vector<ComparedScore> CompareBeyondCache(const BenchResults& a, const BenchResults& b, char decimalSeparator);

// The same below a comparison with earlier runs: A from the run its RAM figures come from (none
// when no earlier run measured the RAM test or its record cannot be read).
void AddBeyondCacheRows(EarlierComparison& comparison, const BenchResults& later, char decimalSeparator);

}  // namespace tarvok
