#include "app/cli/command_line.h"
#include "app/gui/gui_main.h"

int main(int argc, char** argv)
{
    // The headless front end takes its own arguments; everything else starts the window.
    if (const auto status = tarvok::MaybeRunCommandLine(argc, argv)) return *status;
    return tarvok::RunGui(argc, argv);
}
