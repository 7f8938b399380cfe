/*
 * Warns when the display's refresh, not the graphics card, set the frame rate of a scene in the
 * "gpu" test. DisplayPacingFindings reads the recorded pacing values and makes a finding per held
 * scene, and DisplayPacingText turns such findings into terminal text.
 */
#include "app/findings/display_pacing_findings.h"

#include <cmath>
#include <string>

#include "app/findings/sensor_findings.h"

namespace tarvok {
namespace {

// The refresh rate, then three values per scene in the order the scenes run.
constexpr std::size_t kValuesPerScene = 3;
// The position of a name selects its values in the series, so the order must match the recorded
// one.
constexpr const char* kScenes[] = {"Radial-Blur", "Mirrorball"};

std::string Rate(double value) { return Decimal(value, 2, ','); }

}  // namespace

std::vector<Finding> DisplayPacingFindings(std::string_view test, const MeasurementSeries& series)
{
    std::vector<Finding> findings;
    const std::vector<double>& values = series.DisplayPacingGpu;
    if (test != "gpu" || values.size() != 1 + kValuesPerScene * std::size(kScenes)) return findings;
    const double refreshHz = values[0];
    for (std::size_t scene = 0; scene < std::size(kScenes); ++scene) {
        // The second of the scene's three values: index 2 for the first scene, 5 for the second.
        // The size check above guarantees all 7 values.
        const double heldHz = values[1 + kValuesPerScene * scene + 1];
        // Written as negated comparisons so that NaN is skipped as well as 0.
        if (!(heldHz > 0) || !(refreshHz > 0)) continue;
        // Rounding absorbs small measuring differences: 143.9 / 72 is about 1.999 and gives 2,
        // every second refresh.
        const auto divisor = static_cast<long>(std::lround(refreshHz / heldHz));
        std::string text = std::string(kScenes[scene]) + " lief mit " + Rate(heldHz) + " Bildern pro Sekunde im Takt des Bildschirms (" + Rate(refreshHz) + " Hz";
        if (divisor > 1) text += ", jeder " + std::to_string(divisor) + ". Bildwechsel";
        text += "): der Treiber oder der Compositor wartet wohl bei jedem Bild auf den Bildwechsel (V-Sync), "
                "die Punkte zeigen nicht, was die Grafikkarte kann.";
        findings.push_back(Finding{kDisplayHeldKind, Severity::Warning, std::move(text)});
    }
    return findings;
}

std::string DisplayPacingText(const std::string& testCaption, const std::vector<Finding>& findings)
{
    if (findings.empty()) return {};
    std::string text = "Bildschirmtakt im Test \"" + testCaption + "\":\n";
    for (const Finding& finding : findings) text += "  " + FindingLine(finding) + "\n";
    return text;
}

}  // namespace tarvok
