#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/bench_results.h"
#include "common/graphics_settings_view.h"

namespace tarvok {

// Probes the graphics driver: opens an 800 × 600 full-screen GL window when none is open (timing
// it into GlLoadSeconds and GlLoadScore, and closing it again at the end), reads the renderer and
// the extension list, measures anti-aliasing, sets AaLabel, the shade counts, ColourDepthBits and
// Label9's caption. Then processPendingMessages runs: the window shows the view's new contents
// and handles all its queued messages. Last, the restart button is hidden when the label changed
// from a previous probe's.
void ProbeGraphicsSettings(BenchResults& results, GraphicsSettingsView& view,
                           const std::function<void()>& processPendingMessages);

// Load-time figures for a window that took `ms` milliseconds to come up: seconds in whole tenths
// (truncated) and 200 ÷ seconds rounded half to even, 0 when the seconds are 0.
struct GlLoadFigures {
    long double seconds = 0;
    std::uint32_t score = 0;
};
GlLoadFigures GlLoadFiguresFor(std::uint32_t ms);

// The extension text cut at every blank into lines; the rest after the last blank (at most 99
// characters) is the last line, empty when the text ends with a blank.
std::vector<std::string> SplitExtensionList(const std::string& extensions);

// "n" + "x" for n ≥ 2 shades minus one, "Blur" for the blur code, "kein" otherwise.
std::string AaLabelFor(std::int32_t code);

// The colour depth shown for a number of blue bits: the smallest power of two (at least 2) that
// reaches three times the blue bits.
std::uint8_t ColourDepthFor(std::int32_t blueBits);

// Label9's caption, e.g. "32 Bit,4x AA".
std::string CurrentModeCaption(std::uint8_t colourDepthBits, const std::string& aaLabel);

// Hides the restart button when the new AaLabel differs from a non-empty previous one, then makes
// the new label the previous one.
void ApplyRestartRule(BenchResults& results, GraphicsSettingsView& view);

}  // namespace tarvok
