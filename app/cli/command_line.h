#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "app/cli/progress_display.h"

class QCoreApplication;

namespace tarvok {

// What the window lends the headless front end when there is a display: its widgets application
// with the window's look, and its progress window, so that a test shows and draws there what it
// shows and draws in the window. Either may be empty.
struct CliWindowParts {
    std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> makeApplication;
    std::function<std::unique_ptr<ProgressDisplay>()> makeProgressWindow;
};

// Runs the headless front end when the arguments ask for it (--run, --report-from, --help) and
// returns its exit status; returns nothing when the window should start instead.
std::optional<int> MaybeRunCommandLine(int argc, char** argv, const CliWindowParts& windowParts = {});

}  // namespace tarvok
