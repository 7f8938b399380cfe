#include "app/findings/speed_reference_findings.h"

#include <algorithm>
#include <cmath>

#include "app/findings/processor_class_findings.h"
#include "app/findings/reading_spread.h"
#include "app/record/measured_tests.h"
#include "common/speed_reference.h"

namespace tarvok {
namespace {

const std::vector<ReferencedTest>& ReferencedTests()
{
    static const std::vector<ReferencedTest> tests = {
        {"cpu", "Prozessor-Punkte", &MeasurementSeries::SpeedReferenceCpuUs,
         {"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal-Berechnung", "Revuze-Dovu-Demo", "MP3-Encoding"},
         &MeasurementSeries::ProcessorWaitCpu, &MeasurementSeries::KindReferenceCpuUs,
         std::vector<ReferenceKind>(kCpuWorkloadKinds.begin(), kCpuWorkloadKinds.end()), &MeasurementSeries::QuotaThrottledCpuMs,
         {&BenchResults::QuicksortScore, &BenchResults::ZipScore, &BenchResults::ImageScore, &BenchResults::FractalScore,
          &BenchResults::MysticWaveScore, &BenchResults::Mp3Score}},
        {"gpu", "Grafikkarten-Punkte", &MeasurementSeries::SpeedReferenceGpuUs, {"Radial-Blur", "Mirrorball"},
         &MeasurementSeries::ProcessorWaitGpu, &MeasurementSeries::KindReferenceGpuUs,
         std::vector<ReferenceKind>(kGpuWorkloadKinds.begin(), kGpuWorkloadKinds.end()), &MeasurementSeries::QuotaThrottledGpuMs,
         {&BenchResults::RadialBlurScore, &BenchResults::MirrorballScore}},
        {"ram", "RAM-Punkte", &MeasurementSeries::SpeedReferenceRamUs, {"Durchsatz", "Zugriffszeit"},
         &MeasurementSeries::ProcessorWaitRam, &MeasurementSeries::KindReferenceRamUs,
         std::vector<ReferenceKind>(kRamWorkloadKinds.begin(), kRamWorkloadKinds.end()), &MeasurementSeries::QuotaThrottledRamMs,
         {&BenchResults::RamThroughputScore, &BenchResults::RamLatencyScore}},
    };
    return tests;
}

// The speed reference mixes integer and floating-point work; the reference of a workload's own
// kind tells whether that kind of work changed speed too. It stayed even when both its readings
// around the workload lie within the fastest reading of that kind in the test and the kind
// reference's own tolerance: its readings move further by themselves than the speed reference's,
// and a move within that says nothing of the workload. Without readings of its kind nothing is
// known, and the speed reference decides alone.
bool KindReferenceStayedEven(const ReferencedTest& test, const MeasurementSeries& series, std::size_t workload)
{
    const std::vector<double>& readings = series.*test.kindReadings;
    if (2 * workload + 1 >= readings.size() || workload >= test.kinds.size()) return false;
    double fastest = 0;
    for (std::size_t w = 0; w < test.kinds.size() && 2 * w + 1 < readings.size(); ++w) {
        if (test.kinds[w] != test.kinds[workload]) continue;
        for (const double reading : {readings[2 * w], readings[2 * w + 1]}) {
            if (reading > 0 && (fastest == 0 || reading < fastest)) fastest = reading;
        }
    }
    if (fastest <= 0) return false;
    const double slower = std::max(readings[2 * workload], readings[2 * workload + 1]);
    return slower <= fastest * (1 + kKindTolerance);
}

// A workload that waited for a processor longer than this share of the time it wanted one, because
// other work ran, ran time-shared with it: its clock ran on while it did nothing.
constexpr double kWaitTolerance = 0.05;
// The kernel's ticks of steal and busy time are hundredths of a second.
constexpr double kMsPerTick = 10;

// The part of a workload's wait that other work can account for: what other programs ran on the
// machine (its busy time less the workload's own running time and the display server's, which drew
// the pictures the workload showed) and what the host gave to other guests. Other work can only
// keep a workload from a processor while none stands idle: with a whole processor idle on average
// the waits were the moments the scheduler took to wake its threads (a workload that shows pictures
// wakes often), and with part of one idle the share counted shrinks in proportion. The rest was the
// program's threads waiting for each other or for the display server (a software renderer's helpers
// beside the drawing thread on a machine with few processors), which every run of it does alike.
double WaitCausedByOthersMs(double runMs, double waitMs, double stealMs, double busyMs, double displayMs, double idleProcessors)
{
    const double othersRanMs = std::max(0.0, busyMs - runMs - displayMs);
    const double crowded = std::clamp(1.0 - idleProcessors, 0.0, 1.0);
    return std::min(waitMs, othersRanMs + stealMs) * crowded;
}

// One finding for each workload that waited too long for other work, in the order they ran. A
// control group's quota holds the threads back as a wait of theirs: the part of the wait its
// throttled time covers is named for the quota, and only the rest can be other programs'.
void AddWaitFindings(const ReferencedTest& test, const MeasurementSeries& series, std::vector<Finding>& findings)
{
    const std::vector<double>& waits = series.*test.waits;
    const std::vector<double>& throttled = series.*test.throttled;
    // One hold per workload that has its waits, or none is known.
    const bool quotaKnown = throttled.size() * kWaitValuesPerWorkload == waits.size();
    for (std::size_t w = 0; w < test.workloads.size() && (w + 1) * kWaitValuesPerWorkload <= waits.size(); ++w) {
        const double* values = &waits[w * kWaitValuesPerWorkload];
        const double runMs = values[0];
        const double wantedMs = runMs + values[1];
        const double heldMs = quotaKnown ? std::clamp(throttled[w], 0.0, values[1]) : 0.0;
        const double waitMs = values[1] - heldMs;
        const double stealMs = values[3] * kMsPerTick;
        if (wantedMs > 0 && heldMs / wantedMs > kWaitTolerance) {
            findings.push_back({kQuotaThrottledKind, Severity::Warning,
                                test.workloads[w] + " wurde vom Kontingent der Kontrollgruppe gebremst: " + PercentText(heldMs / wantedMs) +
                                    " der Zeit wartete es auf einen Prozessor, den das Kontingent ihm nicht gab. Die " + test.points +
                                    " gelten für dieses Kontingent."});
        }
        const double othersMs = WaitCausedByOthersMs(runMs, waitMs, stealMs, values[4] * kMsPerTick, values[5], values[6]);
        if (wantedMs <= 0 || othersMs / wantedMs <= kWaitTolerance) continue;
        std::string text = test.workloads[w] + " wartete " + PercentText(othersMs / wantedMs) +
                           " der Zeit auf einen Prozessor, weil andere Programme zugleich rechneten: Die " + test.points +
                           " sind unsicher.";
        if (stealMs > kWaitTolerance * wantedMs) {
            text += " Der Host des virtuellen Rechners gab dessen Prozessoren dabei " + std::to_string(std::lround(stealMs)) +
                    " ms lang anderen Gästen.";
        }
        findings.push_back({kProcessorWaitKind, Severity::Warning, std::move(text)});
    }
}

// A workload whose kind reference ran more than 30 % slower after it than before, or before than
// after: the machine changed its speed for that kind of work during it. Where the machine's own
// earlier runs show the workload's sub-score as usual, the change did not touch it, and the finding
// would name a sub-score that is as sure as any.
void AddKindFindings(const ReferencedTest& test, const MeasurementSeries& series, const std::vector<bool>& scoreAsUsual,
                     std::vector<Finding>& findings)
{
    const std::vector<double>& readings = series.*test.kindReadings;
    for (std::size_t w = 0; w < test.workloads.size() && 2 * w + 1 < readings.size(); ++w) {
        if (w < scoreAsUsual.size() && scoreAsUsual[w]) continue;
        const double faster = std::min(readings[2 * w], readings[2 * w + 1]);
        const double slower = std::max(readings[2 * w], readings[2 * w + 1]);
        if (faster <= 0 || slower / faster - 1 <= kKindTolerance) continue;
        findings.push_back({kKindReferenceKind, Severity::Warning,
                            "Die Referenz gleicher Art wie " + test.workloads[w] + " (" + ReferenceKindName(test.kinds[w]) +
                                ") lief vor und nach ihm um " + PercentText(slower / faster - 1) + " verschieden schnell: Die " +
                                test.points + " sind unsicher."});
    }
}

}  // namespace

const ReferencedTest* ReferencedTestNamed(std::string_view test)
{
    for (const ReferencedTest& candidate : ReferencedTests()) {
        if (test == candidate.name) return &candidate;
    }
    return nullptr;
}

std::vector<std::string> ReferencedWorkloads(std::string_view test)
{
    const ReferencedTest* known = ReferencedTestNamed(test);
    return known != nullptr ? known->workloads : std::vector<std::string>{};
}

std::vector<Finding> SpeedReferenceFindings(std::string_view test, const MeasurementSeries& series, const std::vector<bool>& scoreAsUsual)
{
    std::vector<Finding> findings;
    const ReferencedTest* known = ReferencedTestNamed(test);
    if (known == nullptr) return findings;

    const std::vector<double>& readings = series.*known->readings;
    if (const auto variation = SpreadOfReadings(readings); variation && *variation > kReferenceTolerance) {
        const double limit = *std::min_element(readings.begin(), readings.end()) * (1 + kReferenceTolerance);
        std::vector<std::string> touched;
        // Readings come in pairs, before and after each workload.
        for (std::size_t i = 0; i < readings.size() && i / 2 < known->workloads.size(); i += 2) {
            const double slower = std::max(readings[i], i + 1 < readings.size() ? readings[i + 1] : 0.0);
            if (slower > limit && !KindReferenceStayedEven(*known, series, i / 2)) touched.push_back(known->workloads[i / 2]);
        }
        const std::string swing = "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um " + PercentText(*variation) + ")";
        if (!touched.empty()) {
            findings.push_back({kReferenceKind, Severity::Warning,
                                swing + ": Die " + known->points + " sind unsicher. Betroffen: " + ListedWithUnd(touched) + "."});
        } else {
            findings.push_back({kReferenceKind, Severity::Hint,
                                swing + ", die Referenzen gleicher Art wie die Teilwerte aber nicht: Kein Teilwert der " + known->points +
                                    " ist erkennbar betroffen."});
        }
    }
    if (known->readings == &MeasurementSeries::SpeedReferenceCpuUs) {
        for (Finding& finding : ProcessorClassFindings(series, kReferenceTolerance, kReferenceProcessorsKind)) findings.push_back(std::move(finding));
    }
    AddWaitFindings(*known, series, findings);
    AddKindFindings(*known, series, scoreAsUsual, findings);
    return findings;
}

std::string ListedWithUnd(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " und " : ", ") + names[i];
    }
    return text;
}

