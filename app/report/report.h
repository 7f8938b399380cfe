#pragma once
#include <string>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

// The plain-text report of the whole record, one entry per line without line ends: the processor,
// graphics, memory and disk sections when measured, the "Sonstiges" block always, and the overall
// rating ("Auswertung") once all four totals exist. cpuName is the processor's name (may be empty);
// decimalSeparator is the user's locale's. The disk section names the tested volume by its mount
// point as it stands. The overall rating itself is ComputeOverallRating (app/record/rating.h); the
// window shows it on its result bar before it puts up these lines.
std::vector<std::string> BuildReport(const BenchResults& results, const std::string& cpuName, char decimalSeparator);

}  // namespace tarvok
