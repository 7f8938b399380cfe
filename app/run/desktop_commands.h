#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// The maker's web address: the caption of the Info page's web button and the address it opens.
inline constexpr const char* kMakerWebAddress = "https://www.tarvok.de";

// The argument vector that hands a web address to the desktop's default browser.
std::vector<std::string> OpenWebAddressCommand(const std::string& address);

// The full path of the program of this name that would be started, or nothing when none is found.
using ProgramFinder = std::function<std::optional<std::string>(const std::string& program)>;

// The argument vector that opens the running desktop's own display settings. desktop is the value of
// XDG_CURRENT_DESKTOP (names separated by ":"); the programs of the desktops named there come first,
// in their order, then any other known display-settings program that is installed. The program is
// given by its full path, so exactly the file that was found is started. Nothing when no such program
// is found.
std::optional<std::vector<std::string>> DisplaySettingsCommandFor(std::string_view desktop, const ProgramFinder& found);

// The same for this session: XDG_CURRENT_DESKTOP and the programs in PATH.
std::optional<std::vector<std::string>> DisplaySettingsCommand();

}  // namespace tarvok
