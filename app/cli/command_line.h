#pragma once
#include <optional>

namespace tarvok {

// Runs the headless front end when the arguments ask for it (--run, --report-from, --help) and
// returns its exit status; returns nothing when the window should start instead.
std::optional<int> MaybeRunCommandLine(int argc, char** argv);

}  // namespace tarvok
