#include "app/cli/cli_run.h"

#include <QApplication>

#include <QDir>
#include <QString>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

#include "app/charts/html_export.h"
#include "app/cli/cli_exchange.h"
#include "app/cli/cli_store.h"
#include "app/cli/distinct_files.h"
#include "app/cli/help_text.h"
#include "app/cli/terminal_host.h"
#include "app/cli/terminal_text.h"
#include "app/compare/cores_text.h"
#include "app/compare/run_history.h"
#include "app/findings/display_pacing_findings.h"
#include "app/compare/store_queries.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/sensor_findings.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"
#include "app/record/rating.h"
#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "app/report/beyond_cache_text.h"
#include "app/report/disk_device_text.h"
#include "app/report/report.h"
#include "app/report/report_export.h"
#include "app/run/test_on_record.h"
#include "platform/run_folder.h"
#include "platform/stop_request.h"
#include "store/run_keeper.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

struct NamedTest {
    const char* name;     // as --run takes it
    const char* caption;  // as the window's start button reads
    bool CliRequest::*requested;
    TestDriver TestDrivers::*driver;
    std::uint32_t BenchResults::*total;  // the total a finished test leaves; none for "Mehrkern"
};

// The order of run-all.
constexpr NamedTest kTests[] = {
    {"cpu", "Prozessor", &CliRequest::runCpu, &TestDrivers::cpu, &BenchResults::CpuScore},
    {"gpu", "Grafikkarte", &CliRequest::runGpu, &TestDrivers::gpu, &BenchResults::GpuScore},
    {"ram", "RAM", &CliRequest::runRam, &TestDrivers::ram, &BenchResults::RamScore},
    {"disk", "Festplatte", &CliRequest::runDisk, &TestDrivers::disk, &BenchResults::DiskScore},
    // Beside the four, only when named.
    {"cores", "Mehrkern", &CliRequest::runCores, &TestDrivers::cores, nullptr},
};

bool WillRun(const CliRequest& request, const CliEnvironment& environment, const NamedTest& test)
{
    return request.*test.requested && static_cast<bool>(environment.drivers.*test.driver);
}

void PrintReport(const CliEnvironment& environment, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    PrintText(*environment.out, text);
}

// An output file must be creatable: its folder exists and the name is not a folder.
void CheckOutputPath(const std::string& path, const char* option)
{
    std::error_code ec;
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) {
        throw UsageError("Der Ordner der Datei bei " + std::string(option) + " existiert nicht: " + folder.string());
    }
    if (fs::is_directory(file, ec)) throw UsageError("Bei " + std::string(option) + " ist ein Ordner angegeben: " + path);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string VolumeList(const std::vector<Volume>& volumes)
{
    std::string list;
    for (const Volume& volume : volumes) list += (list.empty() ? "" : ", ") + volume.mountPoint;
    return list.empty() ? "keine" : list;
}

// The HTML report of --html beside the text report, compared with the store's runs when there is a
// store; 1 when it could not be written (said so), else 0.
int WriteHtml(const CliRequest& request, const CliEnvironment& environment, const std::vector<std::string>& lines,
              const SavedRecord& record, std::optional<StoreLocation> store, std::int64_t storedId)
{
    if (request.htmlPath.empty()) return 0;
    charts::HtmlSource source;
    source.reportLines = lines;
    source.record = record;
    source.store = std::move(store);
    source.machine = environment.machine;
    source.storedId = storedId;
    source.recordOfThisMachine = request.mode != CliMode::ReportFrom;
    source.decimalSeparator = environment.decimalSeparator;
    try {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            throw std::runtime_error("Die Diagramme des HTML-Berichts brauchen die Qt-Anwendung mit Widgets.");
        }
        charts::WriteHtmlReport(request.htmlPath, source);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 1;
    }
    return 0;
}

// What keeping a run came to, on the terminal; 1 when neither the store nor its spool took it.
int ReportKept(const CliEnvironment& environment, const RunKeeper::Outcome& kept)
{
    if (!kept.notice.empty()) PrintError(environment, kept.notice);
    for (const std::string& note : kept.spoolNotes) PrintError(environment, note);
    if (!kept.movedIn.empty()) PrintText(*environment.err, MovedInText(kept.movedIn) + "\n");
    if (kept.id != 0) PrintText(*environment.err, "Gespeichert als Lauf " + std::to_string(kept.id) + "\n");
    return kept.lost ? 1 : 0;
}

