/*
 * Checks which command lines are chosen for the display settings and for a web address, and how a
 * program name is resolved through PATH. The display settings are tried against a made-up set of
 * installed programs, so the machine's own desktop plays no part. The PATH test works on real
 * files instead and changes the PATH and the current folder of the whole process, which it puts
 * back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "app/run/desktop_commands.h"
#include "platform/program_path.h"

namespace tarvok {
namespace {

using Argv = std::vector<std::string>;

// The finder owns its set through the moved capture, so it stays usable after this call returns.
// It looks at no real file: with "arandr" in the set it gives "/usr/bin/arandr", for other names
// nothing.
ProgramFinder Installed(std::set<std::string> programs)
{
    return [programs = std::move(programs)](const std::string& name) -> std::optional<std::string> {
        if (programs.count(name) == 0) return std::nullopt;
        return "/usr/bin/" + name;
    };
}

TEST(DesktopCommands, DisplaySettingsOfTheRunningDesktopFirst)
{
    struct Case {
        const char* desktop;
        std::set<std::string> installed;
        std::optional<Argv> expected;
    };
    const std::vector<Case> cases = {
        {"ubuntu:GNOME", {"arandr", "gnome-control-center"}, Argv{"/usr/bin/gnome-control-center", "display"}},
        {"KDE", {"kcmshell5", "systemsettings"}, Argv{"/usr/bin/systemsettings", "kcm_kscreen"}},
        {"KDE", {"kcmshell5"}, Argv{"/usr/bin/kcmshell5", "kcm_kscreen"}},
        // The desktop's own tool wins over one that comes first in the general list.
        {"XFCE", {"gnome-control-center", "xfce4-display-settings"}, Argv{"/usr/bin/xfce4-display-settings"}},
        {"LXQt", {"lxqt-config-monitor", "arandr"}, Argv{"/usr/bin/lxqt-config-monitor"}},
        // No tool of this desktop: any installed one.
        {"XFCE", {"arandr"}, Argv{"/usr/bin/arandr"}},
        {"", {"gnome-control-center"}, Argv{"/usr/bin/gnome-control-center", "display"}},
        {"GNOME", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        EXPECT_EQ(DisplaySettingsCommandFor(c.desktop, Installed(c.installed)), c.expected);
    }
}

TEST(DesktopCommands, WebAddressGoesToTheDefaultBrowser)
{
    EXPECT_EQ(OpenWebAddressCommand(kMakerWebAddress), (Argv{"xdg-open", kMakerWebAddress}));
}

TEST(DesktopCommands, ProgramsAreFoundOnlyInThePathFolders)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tarvok-path-test-" + std::to_string(getpid()));
    fs::create_directories(folder / "bin");
    std::ofstream(folder / "bin" / "tool") << "#!/bin/sh\n";
    fs::permissions(folder / "bin" / "tool", fs::perms::owner_all);
    std::ofstream(folder / "bin" / "plain") << "text\n";
    fs::create_directories(folder / "bin" / "dir");
    // Executable, but beside bin and not in it: a search could find it only by reading the empty
    // PATH entry as the current folder.
    std::ofstream(folder / "here") << "#!/bin/sh\n";
    fs::permissions(folder / "here", fs::perms::owner_all);

    const char* previousPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = previousPath ? previousPath : "";
    const fs::path previousFolder = fs::current_path();
    fs::current_path(folder);
    // An empty entry would mean the current folder; it is not searched.
    setenv("PATH", ("/nonexistent::" + (folder / "bin").string()).c_str(), 1);

    // EXPECT and not ASSERT from here on: a failed check must still reach the lines that restore
    // PATH and the folder.
    EXPECT_EQ(FindProgramInPath("tool"), (folder / "bin" / "tool").string());
    EXPECT_EQ(FindProgramInPath("plain"), std::nullopt);
    EXPECT_EQ(FindProgramInPath("dir"), std::nullopt);
    EXPECT_EQ(FindProgramInPath("here"), std::nullopt);
    // A name that is already a path is taken as it is, although its folder is no PATH entry.
    EXPECT_EQ(FindProgramInPath((folder / "here").string()), (folder / "here").string());
    EXPECT_EQ(FindProgramInPath(""), std::nullopt);

    setenv("PATH", saved.c_str(), 1);
    fs::current_path(previousFolder);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tarvok
