/*
 * Builds the command lines for opening a web address and the desktop's display settings; nothing
 * is started here. DisplaySettingsCommandFor splits the desktop value into lower-case names,
 * matches them against a fixed table and asks the finder for each candidate's path.
 * DisplaySettingsCommand feeds it the environment variable and the PATH search.
 */
#include "app/run/desktop_commands.h"

#include "platform/program_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tarvok {
namespace {

struct DisplayTool {
    const char* desktop;  // the XDG_CURRENT_DESKTOP name it belongs to, lower case
    std::vector<std::string> argv;
};

// Known display-settings programs; within a desktop, the newer tool first.
const std::vector<DisplayTool>& DisplayTools()
{
    // The order of the rows is the order of preference, both within a desktop and in the search
    // across all rows.
    static const std::vector<DisplayTool> tools = {
        {"gnome", {"gnome-control-center", "display"}},
        {"unity", {"gnome-control-center", "display"}},
        {"budgie", {"budgie-control-center", "display"}},
        {"budgie", {"gnome-control-center", "display"}},
        {"kde", {"systemsettings", "kcm_kscreen"}},
        {"kde", {"kcmshell6", "kcm_kscreen"}},
        {"kde", {"kcmshell5", "kcm_kscreen"}},
        {"x-cinnamon", {"cinnamon-settings", "display"}},
        {"mate", {"mate-display-properties"}},
        {"xfce", {"xfce4-display-settings"}},
        {"lxqt", {"lxqt-config-monitor"}},
        {"lxde", {"lxrandr"}},
        {"", {"arandr"}},
    };
    return tools;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::vector<std::string> DesktopNames(std::string_view desktop)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // "ubuntu:GNOME" gives "ubuntu" and "gnome"; empty parts are skipped. Without a further colon
    // the end of the text serves as one, and start then passes the size and ends the loop.
    while (start <= desktop.size()) {
        const std::size_t colon = std::min(desktop.find(':', start), desktop.size());
        if (colon > start) names.push_back(Lower(desktop.substr(start, colon - start)));
        start = colon + 1;
    }
    return names;
}

}  // namespace

std::vector<std::string> OpenWebAddressCommand(const std::string& address) { return {"xdg-open", address}; }

std::optional<std::vector<std::string>> DisplaySettingsCommandFor(std::string_view desktop, const ProgramFinder& found)
{
    const auto resolved = [&found](const DisplayTool& tool) -> std::optional<std::vector<std::string>> {
        const std::optional<std::string> program = found(tool.argv[0]);
        if (!program) return std::nullopt;
        std::vector<std::string> argv = tool.argv;
        argv[0] = *program;
        return argv;
    };
    for (const std::string& name : DesktopNames(desktop)) {
        for (const DisplayTool& tool : DisplayTools()) {
            if (name != tool.desktop) continue;
            if (auto argv = resolved(tool)) return argv;
        }
    }
    // No named desktop had an installed tool, so every row is tried whatever its desktop. The row
    // with the empty desktop name can be reached only here, since DesktopNames returns no empty
    // names.
    for (const DisplayTool& tool : DisplayTools()) {
        if (auto argv = resolved(tool)) return argv;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> DisplaySettingsCommand()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return DisplaySettingsCommandFor(desktop != nullptr ? desktop : "", FindProgramInPath);
}

}  // namespace tarvok