// The runs the machine's baseline is taken from: this machine's newest runs in the store; none when
// there is no store or it cannot be read (then no baseline is spoken of).
std::optional<std::vector<StoredRun>> StoredBaselineRuns(const CliRequest& request, const CliEnvironment& environment)
{
    if (!request.store) return std::nullopt;
    try {
        return ReadBaselineRuns(CliStoreLocation(request, environment), environment.machine);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The store the HTML report takes the earlier runs from; none when the address is unusable.
std::optional<StoreLocation> ComparisonStore(const CliRequest& request, const CliEnvironment& environment)
{
    try {
        return CliStoreLocation(request, environment);
    } catch (const StoreAddressError&) {
        return std::nullopt;
    }
}

int RunReportFrom(const CliRequest& request, CliEnvironment& environment)
{
    SavedRecord saved;
    try {
        if (!request.reportPath.empty()) CheckOutputPath(request.reportPath, "--report");
        if (!request.htmlPath.empty()) CheckOutputPath(request.htmlPath, "--html");
        CheckDistinctFiles(request, ComparisonStore(request, environment));
        saved = ReadResultsFile(request.reportFromPath);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    const auto lines = BuildReport(saved.results, saved.cpuName, environment.decimalSeparator);
    PrintReport(environment, lines);
    const int status = WriteHtml(request, environment, lines, saved, ComparisonStore(request, environment), 0);
    if (request.reportPath.empty()) return status;
    try {
        SaveReportFile(request.reportPath, lines);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 1;
    }
    return status;
}

// One pass over the requested tests: the conditions before each, the driver, the drive's rates
// after the disk test. A failed test, or one that ends without its total, ends itself only
// (status 1), as in the window; every repetition starts without totals. Returns the
// tests that finished, e.g. "cpu,ram".
std::string RunRepetition(const CliRequest& request, CliEnvironment& environment, TerminalHost& host, BenchResults& results,
                          ConditionsByTest& found, int& status)
{
    const std::optional<std::vector<StoredRun>> baselineRuns = StoredBaselineRuns(request, environment);
    std::set<std::string> sensorNotesNamed;
    // A stop signal between the tests and during the disk test ends the run at the next look;
    // during the other tests, which never pause for it, it ends the program at once.
    const ListeningForStop listening;
    std::string finished;
    for (const NamedTest& test : kTests) {
        if (!WillRun(request, environment, test)) continue;
        StopIfRequested();
        if (environment.checkConditions) {
            std::vector<Finding> findings = environment.checkConditions(ConditionRequestFor(test.name, results, request.options));
            PrintText(*environment.err, ConditionsText(test.caption, findings));
            found[test.name] = std::move(findings);
        }
        StopIfRequested();
        host.BeginTest(test.caption);
        try {
            const ListeningForStop onlyTheDiskTestListens(test.driver == &TestDrivers::disk);
            RunTestOnRecord(environment.drivers.*test.driver, results, host, request.options);
        } catch (const TestStopped&) {
            host.EndTest();
            throw;
        } catch (const std::exception& e) {
            host.EndTest();
            host.ShowMessageBox(std::string("Fehler im Test \"") + test.caption + "\"", e.what());
            status = 1;
            continue;
        }
        host.EndTest();
        // A stop asked for after the test's last look at it still ends the run.
        StopIfRequested();
        if (test.total != nullptr && results.*test.total == 0) {
            // The test ended with its own message but without its total ("Festplatte voll!"): it
            // did not finish, and the run fails as with an error.
            status = 1;
            continue;
        }
        finished += (finished.empty() ? "" : ",") + std::string(test.name);
        if (test.driver == &TestDrivers::cores) {
            for (const std::string& line : CoresLines(results.Cores, environment.decimalSeparator)) PrintText(*environment.err, line + "\n");
            continue;
        }
        std::optional<std::vector<BenchResults>> earlier;
        if (baselineRuns) earlier = BaselineRuns(test.name, *baselineRuns, environment.machine.machineHash, ProgramVersion());
        const std::vector<Finding> reference = FindingsAfterTest(test.name, results, earlier ? &*earlier : nullptr);
        PrintText(*environment.err, SpeedReferenceText(test.caption, reference));
        if (!reference.empty()) found[test.name].insert(found[test.name].end(), reference.begin(), reference.end());
        if (const auto sensors = results.Series.Sensors.find(test.name); sensors != results.Series.Sensors.end()) {
            PrintText(*environment.err, SensorText(test.caption, sensors->second, environment.decimalSeparator, sensorNotesNamed));
        }
        if (const auto throttling = ThrottlingFinding(test.name, results.Series)) found[test.name].push_back(*throttling);
        const std::vector<Finding> pacing = DisplayPacingFindings(test.name, results.Series);
        PrintText(*environment.err, DisplayPacingText(test.caption, pacing));
        if (!pacing.empty()) found[test.name].insert(found[test.name].end(), pacing.begin(), pacing.end());
        if (test.driver == &TestDrivers::ram) {
            if (const std::string line = BeyondCacheLine(results.RamBeyondCache, environment.decimalSeparator); !line.empty()) {
                PrintText(*environment.err, line + "\n");
            }
        }
        if (test.driver != &TestDrivers::disk) continue;
        for (const std::string& line : DiskDeviceLines(results, environment.decimalSeparator)) {
            PrintText(*environment.err, line + "\n");
        }
        if (const auto ceiling = DiskCeilingFinding(results)) found[test.name].push_back(*ceiling);
    }
    StopIfRequested();
    return finished;
}

int RunTests(const CliRequest& given, CliEnvironment& environment)
{
    CliRequest request;
    try {
        request = ValidateRun(given, environment);
    } catch (const UsageError& e) {
        PrintError(environment, e.what());
        return 2;
    }

    int status = 0;
    for (const NamedTest& test : kTests) {
        if (request.*test.requested && !(environment.drivers.*test.driver)) {
            PrintText(*environment.err, std::string("Der Test \"") + test.caption + "\" (" + test.name +
                                            ") ist in dieser Version nicht verfügbar.\n");
            status = 1;
        }
    }

    std::optional<RunFolder> scratch;
    // The processor test and the thread-scaling test unpack the same data files, into a private
    // folder of this run; folders that killed runs left there go first.
    if ((WillRun(request, environment, kTests[0]) || WillRun(request, environment, kTests[4])) && request.options.WorkFolder.empty()) {
        const std::string temp = QDir::tempPath().toStdString();
        RemoveAbandonedRunFolders(temp);
        scratch.emplace(temp);
        request.options.WorkFolder = scratch->Path().empty() ? temp : scratch->Path();
    }

    if (environment.beforeStart) environment.beforeStart();
    std::unique_ptr<ProgressDisplay> progressWindow;
    if (environment.haveDisplay && environment.makeProgressWindow) progressWindow = environment.makeProgressWindow();
    TerminalHost host(*environment.err, environment.processEvents, progressWindow.get(), environment.progress);
    BenchResults startState;
    if (environment.startUp) {
        // Start-up takes a second or two; a stop asked for meanwhile ends the run after it.
        const ListeningForStop listening;
        environment.startUp(startState, host);
    }

    // ValidateRun has read the store's address already.
    std::optional<RunKeeper> keeper;
    if (request.store) keeper.emplace(CliStoreLocation(request, environment));
    const int mostRuns = request.repeatAuto ? request.maxRepeat : request.repeat;
    const std::string repeatGroup = mostRuns > 1 ? UtcNow() + "-" + environment.machine.machineHash : std::string();

    // Every repetition starts from the machine as start-up found it.
    std::vector<BenchResults> runs;
    std::vector<std::int64_t> storedIds;  // of each repetition; 0 when it is not stored
    std::vector<SavedRecord> kept;        // each repetition's record with its run id and origin
    std::vector<ConditionsByTest> conditions;  // of each repetition
    for (int repetition = 1; request.repeatAuto ? NeedsAnotherRun(runs, mostRuns) : repetition <= mostRuns; ++repetition) {
        if (mostRuns > 1) {
            PrintText(*environment.err, "Durchgang " + std::to_string(repetition) + (request.repeatAuto ? " von höchstens " : " von ") +
                                            std::to_string(mostRuns) + "\n");
        }
        BenchResults& results = runs.emplace_back(startState);
        storedIds.push_back(0);
        ConditionsByTest& found = conditions.emplace_back();
        const std::string finished = RunRepetition(request, environment, host, results, found, status);
        if (const auto rating = ComputeOverallRating(results)) {
            host.ShowScore(ResultButton::Overall, static_cast<std::int32_t>(rating->OverallScore));
        }
        SavedRecord record{results, environment.cpuName, found};
        record.tests = TestList(finished);
        kept.push_back(KeptRecordOf(std::move(record), environment.machine, UtcNow(), repeatGroup));
        if (keeper && !finished.empty()) {
            StoredRun run = StoredRunOfKept(kept.back(), finished);
            run.flagged = FlaggedTestsText(kept.back().conditions);
            const RunKeeper::Outcome outcome = keeper->Keep(run);
            status = std::max(status, ReportKept(environment, outcome));
            storedIds.back() = outcome.id;
        }
    }

    std::vector<bool> flagged;
    for (const ConditionsByTest& found : conditions) flagged.push_back(FlaggedBySpeedReference(found));
    const std::size_t chosen = MedianRunIndex(runs, flagged);
    const BenchResults& results = runs[chosen];
    if (runs.size() > 1) {
        std::vector<std::string> lines = request.repeatAuto ? AutoRepeatSummary(runs, chosen, mostRuns, environment.decimalSeparator)
                                                            : RepeatSummary(runs, chosen, environment.decimalSeparator);
        if (request.repeatAuto || std::find(flagged.begin(), flagged.end(), true) != flagged.end()) lines.push_back(FlaggedRunsLine(flagged));
        std::string summary;
        for (const std::string& line : lines) summary += line + "\n";
        PrintText(*environment.err, summary);
    }
    const auto lines = BuildReport(results, environment.cpuName, environment.decimalSeparator);
    PrintReport(environment, lines);
    try {
        if (!request.jsonPath.empty()) WriteResultsFile(request.jsonPath, kept[chosen]);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        status = 1;
    }
    try {
        if (!request.reportPath.empty()) SaveReportFile(request.reportPath, lines);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        status = 1;
    }
    const auto store = request.store ? ComparisonStore(request, environment) : std::nullopt;
    return std::max(status, WriteHtml(request, environment, lines, kept[chosen], store, storedIds[chosen]));
}

// --run with SIGINT, SIGTERM and SIGHUP asking the disk test to stop at its next block: the test
// removes its file, nothing is stored or written, and the status is 128 + the signal's number.
int RunTestsUntilStopped(const CliRequest& request, CliEnvironment& environment)
{
    const StopSignalsHandled stopSignals;
    ClearStopRequest();
    try {
        return RunTests(request, environment);
    } catch (const TestStopped& stopped) {
        PrintError(environment, std::string("Der Lauf wurde abgebrochen (") + StopSignalName(stopped.signal) +
                                    "); was der Test angelegt hatte, ist gelöscht, gespeichert wurde nichts.");
        return 128 + stopped.signal;
    }
}

}  // namespace

void PrintText(std::ostream& stream, const std::string& text) { stream << TerminalText(text) << std::flush; }

void PrintError(const CliEnvironment& environment, const std::string& message)
{
    std::string text = message;
    std::replace(text.begin(), text.end(), '\r', '\n');
    PrintText(*environment.err, "tarvok: " + text + "\n");
}

CliRequest ValidateRun(CliRequest request, const CliEnvironment& environment)
{
    if (!request.options.WorkFolder.empty()) {
        std::error_code ec;
        if (!fs::is_directory(request.options.WorkFolder, ec)) {
            throw UsageError("Der Ordner bei --workdir existiert nicht: " + request.options.WorkFolder);
        }
    }

    if (!request.options.DiskVolume.empty()) {
        const std::string wanted = WithoutTrailingSlash(request.options.DiskVolume);
        bool known = false;
        for (const Volume& volume : environment.volumes) known = known || volume.mountPoint == wanted;
        if (!known) {
            throw UsageError("Kein Laufwerk für den Festplatten-Test: " + request.options.DiskVolume +
                             " (möglich: " + VolumeList(environment.volumes) + ").");
        }
        request.options.DiskVolume = wanted;
    } else if (WillRun(request, environment, kTests[3])) {
        // The drive of the current folder, as the window's drive selector starts; else the first.
        for (const Volume& volume : environment.volumes) {
            if (volume.mountPoint == environment.currentVolume) request.options.DiskVolume = volume.mountPoint;
        }
        if (request.options.DiskVolume.empty() && !environment.volumes.empty()) {
            request.options.DiskVolume = environment.volumes.front().mountPoint;
        }
        if (request.options.DiskVolume.empty()) {
            throw UsageError("Kein beschreibbares Laufwerk für den Festplatten-Test gefunden.");
        }
    }

    if (!request.jsonPath.empty()) CheckOutputPath(request.jsonPath, "--json");
    if (!request.reportPath.empty()) CheckOutputPath(request.reportPath, "--report");
    if (!request.htmlPath.empty()) CheckOutputPath(request.htmlPath, "--html");
    CheckDistinctFiles(request, ComparisonStore(request, environment));
    if (request.store) {
        try {
            CliStoreLocation(request, environment);
        } catch (const StoreAddressError& e) {
            throw UsageError(e.what());
        }
    }

    const bool needsWindows = WillRun(request, environment, kTests[0]) || WillRun(request, environment, kTests[1]);
    if (needsWindows && !environment.haveDisplay) {
        throw UsageError("Prozessor- und Grafik-Test öffnen OpenGL-Fenster und brauchen eine grafische Anzeige "
                         "(DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt).");
    }
    return request;
}

int RunCli(const CliRequest& request, CliEnvironment& environment)
{
    switch (request.mode) {
    case CliMode::Help:
        PrintText(*environment.out, kHelpText);
        return 0;
    case CliMode::ReportFrom:
        return RunReportFrom(request, environment);
    case CliMode::Run:
        return RunTestsUntilStopped(request, environment);
    case CliMode::Version:
        PrintText(*environment.out, "Tarvok " + ProgramVersion() + "\n");
        return 0;
    case CliMode::History:
        return RunHistory(request, environment);
    case CliMode::Compare:
        return RunCompare(request, environment);
    case CliMode::Ranking:
        return RunRanking(request, environment);
    case CliMode::Import:
        return RunImport(request, environment);
    case CliMode::Export:
        return RunExport(request, environment);
    }
    return 2;
}

}  // namespace tarvok
