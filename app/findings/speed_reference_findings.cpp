#include "app/findings/speed_reference_findings.h"

#include <algorithm>
#include <cmath>

namespace tarvok {
namespace {

struct ReferencedTest {
    const char* name;
    const char* points;  // whose points are unsure
    std::vector<double> MeasurementSeries::*readings;
    std::vector<std::string> workloads;
};

const std::vector<ReferencedTest>& ReferencedTests()
{
    static const std::vector<ReferencedTest> tests = {
        {"cpu", "Prozessor-Punkte", &MeasurementSeries::SpeedReferenceCpuUs,
         {"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal-Berechnung", "Revuze-Dovu-Demo", "MP3-Encoding"}},
        {"gpu", "Grafikkarten-Punkte", &MeasurementSeries::SpeedReferenceGpuUs, {"Radial-Blur", "Mirrorball"}},
        {"ram", "RAM-Punkte", &MeasurementSeries::SpeedReferenceRamUs, {"Durchsatz", "Zugriffszeit"}},
    };
    return tests;
}

const ReferencedTest* TestNamed(std::string_view test)
{
    for (const ReferencedTest& candidate : ReferencedTests()) {
        if (test == candidate.name) return &candidate;
    }
    return nullptr;
}

// (slowest - fastest) ÷ fastest; nothing when there is no positive reading to compare with.
std::optional<double> Variation(const std::vector<double>& readings)
{
    if (readings.size() < 2) return std::nullopt;
    const auto [fastest, slowest] = std::minmax_element(readings.begin(), readings.end());
    if (*fastest <= 0) return std::nullopt;
    return (*slowest - *fastest) / *fastest;
}

std::string Percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace

std::vector<std::string> ReferencedWorkloads(std::string_view test)
{
    const ReferencedTest* known = TestNamed(test);
    return known != nullptr ? known->workloads : std::vector<std::string>{};
}

std::vector<Finding> SpeedReferenceFindings(std::string_view test, const MeasurementSeries& series)
{
    std::vector<Finding> findings;
    const ReferencedTest* known = TestNamed(test);
    if (known == nullptr) return findings;

    const std::vector<double>& readings = series.*known->readings;
    if (const auto variation = Variation(readings); variation && *variation > kReferenceTolerance) {
        const double limit = *std::min_element(readings.begin(), readings.end()) * (1 + kReferenceTolerance);
        std::vector<std::string> touched;
        // Readings come in pairs, before and after each workload.
        for (std::size_t i = 0; i < readings.size() && i / 2 < known->workloads.size(); i += 2) {
            const double slower = std::max(readings[i], i + 1 < readings.size() ? readings[i + 1] : 0.0);
            if (slower > limit) touched.push_back(known->workloads[i / 2]);
        }
        findings.push_back({kReferenceKind, Severity::Warning,
                            "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um " +
                                Percent(*variation) + "): Die " + known->points + " sind unsicher. Betroffen: " +
                                ListedWithUnd(touched) + "."});
    }
    if (known->readings == &MeasurementSeries::SpeedReferenceCpuUs) {
        const auto variation = Variation(series.SpeedReferenceProcessorsUs);
        if (variation && *variation > kReferenceTolerance) {
            findings.push_back({kReferenceProcessorsKind, Severity::Warning,
                                "Die Prozessoren des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich "
                                "zwischen ihnen um " +
                                    Percent(*variation) +
                                    "): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."});
        }
    }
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
            if (finding.kind == kReferenceKind || finding.kind == kReferenceProcessorsKind) return true;
        }
    }
    return false;
}

std::string SpeedReferenceText(const std::string& testCaption, const std::vector<Finding>& findings)
{
    if (findings.empty()) return {};
    std::string text = "Geschwindigkeits-Referenz im Test \"" + testCaption + "\":\n";
    for (const Finding& finding : findings) text += "  " + FindingLine(finding) + "\n";
    return text;
}

}  // namespace tarvok
