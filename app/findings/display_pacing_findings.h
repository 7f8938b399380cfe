#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/measurement_series.h"
#include "conditions/finding.h"

namespace tarvok {

// The finding kind of a scene whose frames the display held.
inline constexpr const char* kDisplayHeldKind = "display-refresh";

// A warning for each scene of the graphics test whose frames the display held at its refresh rate
// or a whole fraction of it, naming that rate and the refresh rate ("Radial-Blur lief mit 72
// Bildern pro Sekunde im Takt des Bildschirms (144 Hz, jeder 2. Bildwechsel) ..."). Nothing for
// another test, for a record without the pacing values, or when no scene was held.
std::vector<Finding> DisplayPacingFindings(std::string_view test, const MeasurementSeries& series);

// What the terminal prints after the test: "Bildschirmtakt im Test "Grafikkarte":" and a line per
// finding; empty without findings.
std::string DisplayPacingText(const std::string& testCaption, const std::vector<Finding>& findings);

}  // namespace tarvok
