#include "app/cli/command_line.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "app/cli/cli_run.h"
#include "app/cli/help_text.h"
#include "app/cli/terminal_text.h"
#include "app/report/report_export.h"
#include "app/run/startup.h"
#include "app/run/test_drivers.h"
#include "gl/graphics_probe.h"
#include "platform/locale_info.h"
#include "platform/priority.h"
#include "store/machine_identity.h"
#include "store/store_location.h"

namespace tarvok {
namespace {

// The GL runtime's graphics probe as start-up runs it (OpenGL load time and score, renderer,
// anti-aliasing); it opens and closes its own GL window.
void ProbeGraphics(BenchResults& results, Host& host)
{
    ProbeGraphicsSettings(results, host.GraphicsSettings(), [&host] { host.ShowGraphicsSettings(); });
}

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A display to open windows on: X11, Wayland, or a Qt platform chosen explicitly (e.g. offscreen).
bool HaveDisplay()
{
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") || EnvironmentSet("QT_QPA_PLATFORM");
}

// The charts of the HTML report are drawn by widgets, so --html needs a QApplication; without a
// display it draws on Qt's offscreen platform.
std::unique_ptr<QCoreApplication> ChartApplication(int& argc, char** argv)
{
    if (!HaveDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

std::optional<int> MaybeRunCommandLine(int argc, char** argv, const CliWindowParts& windowParts)
{
    std::optional<CliRequest> request;
    try {
        request = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    } catch (const UnknownOptionError& e) {
        std::cerr << TerminalText(std::string("tarvok: ") + e.what() + "\n" + UsageText()) << std::flush;
        return 2;
    } catch (const UsageError& e) {
        std::cerr << TerminalText(std::string("tarvok: ") + e.what() + "\n") << std::flush;
        return 2;
    }
    if (!request) return std::nullopt;

    CliEnvironment environment;
    environment.out = &std::cout;
    environment.err = &std::cerr;
    environment.progress = TerminalSettingsFor(STDERR_FILENO);
    environment.decimalSeparator = LocaleDecimalSeparator();
    if (const char* address = std::getenv("TARVOK_DB")) environment.dbAddressFromEnvironment = address;
    environment.dataFolder = DefaultDataFolder();
    environment.machine = ReadMachineIdentity();

    // The application must outlive every GL window and database connection; Qt keeps a reference
    // to the argument count. Qt SQL loads its drivers through the application object.
    static int qtArgc = 0;
    qtArgc = argc;
    std::unique_ptr<QCoreApplication> application;
    if (request->mode != CliMode::Run) {
        if (request->mode == CliMode::History || request->mode == CliMode::Compare || request->mode == CliMode::Ranking ||
            request->mode == CliMode::Import || request->mode == CliMode::Export) {
            application = std::make_unique<QCoreApplication>(qtArgc, argv);
        } else if (request->mode == CliMode::ReportFrom && !request->htmlPath.empty()) {
            application = ChartApplication(qtArgc, argv);
        }
        return RunCli(*request, environment);
    }

    environment.drivers = AvailableDrivers();
    environment.volumes = ListVolumes();
    std::error_code ec;
    environment.currentVolume = VolumeOfPath(std::filesystem::current_path(ec).string());
    environment.cpuName = ReadCpuName();
    environment.haveDisplay = HaveDisplay();
    environment.checkConditions = KernelConditionCheck();

    // Start-up's graphics probe opens a GL window on every run, so any display gets one.
    environment.beforeStart = [&] {
        if (environment.haveDisplay && windowParts.makeApplication) {
            // The window's own application, so the progress window looks and draws as there.
            application = windowParts.makeApplication(qtArgc, argv);
        } else if (!request->htmlPath.empty()) {
            application = ChartApplication(qtArgc, argv);
        } else if (environment.haveDisplay) {
            application = std::make_unique<QGuiApplication>(qtArgc, argv);
        } else {
            application = std::make_unique<QCoreApplication>(qtArgc, argv);
        }
    };
    if (environment.haveDisplay) environment.makeProgressWindow = windowParts.makeProgressWindow;
    environment.processEvents = [] {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    };
    environment.startUp = [&](BenchResults& results, Host& host) {
        ProbeMachine(results, host);
        if (environment.haveDisplay) {
            ProbeGraphics(results, host);
        } else {
            host.ShowMessage("Ohne grafische Anzeige entfällt die OpenGL-Prüfung beim Start.");
        }
        RaiseProcessPriority();
        RaiseThreadPriority();
    };
    return RunCli(*request, environment);
}

}  // namespace tarvok
