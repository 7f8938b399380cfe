/*
 * Checks how the pacing values of a graphics run become warnings about scenes held to the screen's
 * refresh rate, and how these warnings become the text shown. Series without a held scene must
 * give no findings, and no findings must give no text.
 */
#include "app/findings/display_pacing_findings.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

// The list begins with the refresh rate, followed by three values per scene. The warning quotes
// the second of the three, and 0 there stands for a scene that was not held.
MeasurementSeries Paced(std::vector<double> values)
{
    MeasurementSeries series;
    series.DisplayPacingGpu = std::move(values);
    return series;
}

TEST(DisplayPacingFindings, EachHeldSceneIsNamedWithItsRateAndTheRefreshRate)
{
    const auto findings = DisplayPacingFindings("gpu", Paced({143.98, 143.9, 143.98, 0.97, 71.9, 71.99, 0.9}));
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].kind, "display-refresh");
    EXPECT_EQ(findings[0].severity, Severity::Warning);
    EXPECT_EQ(findings[0].text,
              "Radial-Blur lief mit 143,98 Bildern pro Sekunde im Takt des Bildschirms (143,98 Hz): der Treiber oder der "
              "Compositor wartet wohl bei jedem Bild auf den Bildwechsel (V-Sync), die Punkte zeigen nicht, was die "
              "Grafikkarte kann.");
    // 143.98 / 71.99 = 2, hence every second refresh.
    const std::string second = "Mirrorball lief mit 71,99 Bildern pro Sekunde im Takt des Bildschirms (143,98 Hz, jeder 2. Bildwechsel):";
    EXPECT_EQ(findings[1].text.substr(0, second.size()), second);
    // 49 is the length of the expected beginning; both have to change together.
    EXPECT_EQ(DisplayPacingText("Grafikkarte", findings).substr(0, 49), "Bildschirmtakt im Test \"Grafikkarte\":\n  Warnung: ");
}

TEST(DisplayPacingFindings, NothingWithoutAHeldSceneOrForAnotherTest)
{
    EXPECT_TRUE(DisplayPacingFindings("gpu", Paced({60, 400, 0, 0.1, 20.2, 0, 0.3})).empty());
    EXPECT_TRUE(DisplayPacingFindings("gpu", Paced({})).empty());                // a record from before
    EXPECT_TRUE(DisplayPacingFindings("gpu", Paced({0, 60, 60, 1, 0, 0, 0})).empty());  // no refresh rate
    EXPECT_TRUE(DisplayPacingFindings("cpu", Paced({60, 60, 60, 1, 60, 60, 1})).empty());
    EXPECT_TRUE(DisplayPacingText("Grafikkarte", {}).empty());
}

}  // namespace
}  // namespace tarvok
