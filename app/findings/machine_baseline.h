#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/measurement_series.h"
#include "conditions/finding.h"
#include "store/stored_run.h"

namespace tarvok {

// This machine's own baseline: the references of each workload's kind, as its earlier runs read
// them, so that a slow state of the machine that lasts a whole test is seen too (a comparison of
// the readings before and after a workload cannot see it).

// A kind reference more than this share slower than the machine's baseline marks its workload.
inline constexpr double kBaselineTolerance = 0.15;
// Fewer earlier runs than this, and the baseline is still being learnt.
inline constexpr std::size_t kBaselineRuns = 3;

inline constexpr const char* kBaselineLearningKind = "machine-baseline-learning";

// Whether an earlier stored run counts for the baseline of a test ("cpu", "ram", "gpu"): the same
// machine and the same program version, measured here, not taken in by --import (a record from
// outside may name any machine). The one place that says what "the same revision" is.
bool CountsForBaseline(std::string_view test, const StoredRun& earlier, const std::string& machineHash,
                       const std::string& programVersion);

// The series of the earlier runs that count for a test's baseline, newest first, at most the
// newest 20; records that cannot be read are left out.
std::vector<MeasurementSeries> BaselineSeries(std::string_view test, const std::vector<StoredRun>& runs,
                                              const std::string& machineHash, const std::string& programVersion);

// For each workload of the test whose kind reference (the faster of its readings before and
// after) is more than 15 % slower than the median of the earlier runs' (of an even count the
// slower middle one) a warning naming it ("ZIP lief langsamer als sonst auf diesem Rechner");
// with fewer than three earlier runs that read the kind references of the same revision a hint
// that the baseline is still being learnt. Nothing without kind readings.
std::vector<Finding> BaselineFindings(std::string_view test, const MeasurementSeries& series,
                                      const std::vector<MeasurementSeries>& earlier);

}  // namespace tarvok
