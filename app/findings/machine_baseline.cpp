#include "app/findings/machine_baseline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/record/results_json.h"
#include "app/findings/speed_reference_findings.h"

namespace tarvok {
namespace {

constexpr std::size_t kMostBaselineRuns = 20;

// The faster of each workload's two readings; nothing unless every workload has both.
std::optional<std::vector<double>> FasterOfEachPair(const std::vector<double>& readings, std::size_t workloads)
{
    if (workloads == 0 || readings.size() != 2 * workloads) return std::nullopt;
    std::vector<double> faster;
    for (std::size_t w = 0; w < workloads; ++w) faster.push_back(std::min(readings[2 * w], readings[2 * w + 1]));
    if (*std::min_element(faster.begin(), faster.end()) <= 0) return std::nullopt;
    return faster;
}

// The median of the earlier readings; of an even count the slower of the two middle ones. A
// machine that switches between a fast and a slow state reads in two groups, and the mean of the
// middle two would be a time no run took: with half the earlier runs slow, a slow run would be
// named as slower than usual against it.
double UpperMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

// Whether the run lists the test among those it ran ("cpu,ram").
bool MeasuredTest(const StoredRun& run, std::string_view test)
{
    std::string_view tests = run.tests;
    while (!tests.empty()) {
        const std::size_t comma = tests.find(',');
        if (tests.substr(0, comma) == test) return true;
        tests = comma == std::string_view::npos ? std::string_view() : tests.substr(comma + 1);
    }
    return false;
}

}  // namespace

bool CountsAsRunOf(const StoredRun& run, const std::string& machineHash, bool imported)
{
    return run.imported == imported && run.machineHash == machineHash;
}

bool CountsForBaseline(std::string_view test, const StoredRun& earlier, const std::string& machineHash,
                       const std::string& programVersion)
{
    return CountsAsRunOf(earlier, machineHash) && earlier.programVersion == programVersion && MeasuredTest(earlier, test);
}

std::vector<MeasurementSeries> BaselineSeries(std::string_view test, const std::vector<StoredRun>& runs,
                                              const std::string& machineHash, const std::string& programVersion)
{
    std::vector<MeasurementSeries> series;
    for (const StoredRun& run : runs) {
        if (series.size() == kMostBaselineRuns) break;
        if (!CountsForBaseline(test, run, machineHash, programVersion)) continue;
        try {
            series.push_back(ResultsFromJson(run.recordJson).results.Series);
        } catch (const RecordFormatError&) {
        }
    }
    return series;
}

std::vector<Finding> BaselineFindings(std::string_view test, const MeasurementSeries& series,
                                      const std::vector<MeasurementSeries>& earlier)
{
    std::vector<Finding> findings;
    const ReferencedTest* known = ReferencedTestNamed(test);
    if (known == nullptr) return findings;
    const std::size_t workloads = known->workloads.size();
    const auto now = FasterOfEachPair(series.*known->kindReadings, workloads);
    if (!now) return findings;

    std::vector<std::vector<double>> before;
    for (const MeasurementSeries& run : earlier) {
        // A record stored again with a later test carries the same readings: they count once, and
        // never for the run itself.
        const std::vector<double>& readings = run.*known->kindReadings;
        if (readings == series.*known->kindReadings || run.KindReferenceRevision != series.KindReferenceRevision) continue;
        bool seen = false;
        for (const MeasurementSeries* other = earlier.data(); other != &run; ++other) seen = seen || other->*known->kindReadings == readings;
        if (seen) continue;
        if (auto faster = FasterOfEachPair(readings, workloads)) before.push_back(std::move(*faster));
    }
    if (before.size() < kBaselineRuns) {
        findings.push_back({kBaselineLearningKind, Severity::Hint,
                            "Die Vergleichswerte dieses Rechners werden noch gelernt: Ob die " + std::string(known->points) +
                                " langsamer sind als sonst auf diesem Rechner, sagen die Referenzen gleicher Art erst nach " +
                                std::to_string(kBaselineRuns) + " früheren Läufen dieser Version (bisher " +
                                std::to_string(before.size()) + ")."});
        return findings;
    }
    for (std::size_t w = 0; w < workloads; ++w) {
        std::vector<double> earlierReadings;
        for (const std::vector<double>& run : before) earlierReadings.push_back(run[w]);
        const double baseline = UpperMedian(earlierReadings);
        const double slower = (*now)[w] / baseline - 1;
        if (slower <= kBaselineTolerance) continue;
        findings.push_back({kBaselineSlowerKind, Severity::Warning,
                            known->workloads[w] + " lief langsamer als sonst auf diesem Rechner: Die Referenz gleicher Art (" +
                                ReferenceKindName(known->kinds[w]) + ") brauchte " + Percent(slower) +
                                " länger als im Mittel seiner " + std::to_string(before.size()) + " früheren Läufe. Die " +
                                known->points + " sind unsicher."});
    }
    return findings;
}

}  // namespace tarvok
