#pragma once
#include <string>
#include <vector>

#include "app/compare/score_comparison.h"
#include "common/bench_results.h"
#include "common/core_scaling.h"

namespace tarvok {

// The thread-scaling test as lines of text for the terminal: the machine's processors, a table of
// every workload, model and step (rate, speed-up, efficiency, the threads' processor wait, the
// speed reference before and after), where the second threads and slower cores begin, the points
// and their ratio, the steps named as disturbed, and under a control group's quota the limit and
// the steps it held back. Nothing when the test did not run.
std::vector<std::string> CoresLines(const CoreScaling& scaling, char decimalSeparator);

// The thread-scaling test's totals of two runs side by side, as --compare shows them below the
// four tests: "Mehrkern-Punkte" and "Einzel-Thread-Punkte (Mehrkern)" (kNotMeasured for a run
// without the test). Nothing when neither run has it.
std::vector<ComparedScore> CompareCores(const BenchResults& a, const BenchResults& b, char decimalSeparator);

// A run limited by a control group's quota: "begrenzt auf 0,5 Prozessoren"; empty without a quota.
std::string QuotaLimitText(const CoreScaling& scaling, char decimalSeparator);
// The same in brackets after a figure, " (begrenzt auf 0,5 Prozessoren)"; empty without a quota.
std::string QuotaMark(const CoreScaling& scaling, char decimalSeparator);

// "Kopien" or "Geteilt".
const char* CoreModelName(CoreModel model);

}  // namespace tarvok
