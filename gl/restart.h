#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/bench_results.h"
#include "gl/graphics_probe.h"

namespace tarvok {

enum class RestartOutcome {
    SettingsChanged,     // the probe found a new anti-aliasing label: keep running, button hidden
    NewInstanceStarted,  // a new copy of the program runs: close the main window now
    StartFailed,         // the new copy could not be started: keep running
};

using CommandStarter = std::function<bool(const std::vector<std::string>& argv)>;

// The restart command: probes again; when the restart button is still visible (the driver's new
// setting is not in effect in this process) starts the program's own executable without arguments.
RestartOutcome RestartForNewSettings(BenchResults& results, GraphicsSettingsView& view,
                                     const std::function<void()>& processPendingMessages);

// The same with the way of starting the program and its path given, for tests.
RestartOutcome RestartForNewSettings(BenchResults& results, GraphicsSettingsView& view,
                                     const std::function<void()>& processPendingMessages,
                                     const CommandStarter& startCommand, const std::string& executable);

}  // namespace tarvok
