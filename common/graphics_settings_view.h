#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvok {

// The mode the graphics scores are compared in: Label10's caption beside "Standard".
inline constexpr const char* kStandardModeCaption = "32 Bit,4x AA";

// The parts of the main window that the graphics probe writes. The window owns one and shows it.
struct GraphicsSettingsView {
    std::vector<std::string> ExtensionLines;  // Memo2 on the "Extras" page
    std::string Label9Caption;                // current mode beside "Aktuell", e.g. "32 Bit,4x AA"
    bool RestartButtonVisible = true;         // once hidden it stays hidden
    std::uint8_t ColourDepthBits = 0;
};

}  // namespace tarvok
