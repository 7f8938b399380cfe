#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/options.h"

namespace tarvok {

// A command line that asks for the headless front end but cannot be carried out as written. The
// message says what is wrong; the exit status is 2 and nothing is written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option that is neither ours nor Qt's; the message names the nearest of ours when one is close.
class UnknownOptionError : public UsageError {
public:
    UnknownOptionError(const std::string& option, const std::string& suggestion);
    const std::string& Suggestion() const { return suggestion_; }

private:
    std::string suggestion_;
};

enum class CliMode { Help, Version, Run, ReportFrom, History, Compare, Ranking, Import, Export };

// What the headless front end was asked to do.
struct CliRequest {
    CliMode mode = CliMode::Help;

    // --run: the tests named, always run in the order cpu, gpu, ram, disk.
    bool runCpu = false;
    bool runGpu = false;
    bool runRam = false;
    bool runDisk = false;
    // The thread-scaling test ("Mehrkern"), only when named: never part of "all".
    bool runCores = false;

    // The window's options; WorkFolder and DiskVolume stay empty unless given.
    Options options;

    std::string jsonPath;        // --json
    std::string reportPath;      // --report
    std::string reportFromPath;  // --report-from
    std::string htmlPath;        // --html: the report as an HTML page with comparison and charts

    // The results store: --db (else TARVOK_DB, else the SQLite file in the data folder); --no-store
    // keeps a run out of it.
    std::string dbAddress;
    bool store = true;
    int repeat = 1;  // --repeat: how many times the tests run
    // --repeat auto: at least three runs, more while a total spreads more than 3 %, at most
    // maxRepeat (--max-repeat).
    bool repeatAuto = false;
    int maxRepeat = 10;

    // --history
    int historyLimit = 20;
    std::string historyMachine;

    // --ranking: the total the machines are ranked by (--test: cpu, gpu, ram, disk or all)
    std::string rankingTest = "all";

    // --import: --json records, of any machine, to take into the store
    std::vector<std::string> importFiles;
    // --export: the folder the stored runs are written to as --json records (--machine and --limit
    // as for --history; without --limit every run)
    std::string exportFolder;

    // --compare: run ids from the history or --json files
    std::string compareFirst;
    std::string compareSecond;
};

// Reads the arguments after the program name. Returns nothing when none of them is an option of the
// headless front end and every option among them is one of Qt's (the window starts then and gets the
// arguments); throws UnknownOptionError for any other option. Options
// take their value as the next argument or after "=". Throws UsageError for an unknown option, test,
// stability test or picture, a bad precision, a missing or repeated value, options that do not go
// together, or a stray argument.
std::optional<CliRequest> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tarvok
