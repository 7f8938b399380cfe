#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_request.h"
#include "app/cli/progress_display.h"
#include "app/cli/terminal_progress.h"
#include "app/findings/test_conditions.h"
#include "app/run/test_drivers.h"
#include "common/bench_results.h"
#include "common/host.h"
#include "platform/volumes.h"
#include "store/machine_identity.h"

namespace tarvok {

// Everything the headless front end takes from the machine, so tests can give their own.
struct CliEnvironment {
    TestDrivers drivers;
    // Start-up's probing before the first test: memory figures, clock, graphics probe, priorities.
    std::function<void(BenchResults&, Host&)> startUp;
    // Runs once the command line has been checked, before start-up (opens the GUI application).
    std::function<void()> beforeStart;
    // Lets the GUI application handle its events (FlushPendingInput); may be empty.
    std::function<void()> processEvents;
    // Makes the progress window on the display, once the application exists; may be empty.
    std::function<std::unique_ptr<ProgressDisplay>()> makeProgressWindow;
    // The check of the measuring conditions just before each test; may be empty.
    ConditionCheck checkConditions;
    // Whether windows can be opened; the processor and graphics tests need one.
    bool haveDisplay = false;
    std::vector<Volume> volumes;
    std::string currentVolume;  // the volume of the current folder, the default for --drive
    std::string cpuName;
    char decimalSeparator = '.';
    std::ostream* out = nullptr;  // the report
    std::ostream* err = nullptr;  // progress, warnings, errors
    // How progress goes to err: a status line in place on a terminal, short logs elsewhere.
    TerminalSettings progress;
    // The results store: the address TARVOK_DB gives, the user's data folder for the default
    // SQLite file, and who this machine is.
    std::string dbAddressFromEnvironment;
    std::string dataFolder;
    MachineIdentity machine;
};

// Text in the user's character set with its control characters escaped (TerminalText); errors as
// "tarvok: " and the message, its "\r" as line breaks.
void PrintText(std::ostream& stream, const std::string& text);
void PrintError(const CliEnvironment& environment, const std::string& message);

// Checks the run's options against the machine and fills the defaults (drive, work folder left to
// the run). Throws UsageError.
CliRequest ValidateRun(CliRequest request, const CliEnvironment& environment);

// Carries out a request and returns the exit status: 0 done, 1 a test missing from this build or
// failed, a file not written or a run that neither the store nor its spool took, 2 a bad command
// line or unreadable record (nothing written), 130, 143 or 129 a run stopped by SIGINT, SIGTERM or
// SIGHUP (nothing stored or written).
int RunCli(const CliRequest& request, CliEnvironment& environment);

}  // namespace tarvok
