#include <cfenv>

#include "app/cli/command_line.h"
#include "app/cli/qt_messages.h"
#include "app/gui/gui_main.h"
#include "app/gui/terminal_windows.h"
#include "common/speed_reference.h"

int main(int argc, char** argv)
{
    // Floating-point faults give infinities and NaNs (every exception stays masked) and results
    // round to nearest, in the window and headless alike.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);

    tarvok::QuietenRuntimeFolderNotice();

    // The tests read the processor's speed around their timed workloads.
    tarvok::KernelSpeedReference speedReference;
    const tarvok::ScopedSpeedReference installedReference(speedReference);

    // The headless front end takes its own arguments; everything else starts the window.
    const tarvok::CliWindowParts windowParts{tarvok::gui::MakeTerminalApplication, tarvok::gui::MakeTerminalProgressWindow};
    if (const auto status = tarvok::MaybeRunCommandLine(argc, argv, windowParts)) return *status;
    return tarvok::RunGui(argc, argv);
}
