/*
 * Repeats the graphics probe and starts a second copy of the program if the restart button is
 * still visible afterwards; ending the running copy is left to the caller.
 */
#include "gl/restart.h"

#include "platform/process.h"

namespace tarvok {

RestartOutcome RestartForNewSettings(BenchResults& results, GraphicsSettingsView& view,
                                     const std::function<void()>& processPendingMessages)
{
    return RestartForNewSettings(results, view, processPendingMessages, RunCommand, OwnExecutablePath());
}

RestartOutcome RestartForNewSettings(BenchResults& results, GraphicsSettingsView& view,
                                     const std::function<void()>& processPendingMessages,
                                     const CommandStarter& startCommand, const std::string& executable)
{
    ProbeGraphicsSettings(results, view, processPendingMessages);
    // Read only after the probe, which may clear the flag; a button hidden before the call also
    // ends here, without starting anything.
    if (!view.RestartButtonVisible) return RestartOutcome::SettingsChanged;
    // Closing without a successor would just end the program and lose the results.
    if (executable.empty() || !startCommand({executable})) return RestartOutcome::StartFailed;
    return RestartOutcome::NewInstanceStarted;
}

}  // namespace tarvok