bool FlaggedBySpeedReference(const ConditionsByTest& conditions)
{
    for (const auto& [test, findings] : conditions) {
        for (const Finding& finding : findings) {
            // A hint says the readings moved without touching a score.
            if (finding.severity != Severity::Warning) continue;
            if (finding.kind == kReferenceKind || finding.kind == kReferenceProcessorsKind || finding.kind == kProcessorWaitKind ||
                finding.kind == kKindReferenceKind || finding.kind == kBaselineSlowerKind) {
                return true;
            }
        }
    }
    return false;
}

bool FlaggedForTest(const ConditionsByTest& conditions, const std::vector<std::string>& measured, std::string_view test)
{
    ConditionsByTest own;
    for (const auto& [name, findings] : conditions) {
        if (test.empty() ? Names(measured, name) : name == test) own.emplace(name, findings);
    }
    return FlaggedBySpeedReference(own);
}

std::string FlaggedTestsText(const ConditionsByTest& conditions)
{
    std::vector<std::string> flagged;
    for (const char* test : kRunTestNames) {
        const auto found = conditions.find(test);
        if (found != conditions.end() && FlaggedBySpeedReference({*found})) flagged.emplace_back(test);
    }
    return TestListText(flagged);
}

bool StoredRunFlaggedFor(const StoredRun& run, std::string_view test)
{
    if (run.flagged) {
        const std::vector<std::string> flagged = TestList(*run.flagged);
        if (!test.empty()) return Names(flagged, std::string(test));
        const std::vector<std::string> measured = MeasuredTests(run);
        return std::any_of(measured.begin(), measured.end(), [&](const std::string& name) { return Names(flagged, name); });
    }
    try {
        const SavedRecord record = RecordOfRun(run);
        return FlaggedForTest(record.conditions, record.tests, test);
    } catch (const RecordFormatError&) {
        return false;
    }
}

std::string SpeedReferenceText(const std::string& testCaption, const std::vector<Finding>& findings)
{
    if (findings.empty()) return {};
    std::string text = "Geschwindigkeits-Referenz im Test \"" + testCaption + "\":\n";
    for (const Finding& finding : findings) text += "  " + FindingLine(finding) + "\n";
    return text;
}

}  // namespace tarvok
