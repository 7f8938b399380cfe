/*
 * Runs the command line in-process against scripted tests and checks the exit status, the two
 * output streams, the files written and the results store. The CliRun fixture builds an
 * environment of fake drivers, string streams and a temporary data folder; Run parses the
 * arguments and hands the request to RunCli. Reports and tables go to the first stream, progress
 * and messages to the second. Status 1 stands for work that was done only in part, 2 for a
 * refusal. The store lasts for a whole test, so run numbers follow from the order of the calls.
 * Later tests put a fake clock and scripted speed readings under the real processor test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/cli_run.h"
#include "app/cli/command_line.h"
#include "app/record/rating.h"
#include "app/report/report.h"
#include "app/report/report_export.h"
#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "app/findings/speed_reference_findings.h"
#include "cpu/cpu_benchmark.h"
#include "memdisk/disk_space.h"
#include "fake_tick_source.h"
#include "platform/processor_affinity.h"
#include "recording_host.h"
#include "scoped_environment.h"
#include "scratch_folder.h"
#include "scripted_speed_reference.h"
#include "small_file_system.h"
#include "sys_tree.h"
#include "store/results_store.h"
#include "store/run_spool.h"
#include "store/store_location.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, line endings included, for comparisons byte by byte. A missing file
// reads as empty.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Start-up figures as the probe would leave them, with a load time that a double cannot hold.
void FakeStartUp(BenchResults& r, Host& host)
{
    r.CpuMHz = 2400;
    r.PhysMemMB = 2049;
    r.TotalMemMB = 4097;
    r.MemInUseAtStartMB = 700;
    r.MemSizeScore = 1600;
    // A third has no finite binary form, so any loss of digits on the way through the record shows
    // up.
    r.GlLoadSeconds = 1.0L / 3.0L;
    r.GlLoadScore = 950;
    r.AaLabel = "kein";
    // The carriage return must come out on the terminal as a line break.
    host.ShowMessage("Start\rzweite Zeile");
}

// Each driver writes its name to the log with the options it received, so one comparison shows
// both the order and what was passed on. The log is captured by reference and must outlive the
// drivers. Each sets a total, because a test that ends without one counts as failed.
TestDrivers FakeDrivers(std::vector<std::string>& order)
{
    TestDrivers drivers;
    drivers.cpu = [&order](BenchResults& r, Host& host, const Options& options) {
        order.push_back("cpu " + options.TestPicture);
        // These calls, in this order, are what the progress window test expects to see: show,
        // picture 3x2, caption, hide.
        host.ShowProgressForm("CPU-Benchmark läuft...");
        host.ShowPicture(Picture(3, 2, 24));
        host.SetProgressCaption("CPU-Stabilitätstest läuft...");
        r.CpuScore = 1200;
        r.QuicksortScore = r.ZipScore = r.ImageScore = r.FractalScore = r.MysticWaveScore = r.Mp3Score = 1100;
        host.HideProgressForm();
        host.ShowScore(ResultButton::Cpu, 1200);
        host.RebuildReport(true);
    };
    drivers.gpu = [&order](BenchResults& r, Host&, const Options&) {
        order.push_back("gpu");
        r.GpuScore = 900;
        r.StdModeScores = {800, 1000, 900};
        r.GpuRenderer = "Fake GL";
    };
    drivers.ram = [&order](BenchResults& r, Host&, const Options& options) {
        order.push_back("ram " + std::to_string(options.Precision) + (options.RamStability ? " stable" : ""));
        r.RamScore = 1000;
        r.RamLatency = 12345;
        r.RamLatencyScore = 1000;
    };
    drivers.disk = [&order](BenchResults& r, Host&, const Options& options) {
        order.push_back("disk " + options.DiskVolume);
        r.DiskScore = 800;
        // The report names the drive from the results, so the driver has to copy it from the
        // options.
        r.DiskDrive = options.DiskVolume;
        r.DiskThroughput = 45500;
    };
    return drivers;
}

// Keeps the data of each test apart: its own folder, its own streams, its own store. The data
// folder is named but not created, so a test can tell from its existence whether something was
// stored.
class CliRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folder.
        folder_ = fs::temp_directory_path() / ("tarvok-cli-test-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        // LC_ALL takes precedence over the other locale variables, so the texts do not depend on
        // the caller's settings. The old value is copied before setenv may invalidate it.
        const char* previous = std::getenv("LC_ALL");
        previousLocale_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("LC_ALL", "C.UTF-8", 1);

        environment_.drivers = FakeDrivers(order_);
        // Counts the start-ups, because repeated passes have to share one and a report from a
        // record must need none.
        environment_.startUp = [this](BenchResults& r, Host& host) {
            ++startUps_;
            FakeStartUp(r, host);
        };
        environment_.haveDisplay = true;
        environment_.volumes = {Volume{"/", "/dev/sda1", "ext4"}, Volume{"/home", "/dev/sda2", "ext4"}};
        // The drive taken when "--drive" is missing, which is why the expected log says "disk
        // /home".
        environment_.currentVolume = "/home";
        environment_.cpuName = "Fake CPU";
        environment_.decimalSeparator = ',';
        environment_.out = &out_;
        environment_.err = &err_;
        environment_.dataFolder = (folder_ / "daten").string();
        environment_.machine = {"prüfstand", "0123456789abcdef", "Linux 6.1"};
    }
    // A variable that was not set before is removed again, not left empty.
    void TearDown() override
    {
        fs::remove_all(folder_);
        if (previousLocale_) {
            setenv("LC_ALL", previousLocale_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

    // Clears both streams first, so the checks after a call see only its own output. A UsageError
    // from the parser passes through to the test, and -1 stands for a line that would open the
    // window. order_ is not cleared and grows over several calls.
    int Run(const std::vector<std::string>& args)
    {
        out_.str("");
        err_.str("");
        const auto request = ParseCommandLine(args);
        return request ? RunCli(*request, environment_) : -1;
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
    std::optional<std::string> previousLocale_;
    std::vector<std::string> order_;
    int startUps_ = 0;
    CliEnvironment environment_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// The report lines of a full run with the fake drivers, as the window would show them.
std::vector<std::string> ExpectedLines(const std::string& volume)
{
    // Only needed by the drivers; the log is thrown away here.
    std::vector<std::string> order;
    const TestDrivers drivers = FakeDrivers(order);
    testing::RecordingHost host;
    BenchResults r;
    Options options;
    options.DiskVolume = volume;
    FakeStartUp(r, host);
    // The drivers are called directly, past RunCli, so a difference from its output points to what
    // RunCli does around them.
    drivers.cpu(r, host, options);
    drivers.gpu(r, host, options);
    drivers.ram(r, host, options);
    drivers.disk(r, host, options);
    // Processor name and decimal comma have to match those that SetUp puts into the environment.
    return BuildReport(r, "Fake CPU", ',');
}

// The terminal gets plain "\n" line ends; the report file has its own form from ReportFileText.
std::string Terminal(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(CliRun, RunsTheTestsInRunAllOrderAndPrintsTheReport)
{
    // "all" together with single names runs each test once, and the order typed does not count:
    // the log shows cpu, gpu, ram, disk.
    ASSERT_EQ(Run({"--run", "disk,ram,all", "--precision", "7", "--stability", "ram", "--picture", "Orion-Nebel"}), 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"cpu Orion-Nebel", "gpu", "ram 7 stable", "disk /home"}));
    EXPECT_EQ(startUps_, 1);
    EXPECT_EQ(out_.str(), Terminal(ExpectedLines("/home")));

    // Progress, messages with their line breaks and the scores go to the other stream.
    const std::string progress = err_.str();
    EXPECT_NE(progress.find("Start\nzweite Zeile\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("CPU-Benchmark läuft...\n"), std::string::npos);
    EXPECT_NE(progress.find("Prozessor: 1200 Punkte\n"), std::string::npos);
    // The overall rating as the fifth result bar would show it.
    const std::vector<std::string> lines = ExpectedLines("/home");
    // The overall rating stands on the last line but one. Its number is the text behind the last
    // blank, and the check of the line's beginning guards against picking another line.
    const std::string overall = lines[lines.size() - 2];
    ASSERT_EQ(overall.rfind("Gesamt-Leistung", 0), 0u);
    EXPECT_NE(progress.find("Gesamt: " + overall.substr(overall.find_last_of(' ') + 1) + " Punkte\n"), std::string::npos);
}

TEST_F(CliRun, SavedRecordReproducesTheReportByteForByte)
{
    ASSERT_EQ(Run({"--run", "all", "--json", Path("run.json"), "--report", Path("run.txt")}), 0);
    const std::string runOutput = out_.str();
    const std::string runFile = ReadBytes(Path("run.txt"));
    EXPECT_EQ(runFile, ReportFileText(ExpectedLines("/home")));

    // Goes through the record alone. The start-up counter stays at 1, so the machine's figures in
    // the second report can only come from the file.
    ASSERT_EQ(Run({"--report-from", Path("run.json"), "--report", Path("again.txt")}), 0);
    EXPECT_EQ(out_.str(), runOutput);
    EXPECT_EQ(ReadBytes(Path("again.txt")), runFile);
    EXPECT_EQ(startUps_, 1);
    // The load time printed with all its digits: a double would have lost some of them.
    EXPECT_EQ(ResultsFromJson(ReadBytes(Path("run.json"))).results.GlLoadSeconds, 1.0L / 3.0L);
}

TEST_F(CliRun, ControlCharactersOfARecordReachTheTerminalEscaped)
{
    // A processor name that would retitle the terminal, clear the screen and start a C1 sequence.
    std::ofstream(Path("fremd.json")) << R"({"CpuScore": 1000, "CpuMHz": 2000, "CpuName": "Evil\u001b]0;owned\u0007\u001b[2J\u009b"})";
    ASSERT_EQ(Run({"--report-from", Path("fremd.json")}), 0) << err_.str();
    const std::string report = out_.str();
    EXPECT_NE(report.find("CPU: Evil\\x1B]0;owned\\x07\\x1B[2J\\u009B @ 2000 MHz\n"), std::string::npos) << report;
    EXPECT_EQ(report.find('\x1B'), std::string::npos);
    EXPECT_EQ(report.find('\x07'), std::string::npos);
    // U+009B as UTF-8 is the two bytes C2 9B, so the search is for both.
    EXPECT_EQ(report.find("\xC2\x9B"), std::string::npos);
}

TEST_F(CliRun, FilesAreComparedByWhatTheyAreNotHowTheyAreWritten)
{
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("r.json"), "--no-store"}), 0);
    const std::string record = ReadBytes(Path("r.json"));
    // A relative link target is resolved from the folder of the link, so this leads to the record
    // beside it.
    fs::create_symlink("r.json", folder_ / "verweis.json");
    // The relative names below are meant from this folder.
    const testing::CurrentFolder here(folder_.string());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The same file is reached by absolute and relative path, by "./", through a link and by way
    // of the parent folder. "neu" does not exist yet, so its two spellings have to be compared
    // without a file to look at. The last case guards the default store even with "--no-store".
    const Case cases[] = {
        {{"--report-from", "r.json", "--report", Path("r.json")}, "--report-from und --report nennen dieselbe Datei"},
        {{"--report-from", Path("r.json"), "--html", "./r.json"}, "--report-from und --html nennen dieselbe Datei"},
        {{"--report-from", "verweis.json", "--report", "r.json"}, "--report-from und --report nennen dieselbe Datei"},
        {{"--run", "ram", "--json", "neu", "--report", "./neu"}, "--json und --report nennen dieselbe Datei"},
        {{"--run", "ram", "--json", "neu", "--html", "../" + folder_.filename().string() + "/neu"}, "--json und --html nennen dieselbe Datei"},
        {{"--run", "ram", "--report", "daten.sqlite", "--db", Path("daten.sqlite")}, "--report und die Ergebnis-Datenbank nennen dieselbe Datei"},
        {{"--run", "ram", "--json", "./daten/ergebnisse.sqlite", "--no-store"}, "--json und die Ergebnis-Datenbank nennen dieselbe Datei"},
    };
    // Without this folder, the last case would name a path in a missing folder, which is a reason
    // for refusal of its own.
    fs::create_directories(folder_ / "daten");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        order_.clear();
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
        // Refused before a test has run, so no measurement is lost on an output that cannot be
        // written.
        EXPECT_TRUE(order_.empty());
        EXPECT_TRUE(out_.str().empty());
    }
    // The record that was also named as an output is unchanged.
    EXPECT_EQ(ReadBytes(Path("r.json")), record);
    EXPECT_FALSE(fs::exists(folder_ / "neu"));
    EXPECT_FALSE(fs::exists(folder_ / "daten.sqlite"));

    // A device is never replaced, so it may take several outputs.
    fs::create_symlink("/dev/null", folder_ / "nichts");
    EXPECT_EQ(Run({"--run", "ram", "--json", "/dev/null", "--report", "nichts", "--no-store"}), 0) << err_.str();
    // The link must still be a link: putting a finished file in its place would have replaced it.
    EXPECT_TRUE(fs::is_symlink(folder_ / "nichts"));
}

TEST_F(CliRun, StopSignalDuringStartUpOrTheDiskTestEndsTheRunAndKeepsNothing)
{
    struct Case {
        const char* name;
        bool inStartUp;  // else in the disk test
        int signal;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"Ctrl+C during start-up", true, SIGINT, {}},
        {"SIGTERM in the disk test", false, SIGTERM, {"cpu Regenbogen", "gpu", "ram 3", "disk /home"}},
    };
    // The originals are copied out first. The wrappers below take their place in the environment
    // and would otherwise call themselves.
    const auto startUp = environment_.startUp;
    const auto disk = environment_.drivers.disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order_.clear();
        environment_.startUp = [&](BenchResults& r, Host& host) {
            startUp(r, host);
            if (c.inStartUp) raise(c.signal);
        };
        // The signal comes after the fake test has set its results, so even a disk test that was
        // as good as finished is dropped with the rest.
        environment_.drivers.disk = [&](BenchResults& r, Host& host, const Options& options) {
            disk(r, host, options);
            raise(c.signal);
        };
        // The shell's convention for an end by signal: 130 for SIGINT, 143 for SIGTERM.
        EXPECT_EQ(Run({"--run", "all", "--json", Path("r.json"), "--report", Path("r.txt")}), 128 + c.signal);
        EXPECT_EQ(order_, c.ran);
        const std::string error = err_.str();
        // Compares from the last "tarvok: " to the end, so nothing may follow this message.
        EXPECT_EQ(error.substr(error.rfind("tarvok: ")),
                  std::string("tarvok: Der Lauf wurde abgebrochen (") + (c.signal == SIGINT ? "Strg+C" : "SIGTERM") +
                      "); was der Test angelegt hatte, ist gelöscht, gespeichert wurde nichts.\n");
        EXPECT_TRUE(out_.str().empty());  // no report
        EXPECT_FALSE(fs::exists(Path("r.json")));
        EXPECT_FALSE(fs::exists(Path("r.txt")));
        EXPECT_FALSE(fs::exists(folder_ / "daten"));  // nothing stored, not even waiting
    }
}

TEST_F(CliRun, MissingTestIsNamedAndTheOthersRun)
{
    // An empty function stands for a test that this build does not have.
    environment_.drivers.gpu = {};
    EXPECT_EQ(Run({"--run", "all"}), 1);
    EXPECT_EQ(order_, (std::vector<std::string>{"cpu Regenbogen", "ram 3", "disk /home"}));
    EXPECT_NE(err_.str().find("Der Test \"Grafikkarte\" (gpu) ist in dieser Version nicht verfügbar."), std::string::npos);
    EXPECT_EQ(out_.str().find("Grafikkarte"), std::string::npos);
    // With one of the four totals missing, the report has no closing evaluation.
    EXPECT_EQ(out_.str().find("Auswertung"), std::string::npos);
}

TEST_F(CliRun, FailedTestEndsOnlyItself)
{
    // The exception is turned into a message and status 1; the disk test that follows still runs
    // and is reported.
    environment_.drivers.ram = [](BenchResults&, Host&, const Options&) { throw std::runtime_error("Speicher kaputt"); };
    EXPECT_EQ(Run({"--run", "ram,disk"}), 1);
    EXPECT_EQ(order_, (std::vector<std::string>{"disk /home"}));
    EXPECT_NE(err_.str().find("Speicher kaputt"), std::string::npos);
    EXPECT_NE(out_.str().find("Laufwerk /home:"), std::string::npos);
}

// "Festplatte voll!" ends the disk test with its message but without its total: the run fails,
// and the record names only what finished.
TEST_F(CliRun, ATestEndingWithoutItsTotalFailsTheRun)
{
    // Returns normally but leaves DiskScore at 0, and that is how the run can tell that the test
    // did not finish.
    environment_.drivers.disk = [](BenchResults& r, Host& host, const Options& options) {
        r.DiskDrive = options.DiskVolume;
        host.ShowMessage("Festplatte voll!");
    };
    EXPECT_EQ(Run({"--run", "ram,disk", "--json", Path("lauf.json")}), 1);
    EXPECT_NE(err_.str().find("Festplatte voll!"), std::string::npos);
    const SavedRecord record = ReadResultsFile(Path("lauf.json"));
    EXPECT_EQ(record.results.RamScore, 1000u);
    EXPECT_EQ(record.results.DiskScore, 0u);
    // The list of tests leaves out the disk, so a reader of the record does not take its 0 for a
    // result.
    EXPECT_EQ(record.tests, (std::vector<std::string>{"ram"}));
}

// A drive without room for the file: "Gesamt" goes on past the refused test and keeps the rest.
TEST_F(CliRun, ARefusedDiskTestFailsTheRunAndTheOthersAreKept)
{
    // Throws before it touches the results, so the record must not name a drive either.
    environment_.drivers.disk = [](BenchResults&, Host&, const Options&) {
        throw DiskSpaceShort("Für die Testdatei (8190 MB) ist auf /home nicht genug Platz: frei 3,2 GB, es bleiben mindestens 1,0 GB frei.");
    };
    // Replaces the default driver, so the log holds just "ram", without the precision.
    environment_.drivers.ram = [this](BenchResults& r, Host&, const Options&) {
        order_.push_back("ram");
        r.RamScore = 1000;
    };
    EXPECT_EQ(Run({"--run", "disk,ram", "--json", Path("lauf.json")}), 1);
    EXPECT_EQ(order_, (std::vector<std::string>{"ram"}));
    EXPECT_NE(err_.str().find("Fehler im Test \"Festplatte\": Für die Testdatei (8190 MB) ist auf /home nicht genug Platz"),
              std::string::npos)
        << err_.str();
    const SavedRecord record = ReadResultsFile(Path("lauf.json"));
    EXPECT_EQ(record.tests, (std::vector<std::string>{"ram"}));
    EXPECT_EQ(record.results.DiskDrive, "");
}

// The memory test sets its total before its stability part fails: the record keeps no trace of it,
// and the record names only the test that finished.
TEST_F(CliRun, AFailedTestLeavesNoTotal)
{
    // Both scores are set before the throw, so the zeros checked below show that the run takes
    // them back.
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) {
        r.RamScore = 1500;
        r.RamLatencyScore = 1500;
        throw std::runtime_error("Stabilitätstest fehlgeschlagen");
    };
    EXPECT_EQ(Run({"--run", "ram,disk", "--json", Path("lauf.json")}), 1);
    const SavedRecord record = ReadResultsFile(Path("lauf.json"));
    EXPECT_EQ(record.results.RamScore, 0u);
    EXPECT_EQ(record.results.RamLatencyScore, 0u);
    EXPECT_EQ(record.results.DiskScore, 800u);
    EXPECT_EQ(record.tests, (std::vector<std::string>{"disk"}));
    // The revisions cover the same tests as the list: the failed one has no entry.
    EXPECT_EQ(record.revisions, (std::map<std::string, int>{{"disk", 1}}));
}

TEST_F(CliRun, BadValuesRunNothingAndWriteNothing)
{
    // A drive that is not mounted, one that is no absolute path, a missing work folder, an output
    // in a missing folder, an output that is a folder, and a missing record.
    const std::vector<std::vector<std::string>> cases = {
        {"--run", "disk", "--drive", "/media/stick"},
        {"--run", "ram", "--drive", "home"},
        {"--run", "cpu", "--workdir", Path("missing")},
        {"--run", "ram", "--json", Path("missing/run.json")},
        {"--run", "ram", "--report", folder_.string()},
        {"--report-from", Path("missing.json"), "--report", Path("r.txt")},
    };
    for (const auto& args : cases) {
        // The fourth argument is the value that differs, so each list needs at least four.
        SCOPED_TRACE(args[3]);
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err_.str().find("tarvok: "), std::string::npos);
        EXPECT_EQ(out_.str(), "");
    }
    // Processor and graphics tests open GL windows.
    environment_.haveDisplay = false;
    EXPECT_EQ(Run({"--run", "gpu", "--json", Path("run.json")}), 2);
    EXPECT_EQ(startUps_, 0);
    EXPECT_TRUE(order_.empty());
    // Nothing at all was created, not even the data folder, which shows that the values are
    // checked before the store is opened.
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(CliRun, MemoryAndDiskNeedNoDisplay)
{
    environment_.haveDisplay = false;
    // The slash at the end is dropped: the driver gets "/home", as the volume list spells it.
    EXPECT_EQ(Run({"--run", "ram,disk", "--drive", "/home/"}), 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"ram 3", "disk /home"}));
}

TEST_F(CliRun, DriveDefaultsToTheVolumeOfTheCurrentFolder)
{
    // Not in the volume list, so the run falls back to "/", the first one there.
    environment_.currentVolume = "/mnt/elsewhere";
    EXPECT_EQ(Run({"--run", "disk"}), 0);
    environment_.volumes.clear();
    EXPECT_EQ(Run({"--run", "disk"}), 2);
    // Holds one entry, because the second call had no volume left and was refused before the test.
    EXPECT_EQ(order_, (std::vector<std::string>{"disk /"}));
}

TEST_F(CliRun, ReportFromRefusesABrokenRecord)
{
    // A string where a number belongs. The message names the field, and the report file is not
    // begun.
    std::ofstream(Path("bad.json")) << R"({"RamScore": "viel"})";
    EXPECT_EQ(Run({"--report-from", Path("bad.json"), "--report", Path("r.txt")}), 2);
    EXPECT_NE(err_.str().find("RamScore"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("r.txt")));
}

TEST_F(CliRun, RunsAreStoredAndListedNewestFirst)
{
    ASSERT_EQ(Run({"--run", "ram"}), 0);
    EXPECT_NE(err_.str().find("Gespeichert als Lauf 1\n"), std::string::npos) << err_.str();
    ASSERT_EQ(Run({"--run", "ram,disk"}), 0);
    EXPECT_NE(err_.str().find("Gespeichert als Lauf 2\n"), std::string::npos);
    ASSERT_EQ(Run({"--run", "ram", "--no-store"}), 0);
    // Without the store there is no number to announce; the listing below confirms that there is
    // no run 3.
    EXPECT_EQ(err_.str().find("Gespeichert"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder_ / "daten" / "ergebnisse.sqlite"));

    ASSERT_EQ(Run({"--history"}), 0);
    const std::string history = out_.str();
    // The line break and the padding tie the search to the start of a row, so a 2 inside a date or
    // score does not match.
    const std::size_t second = history.find("\n     2  ");
    const std::size_t first = history.find("\n     1  ");
    ASSERT_NE(second, std::string::npos) << history;
    EXPECT_LT(second, first);
    // The machine is shown by its name and the first six characters of its hash.
    EXPECT_NE(history.find("prüfstand (012345)"), std::string::npos);
    EXPECT_NE(history.find("ram,disk"), std::string::npos);
    EXPECT_EQ(history.find("\n     3  "), std::string::npos);

    ASSERT_EQ(Run({"--history", "--limit", "1"}), 0);
    // The limit keeps the newest runs, so run 1 is the one to go.
    EXPECT_EQ(out_.str().find("\n     1  "), std::string::npos);
    ASSERT_EQ(Run({"--history", "--machine", "anderer"}), 0);
    EXPECT_NE(out_.str().find("(keine gespeicherten Läufe)"), std::string::npos);
    EXPECT_EQ(Run({"--history", "--db", "postgresql://x:geheim@h/d"}), 2);
    // The error message must not repeat the password from the address.
    EXPECT_EQ(err_.str().find("geheim"), std::string::npos);
}

TEST_F(CliRun, RankingListsTheStoresMachinesByTheirBest)
{
    // Each run is stored under the machine set at that time, which puts three machines into one
    // store.
    environment_.machine = {"labor-1", "aaaaaa0000000000", "Linux 6.1"};
    ASSERT_EQ(Run({"--run", "ram"}), 0);
    environment_.machine = {"labor-2", "cccccc0000000000", "Linux 6.1"};
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) { r.RamScore = 1500; };
    ASSERT_EQ(Run({"--run", "ram"}), 0);
    environment_.machine = {"prüfstand", "0123456789abcdef", "Linux 6.1"};
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) { r.RamScore = 1200; };
    ASSERT_EQ(Run({"--run", "ram"}), 0);

    ASSERT_EQ(Run({"--ranking", "--test", "RAM"}), 0);
    const std::string table = out_.str();
    const std::size_t first = table.find("  1.   labor-2 (cccccc)");
    // The star marks the machine that asks, here the last one set.
    const std::size_t second = table.find("  2. * prüfstand (012345)");
    const std::size_t third = table.find("  3.   labor-1 (aaaaaa)");
    ASSERT_NE(first, std::string::npos) << table;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The percentages take the asking machine's 1200 as 100: 1500 gives 125,0 % and 1000 gives
    // 83,3 %.
    EXPECT_NE(table.find("1500   125,0 %\n"), std::string::npos) << table;
    EXPECT_NE(table.find("1000    83,3 %\n"), std::string::npos) << table;

    // Without "--test" the overall rating is ranked, and none of these runs has one, since only
    // the RAM test ran.
    ASSERT_EQ(Run({"--ranking"}), 0);
    EXPECT_NE(out_.str().find("(keine gespeicherten Läufe mit einem Wert für Gesamt-Leistung)"), std::string::npos);
}

TEST_F(CliRun, RunsTravelAsRecordsFromOneStoreIntoAnother)
{
    // Two machines store a run each; their records go out with --export and into a fresh store.
    // Totals follow from their parts, as a record taken in must show.
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) { r.RamScore = r.RamThroughputScore = r.RamLatencyScore = 1000; };
    // Writes the run to a file and to the store, so the same run can arrive below by two ways.
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("eigener.json")}), 0);
    const SavedRecord own = ReadResultsFile(Path("eigener.json"));
    EXPECT_EQ(own.origin.hostName, "prüfstand");
    EXPECT_EQ(own.origin.machineHash, "0123456789abcdef");
    EXPECT_FALSE(own.origin.timeUtc.empty());
    EXPECT_FALSE(own.runId.empty());
    environment_.machine = {"labor-2", "cccccc0000000000", "Linux 6.6"};
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) { r.RamScore = r.RamThroughputScore = r.RamLatencyScore = 1500; };
    ASSERT_EQ(Run({"--run", "ram"}), 0);
    ASSERT_EQ(Run({"--export", Path("ausfuhr")}), 0);
    EXPECT_NE(err_.str().find("2 Läufe nach "), std::string::npos) << err_.str();
    std::string first;
    std::string second;
    // The order of a folder listing is not fixed, so the two files are told apart by the host name
    // inside them.
    for (const auto& entry : fs::directory_iterator(folder_ / "ausfuhr")) {
        const std::string host = ReadResultsFile(entry.path().string()).origin.hostName;
        (host == "prüfstand" ? first : second) = entry.path().string();
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    // The other store: each run under its own machine; a second import stores nothing new.
    environment_.machine = {"büro", "dddddd0000000000", "Linux 6.1"};
    const std::string other = Path("anderer.sqlite");
    // The numbers follow the order of the arguments, and the new store starts again at 1.
    ASSERT_EQ(Run({"--import", first, second, "--db", other}), 0) << err_.str();
    EXPECT_NE(err_.str().find(first + ": gespeichert als Lauf 1 (prüfstand (012345))"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(second + ": gespeichert als Lauf 2 (labor-2 (cccccc))"), std::string::npos) << err_.str();
    // "eigener.json" is another file than the exported one but holds the same run, so it is
    // recognised as run 1 and skipped. A skipped run is no failure: the status stays 0.
    ASSERT_EQ(Run({"--import", Path("eigener.json"), second, "--db", other}), 0) << err_.str();
    EXPECT_NE(err_.str().find(": schon gespeichert als Lauf 1 (prüfstand (012345)), übersprungen"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(": schon gespeichert als Lauf 2 (labor-2 (cccccc)), übersprungen"), std::string::npos) << err_.str();

    ASSERT_EQ(Run({"--ranking", "--test", "ram", "--db", other}), 0);
    const std::string ranking = out_.str();
    EXPECT_NE(ranking.find("  1.   labor-2 (cccccc)"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("  2.   prüfstand (012345)"), std::string::npos) << ranking;
    // The machine that asks has no run in this store, so no row is starred and the note says why.
    EXPECT_NE(ranking.find("Von diesem Rechner ist kein Wert für RAM gespeichert"), std::string::npos) << ranking;
    // The exported record reads as a report.
    ASSERT_EQ(Run({"--report-from", second}), 0);
    EXPECT_NE(out_.str().find("1500"), std::string::npos);
}

TEST_F(CliRun, AnImportedRecordMustNameItsMachine)
{
    // Filled only with results and a processor name, so the origin stays empty.
    WriteResultsFile(Path("alt.json"), SavedRecord{BenchResults{}, "CPU"});
    std::ofstream(Path("kaputt.json")) << "{kaputt";
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) { r.RamScore = r.RamThroughputScore = r.RamLatencyScore = 1000; };
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("gut.json"), "--no-store"}), 0);
    // The good record stands last to show that the two refused ones do not stop the import. The
    // status is still 1, and they use up no run number.
    EXPECT_EQ(Run({"--import", Path("alt.json"), Path("kaputt.json"), Path("gut.json")}), 1);
    EXPECT_NE(err_.str().find("alt.json: nicht übernommen: Der Datensatz nennt seinen Rechner nicht"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("kaputt.json: nicht übernommen: "), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("gut.json: gespeichert als Lauf 1"), std::string::npos) << err_.str();
}

TEST_F(CliRun, CompareTakesIdsAndFiles)
{
    ASSERT_EQ(Run({"--run", "ram"}), 0);
    // Against the stored 1000 in both places this gives +100 or 10,0 % for the total and +200 or
    // 20,0 % for the latency.
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) {
        r.RamScore = 1100;
        r.RamLatencyScore = 1200;
    };
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("neu.json"), "--no-store"}), 0);

    // One side comes from the store and the other from a file; the heading names each in its own
    // way.
    ASSERT_EQ(Run({"--compare", "1", Path("neu.json")}), 0);
    const std::string table = out_.str();
    EXPECT_NE(table.find("A: Lauf 1 ("), std::string::npos) << table;
    EXPECT_NE(table.find("B: " + Path("neu.json")), std::string::npos);
    // With no other stored run of this machine and single runs on both sides, nothing can tell
    // whether the difference is real; the verdict says so on the total's line.
    EXPECT_NE(table.find("RAM                                      1000           1100      +100   +10,0 %  Streuung unbekannt – "), std::string::npos)
        << table;
    EXPECT_NE(table.find("  Zugriffszeit" + std::string(27, ' ') + "1000           1200      +200   +20,0 %\n"), std::string::npos) << table;
    // What neither run measured is named so, not set as 0 against 0.
    EXPECT_NE(table.find("Prozessor                      nicht gemessen nicht gemessen         -         -\n"), std::string::npos) << table;
    EXPECT_NE(table.find("Gesamtwertung                  nicht gemessen nicht gemessen         -         -\n"), std::string::npos) << table;

    // An unknown number is refused before a table is begun, so the output stays empty.
    EXPECT_EQ(Run({"--compare", "1", "99"}), 2);
    EXPECT_NE(err_.str().find("Einen Lauf 99 gibt es in der Ergebnis-Datenbank nicht"), std::string::npos) << err_.str();
    EXPECT_TRUE(out_.str().empty());
    EXPECT_EQ(Run({"--compare", Path("fehlt.json"), "1"}), 2);
}

// A machine whose Quicksort runs at two speeds: the findings of a run and the history say so, the
// history marks the runs of the slow state, and a verdict between the states names them.
TEST_F(CliRun, AMachineWithTwoSpeedsIsNamedOnItsHistoryAndItsSlowRunsMarked)
{
    int pass = 0;
    environment_.drivers.cpu = [&pass](BenchResults& r, Host&, const Options&) {
        // One score for each run. The test makes exactly six runs, so another run needs another
        // entry.
        static constexpr std::uint32_t kQuicksort[] = {4000, 2000, 4100, 1950, 2050, 3980};
        r.QuicksortScore = kQuicksort[pass];
        r.CpuScore = kQuicksort[pass];
        r.ZipScore = r.ImageScore = r.FractalScore = r.MysticWaveScore = r.Mp3Score = 3000;
        // Kind readings before and after each workload, a little different in every run.
        for (int reading = 0; reading < 12; ++reading) r.Series.KindReferenceCpuUs.push_back(1000 + 10 * reading + pass);
        ++pass;
    };
    for (int run = 0; run < 5; ++run) ASSERT_EQ(Run({"--run", "cpu"}), 0) << err_.str();
    // Run 5 is judged against the four before it: 2000 and 1950 lie around 1975, 4000 and 4100
    // around 4050. Its own 2050 belongs to the lower group.
    EXPECT_NE(err_.str().find("Dieser Rechner rechnet zeitweise langsamer: Quicksort lag in 2 seiner 4 früheren Läufe bei etwa 1975 Punkten, "
                              "in den anderen bei etwa 4050. Dieser Lauf (2050) gehört zu den langsamen und wird mit ihnen verglichen."),
              std::string::npos)
        << err_.str();

    ASSERT_EQ(Run({"--history"}), 0);
    const std::string history = out_.str();
    // The history counts run 5 as well, so the slow state now has three runs, 1950, 2000 and 2050,
    // and its middle moves to 2000.
    EXPECT_NE(history.find("Dieser Rechner rechnet zeitweise langsamer: Quicksort lag in 3 seiner letzten 5 Läufe bei etwa 2000 Punkten, "
                           "in den anderen bei etwa 4050.\n"),
              std::string::npos)
        << history;
    // Cuts out the row with this number, without its line break, so that ends_with can test the
    // mark at its end. A number that is not listed gives an empty string.
    const auto row = [&](int id) {
        const std::size_t start = history.find("\n     " + std::to_string(id) + "  ");
        return start == std::string::npos ? std::string() : history.substr(start + 1, history.find('\n', start + 1) - start - 1);
    };
    for (const int slow : {2, 4, 5}) EXPECT_TRUE(row(slow).ends_with("  langsamer Zustand: Quicksort")) << row(slow);
    for (const int fast : {1, 3}) EXPECT_EQ(row(fast).find("langsamer Zustand"), std::string::npos) << row(fast);

    // Run 6 against run 2: the other runs' sessions lie in two states, each with its own spread.
    ASSERT_EQ(Run({"--run", "cpu"}), 0);
    // A is run 6 with 3980 and B is run 5 with 2050, one from each state.
    ASSERT_EQ(Run({"--compare", "6", "5"}), 0);
    EXPECT_NE(out_.str().find("gewertet wird die Streuung in jedem Zustand; A lief im schnellen, B im langsamen Zustand"), std::string::npos)
        << out_.str();
}

TEST_F(CliRun, RepeatedRunsReportTheMedianRunAndFlagSpread)
{
    int pass = 0;
    environment_.drivers.ram = [&pass](BenchResults& r, Host&, const Options&) {
        // The middle score, 1050, comes from the third run, so the report and the file have to
        // come from there. The spread is highest less lowest over the median: 100 / 1050 is 9,5 %,
        // above the 5 % mark.
        static constexpr std::uint32_t kScores[] = {1000, 1100, 1050};
        r.RamScore = kScores[pass % 3];
        // Gives 500, 501 and 502: a spread of 2 / 501, or 0,4 %, which gets no remark.
        r.RamThroughputScore = 500 + static_cast<std::uint32_t>(pass);  // spreads less than 5 %
        ++pass;
    };
    ASSERT_EQ(Run({"--run", "ram", "--repeat", "3", "--json", Path("r.json")}), 0);
    EXPECT_EQ(pass, 3);
    // The passes share one start-up.
    EXPECT_EQ(startUps_, 1);
    const std::string err = err_.str();
    EXPECT_NE(err.find("Durchgang 3 von 3"), std::string::npos);
    EXPECT_NE(err.find("Wiederholte Messung: 3 Durchgänge; Bericht und Ergebnis von Durchgang 3"), std::string::npos) << err;
    EXPECT_NE(err.find("RAM                                 1050,0     9,5 %   schwankt mehr als 5 %\n"), std::string::npos) << err;
    EXPECT_NE(err.find("  Durchsatz                          501,0     0,4 %\n"), std::string::npos) << err;
    EXPECT_EQ(ResultsFromJson(ReadBytes(Path("r.json"))).results.RamScore, 1050u);
    EXPECT_NE(out_.str().find("Gesamt                                   1050"), std::string::npos);

    ASSERT_EQ(Run({"--history"}), 0);
    // Each pass is stored as a run of its own, not just the median.
    EXPECT_NE(out_.str().find("\n     3  "), std::string::npos);
}

TEST_F(CliRun, VersionAndUnknownOptions)
{
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out_.str(), "Tarvok 9.4\n");
    // Thrown by the parser inside Run, before RunCli is reached. In the program
    // MaybeRunCommandLine turns such an error into status 2, as the next test shows.
    EXPECT_THROW(Run({"--history", "--lmit", "3"}), UsageError);
}

TEST_F(CliRun, HelpAndReportFromNeedNoApplication)
{
    std::vector<std::string> args = {"tarvok", "--help"};
    std::vector<char*> argv;
    // argv points into the strings of args, so it has to be cleared and filled again after each
    // new assignment to args.
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::optional<int>(0));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("--report-from"), std::string::npos);

    std::ofstream(Path("r.json")) << R"({"RamScore": 7, "RamLatency": 12000})";
    args = {"tarvok", "--report-from", Path("r.json")};
    argv.clear();
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::optional<int>(0));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Gesamt                                   7\n"),
              std::string::npos);
    // The text report was made without a Qt application object.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);

    args = {"tarvok", "--run", "everything"};
    argv.clear();
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStderr();
    // A usage error is printed and returned as a status here; it does not leave the function as an
    // exception.
    EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::optional<int>(2));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("everything"), std::string::npos);

    args = {"tarvok", "-platform", "offscreen"};
    argv.clear();
    for (std::string& arg : args) argv.push_back(arg.data());
    // No value means that the command line is not for the terminal, and the caller goes on to the
    // window. That differs from status 0, which ends the program.
    EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::nullopt);

    // A mistyped option alone no longer opens the window: the usage and status 2.
    args = {"tarvok", "--histroy"};
    argv.clear();
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::optional<int>(2));
    const std::string refused = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 tests for the beginning of the text: the message comes
    // first and the usage right after it.
    EXPECT_EQ(refused.rfind("tarvok: Unbekannte Option \"--histroy\" (siehe tarvok --help). Meinten Sie --history?\nAufruf:\n", 0), 0u)
        << refused;
    EXPECT_NE(refused.find("  tarvok --help                   zeigt diese Hilfe\n"), std::string::npos) << refused;
    // The usage after an error is the short one, without the details that the full help gives on
    // the tests.
    EXPECT_EQ(refused.find("Tests für --run"), std::string::npos) << refused;
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(CliRun, ConditionsAreNamedBeforeEachTestAndKeptInTheRecordBesideAnUnchangedReport)
{
    // Copied here and captured by value, since the member it came from is replaced in the next
    // statement.
    const auto startUp = environment_.startUp;
    environment_.startUp = [startUp](BenchResults& r, Host& host) {
        startUp(r, host);
        // Known from the start-up on, yet the check is expected to receive it only for the
        // graphics test.
        r.GpuRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    };
    const Finding vm{"virtual-machine", Severity::Hint, "Der Rechner ist eine virtuelle Maschine."};
    const Finding software{"software-renderer", Severity::Warning, "OpenGL zeichnet in Software."};
    std::vector<std::uint64_t> blocks;
    // Logs into the same list as the drivers, so that the order of checks and tests can be
    // compared in one go. The warning is returned only when the request names a renderer.
    environment_.checkConditions = [&](const ConditionRequest& request) {
        order_.push_back("check");
        blocks.push_back(request.memoryBlockBytes);
        return request.renderer.empty() ? std::vector<Finding>{vm} : std::vector<Finding>{software, vm};
    };

    ASSERT_EQ(Run({"--run", "all", "--stability", "ram", "--json", Path("run.json")}), 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"check", "cpu Regenbogen", "check", "gpu", "check", "ram 3 stable",
                                                "check", "disk /home"}));
    // The stability part's first block: the physical memory, capped at 512 MB.
    EXPECT_EQ(blocks, (std::vector<std::uint64_t>{0, 0, 536870912u, 0}));
    const std::string progress = err_.str();
    const std::size_t named = progress.find("Messbedingungen vor dem Test \"Prozessor\":\n"
                                            "  Hinweis: Der Rechner ist eine virtuelle Maschine.\n");
    // The conditions have to be named before the test shows its first caption.
    EXPECT_LT(named, progress.find("CPU-Benchmark läuft...")) << progress;
    EXPECT_NE(progress.find("Messbedingungen vor dem Test \"Grafikkarte\":\n  Warnung: OpenGL zeichnet in Software.\n"
                            "  Hinweis: Der Rechner ist eine virtuelle Maschine.\n"),
              std::string::npos)
        << progress;

    const std::string report = out_.str();
    const SavedRecord saved = ResultsFromJson(ReadBytes(Path("run.json")));
    EXPECT_EQ(saved.conditions, (ConditionsByTest{{"cpu", {vm}}, {"gpu", {software, vm}}, {"ram", {vm}}, {"disk", {vm}}}));
    ASSERT_EQ(Run({"--report-from", Path("run.json")}), 0);
    // The findings are in the record, but the report made from it is the same as the one from the
    // run.
    EXPECT_EQ(out_.str(), report);
}

// Records what a test shows in the progress window.
class RecordingProgressWindow final : public ProgressDisplay {
public:
    explicit RecordingProgressWindow(std::vector<std::string>& log) : log_(log) {}
    void Show(const std::string& caption) override { log_.push_back("show " + caption); }
    void SetCaption(const std::string& caption) override { log_.push_back("caption " + caption); }
    void Hide() override { log_.push_back("hide"); }
    void ShowPicture(const Picture& picture) override
    {
        log_.push_back("picture " + std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
    }

private:
    // Belongs to the test, which reads it after the window is gone.
    std::vector<std::string>& log_;
};

TEST_F(CliRun, WithADisplayTheProgressWindowShowsWhatTheTestShows)
{
    struct Case {
        const char* name;
        bool display;
        const char* tests;
        int windowsMade;
        std::vector<std::string> shown;
    };
    // The second case must not make a window at all, so it uses the memory test, which runs
    // without a display.
    const Case cases[] = {
        {"processor test", true, "cpu", 1,
         {"show CPU-Benchmark läuft...", "picture 3x2", "caption CPU-Stabilitätstest läuft...", "hide"}},
        {"no display", false, "ram", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        int made = 0;
        environment_.haveDisplay = c.display;
        // Counts how often a window is asked for and gives each the same log.
        environment_.makeProgressWindow = [&] {
            ++made;
            return std::make_unique<RecordingProgressWindow>(shown);
        };
        ASSERT_EQ(Run({"--run", c.tests, "--no-store"}), 0);
        EXPECT_EQ(made, c.windowsMade);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(CliRun, AfterTheDiskTestTheDrivesRatesAndTheCeilingAreNamed)
{
    // The limit of 2000 MB/s is the rate 2000000 in the cases below.
    const std::string ceiling = "Das Laufwerk ist schneller, als der Festplatten-Test messen kann (2000 MB/s je Block); "
                                "die Punkte sind an ihrer Obergrenze.";
    struct Case {
        const char* name;
        // These block rates stop at the ceiling and decide whether the notice appears. The device
        // rates are measured over all blocks and may lie above it.
        std::uint32_t writeRate, readRate;
        double deviceWrite, deviceRead;
        std::string printed;
        bool onCeiling;
    };
    // A tie such as 1512,25 is printed as 1512,2. One of the two rates on the ceiling is enough
    // for the notice, and a device read rate of 0 leaves the reading part out of the line.
    const Case cases[] = {
        {"below the ceiling", 1500000, 1800000, 1512.25, 1790.0,
         "Durchsatz des Laufwerks über alle Blöcke: Schreiben 1512,2 MB/s, Lesen 1790,0 MB/s\n", false},
        {"read median on the ceiling", 1500000, 2000000, 1512.25, 4210.5,
         "Durchsatz des Laufwerks über alle Blöcke: Schreiben 1512,2 MB/s, Lesen 4210,5 MB/s\n" + ceiling + "\n", true},
        {"no read phase, on the ceiling", 2000000, 2000000, 3100.0, 0.0,
         "Durchsatz des Laufwerks über alle Blöcke: Schreiben 3100,0 MB/s\n" + ceiling + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment_.drivers.disk = [&c](BenchResults& r, Host& host, const Options&) {
            r.DiskScore = 800;
            r.DiskWriteRate = c.writeRate;
            r.DiskReadRate = c.readRate;
            r.DiskDeviceWriteMBs = c.deviceWrite;
            r.DiskDeviceReadMBs = c.deviceRead;
            // Prints the score line behind which the rates are expected.
            host.ShowScore(ResultButton::Disk, 800);
        };
        ASSERT_EQ(Run({"--run", "disk", "--no-store", "--json", Path("disk.json")}), 0);
        const std::string after = "Festplatte: 800 Punkte\n";
        const std::string progress = err_.str();
        ASSERT_NE(progress.find(after), std::string::npos) << progress;
        // Compares the text directly behind the score line, so nothing may come between them.
        EXPECT_EQ(progress.substr(progress.find(after) + after.size(), c.printed.size()), c.printed) << progress;
        // The notice is also a finding of the disk test in the record.
        const SavedRecord saved = ResultsFromJson(ReadBytes(Path("disk.json")));
        // Below the ceiling the record must hold no entry for the disk test, not an empty one.
        const ConditionsByTest expected =
            c.onCeiling ? ConditionsByTest{{"disk", {Finding{"disk-ceiling", Severity::Hint, ceiling}}}} : ConditionsByTest{};
        EXPECT_EQ(saved.conditions, expected);
    }
}

// ---- The results store seen from the terminal -----------------------------------------------------

mode_t ModeOf(const fs::path& path)
{
    // lstat looks at the entry itself and does not follow a link. A path that cannot be read gives
    // 0, which matches none of the expected rights.
    struct stat seen {};
    return ::lstat(path.c_str(), &seen) == 0 ? seen.st_mode & 07777 : 0;
}

TEST_F(CliRun, HistoryAndCompareOfAStoreThatIsNotThereCreateNothing)
{
    // An address in a missing folder for both reading commands, then the default store, which does
    // not exist yet either.
    const std::vector<std::vector<std::string>> lines{{"--history", "--db", Path("fehlt/x.sqlite")},
                                                      {"--compare", "1", "2", "--db", Path("fehlt/x.sqlite")},
                                                      {"--history"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.front() + " " + line.back());
        EXPECT_EQ(Run(line), 2);
        EXPECT_NE(err_.str().find("gibt es keine Ergebnis-Datenbank"), std::string::npos) << err_.str();
        EXPECT_TRUE(out_.str().empty()) << out_.str();
    }
    // Reading commands may not leave a new folder or an empty store behind.
    EXPECT_FALSE(fs::exists(Path("fehlt")));
    EXPECT_FALSE(fs::exists(folder_ / "daten"));
}

TEST_F(CliRun, DbNamingAFolderIsAUsageErrorAndFoldersThatExistKeepTheirRights)
{
    fs::create_directory(Path("geteilt"));
    // Set explicitly, so the checks below do not depend on the umask of the caller.
    fs::permissions(Path("geteilt"), fs::perms(0755));
    fs::permissions(folder_, fs::perms(0755));
    // With and without the slash at the end, for writing and for reading.
    const std::vector<std::vector<std::string>> lines{{"--run", "ram", "--db", Path("geteilt")},
                                                      {"--run", "ram", "--db", Path("geteilt") + "/"},
                                                      {"--history", "--db", Path("geteilt")}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.front() + " " + line.back());
        EXPECT_EQ(Run(line), 2);
        EXPECT_NE(err_.str().find("nennt einen Ordner"), std::string::npos) << err_.str();
    }
    EXPECT_TRUE(order_.empty());
    EXPECT_TRUE(fs::is_empty(Path("geteilt")));
    EXPECT_EQ(ModeOf(folder_), 0755u);

    ASSERT_EQ(Run({"--run", "ram", "--db", Path("geteilt/x.sqlite")}), 0);
    ASSERT_EQ(Run({"--history", "--db", Path("geteilt/x.sqlite")}), 0);
    // The folder was there before and keeps its rights, while the store file the program made
    // itself is for its owner only.
    EXPECT_EQ(ModeOf(Path("geteilt")), 0755u);
    EXPECT_EQ(ModeOf(Path("geteilt/x.sqlite")), 0600u);
}

TEST_F(CliRun, ARunNeitherStoreNorSpoolTakesExitsOneAndItsFilesAreStillWritten)
{
    testing::SmallFileSystem disk((folder_ / "voll").string(), "512k");
    // Such a file system cannot be set up everywhere; the test is then skipped with the reason and
    // not failed.
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    // With no space left, neither the store nor the queue beside it can take the run.
    disk.Fill();
    // The files go to the ordinary test folder, so they can be written although the store cannot.
    EXPECT_EQ(Run({"--run", "ram", "--db", disk.Path() + "/ergebnisse.sqlite", "--json", Path("r.json"), "--report", Path("r.txt")}), 1);
    const std::string err = err_.str();
    EXPECT_NE(err.find("Kein Platz auf dem Datenträger"), std::string::npos) << err;
    // The message is to be the program's own; the database's English wording must not come
    // through.
    EXPECT_EQ(err.find("disk is full"), std::string::npos) << err;
    EXPECT_EQ(err.find("Unable"), std::string::npos) << err;
    EXPECT_NE(err.find(disk.Path() + "/ergebnisse.sqlite.warteschlange"), std::string::npos) << err;
    // The run must not be reported as waiting when the queue could not take it.
    EXPECT_EQ(err.find("wartet in"), std::string::npos) << err;
    EXPECT_EQ(ResultsFromJson(ReadBytes(Path("r.json"))).results.RamScore, 1000u);
    EXPECT_NE(ReadBytes(Path("r.txt")).find("RAM"), std::string::npos);
}

TEST_F(CliRun, WaitingRunsMovedInAreNamedAndTheJsonCarriesTheStoredRunsId)
{
    // An empty address gives the default store in the data folder, the same one that Run uses
    // below.
    const StoreLocation location = ParseStoreAddress("", environment_.dataFolder);
    RunSpool spool(location.spoolFolder);
    // Puts two runs into the queue, as if they had found the store unavailable.
    for (const std::uint32_t score : {1u, 2u}) {
        SavedRecord waiting;
        waiting.results.RamScore = score;
        spool.Put(StoredRunOf(waiting, "ram", environment_.machine, "2026-12-14T10:00:00Z"));
    }
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("r.json")}), 0);
    // The waiting runs go in first and take the numbers 1 and 2, so the new run becomes number 3.
    EXPECT_NE(err_.str().find("2 wartende Läufe übernommen: Nr. 1, 2\nGespeichert als Lauf 3\n"), std::string::npos) << err_.str();
    const auto stored = ResultsStore(location, StoreAccess::Read).Load(3);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->runId.empty());
    // The file and the store have to carry the same id, or a later import of the file would not be
    // recognised as the stored run.
    EXPECT_EQ(ResultsFromJson(ReadBytes(Path("r.json"))).runId, stored->runId);
}

// Processor workloads that only set their scores, for the real processor test driver.
CpuWorkloads QuietWorkloads()
{
    CpuWorkloads w;
    w.quicksort = [](BenchResults& r) { r.QuicksortScore = 100; };
    w.zip = [](BenchResults& r) { r.ZipScore = 200; };
    w.image = [](BenchResults& r, Host&, const Options&) { r.ImageScore = 300; };
    w.fractal = [](BenchResults& r) { r.FractalScore = 400; };
    w.mysticWave = [](BenchResults& r, Host&) { r.MysticWaveScore = 500; };
    w.mp3 = [](BenchResults& r) { r.Mp3Score = 600; };
    return w;
}

// The processor test as the program runs it, on a fake clock, with a reference that slowed by
// 37 % over Quicksort and was back before ZIP: the finding names Quicksort alone, goes to standard
// error after the test and into the record beside the conditions check's; the report stays.
TEST_F(CliRun, AReferenceThatSlowedOverQuicksortFlagsTheProcessorTestAndNamesIt)
{
    // Declared before the object that installs it, so the clock is still alive when that one is
    // destroyed.
    testing::FakeTickSource ticks;
    const ScopedTickSource clock(ticks);
    environment_.drivers.cpu = [](BenchResults& r, Host& host, const Options& options) {
        RunCpuBenchmarkWith(r, host, options, QuietWorkloads());
    };
    const Finding vm{"virtual-machine", Severity::Hint, "Der Rechner ist eine virtuelle Maschine."};
    environment_.checkConditions = [&vm](const ConditionRequest&) { return std::vector<Finding>{vm}; };

    // A run without the scripted reference gives the report that the second run must repeat.
    ASSERT_EQ(Run({"--run", "cpu", "--no-store"}), 0);
    const std::string reportWithoutReference = out_.str();

    // Two readings for each of the six workloads, before and after. The pair 1000 and 1370
    // encloses Quicksort, which is the 37 % of the finding; ZIP's pair, 1001 and 1000, is even
    // again.
    const std::vector<double> readings = {1000, 1370, 1001, 1000, 999, 1002, 1000, 1001, 1000, 1000, 1003, 1000};
    // The second list holds the readings for the single processors, which the record keeps in a
    // series of its own.
    testing::ScriptedSpeedReference reference(readings, {1000, 1020});
    const ScopedSpeedReference installed(reference);
    ASSERT_EQ(Run({"--run", "cpu", "--no-store", "--json", Path("cpu.json")}), 0);

    const Finding slowed{"speed-reference", Severity::Warning,
                         "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um 37 %): "
                         "Die Prozessor-Punkte sind unsicher. Betroffen: Quicksort."};
    const std::string progress = err_.str();
    const std::size_t named = progress.find("Geschwindigkeits-Referenz im Test \"Prozessor\":\n  Warnung: " + slowed.text + "\n");
    EXPECT_NE(named, std::string::npos) << progress;
    // The finding needs the readings of the whole test, so it comes after the score.
    EXPECT_GT(named, progress.find("Prozessor: 405 Punkte")) << progress;
    const SavedRecord saved = ResultsFromJson(ReadBytes(Path("cpu.json")));
    // The finding of the check made before the test stands first, the one of the reference behind
    // it.
    EXPECT_EQ(saved.conditions, (ConditionsByTest{{"cpu", {vm, slowed}}}));
    EXPECT_EQ(saved.results.Series.SpeedReferenceCpuUs, readings);
    EXPECT_EQ(saved.results.Series.SpeedReferenceProcessorsUs, (std::vector<double>{1000, 1020}));
    EXPECT_EQ(out_.str(), reportWithoutReference);
}

TEST_F(CliRun, AnEvenReferenceAddsNothing)
{
    // Highest and lowest differ by 32 in about 4000, less than 1 %, which is no reason for a
    // finding.
    testing::ScriptedSpeedReference reference({4012, 4030, 4021, 3998});
    const ScopedSpeedReference installed(reference);
    environment_.drivers.ram = [](BenchResults& r, Host&, const Options&) {
        // Each call takes one reading before its work and one after, so the two calls use up the
        // four in order.
        BetweenReferenceReadings(r.Series.SpeedReferenceRamUs, [&r] { r.RamScore = 1000; });
        BetweenReferenceReadings(r.Series.SpeedReferenceRamUs, [] {});
    };
    ASSERT_EQ(Run({"--run", "ram", "--no-store", "--json", Path("ram.json")}), 0);
    EXPECT_EQ(err_.str().find("Geschwindigkeits-Referenz"), std::string::npos) << err_.str();
    const SavedRecord saved = ResultsFromJson(ReadBytes(Path("ram.json")));
    EXPECT_TRUE(saved.conditions.empty());
    EXPECT_EQ(saved.results.Series.SpeedReferenceRamUs, (std::vector<double>{4012, 4030, 4021, 3998}));
}

// A RAM test whose totals come from a list, one a run; runs listed in `slowed` read a reference
// that slowed by half over the latency passes.
TestDriver ScriptedRam(std::vector<std::uint32_t> scores, std::vector<int> slowed, int& pass)
{
    return [scores, slowed, &pass](BenchResults& r, Host&, const Options&) {
        // The list starts again when it is used up, so two scores are enough to alternate.
        r.RamScore = scores[static_cast<std::size_t>(pass) % scores.size()];
        // Runs are listed from 1, while the counter starts at 0.
        const bool slow = std::find(slowed.begin(), slowed.end(), pass + 1) != slowed.end();
        r.Series.SpeedReferenceRamUs = {1000, 1000, 1000, slow ? 1500.0 : 1000.0};
        ++pass;
    };
}

TEST_F(CliRun, RepeatAutoStopsWhenEveryTotalIsWithinThreePerCent)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> scores;
        std::vector<std::string> args;
        int runs;
        std::vector<std::string> lines;
    };
    // The deviation is the sample's, taken over the mean: 1000, 1010 and 1005 give 5 / 1005 or 0,5
    // %. The first two already agree, but at least three runs are made. Alternating 1000 and 1200
    // gives 115 / 1100 or 10,5 % after four runs, so only the cap ends it.
    const Case cases[] = {
        {"three agree", {1000, 1010, 1005}, {}, 3,
         {"Wiederholte Messung bis 3 %: 3 Durchgänge; Bericht und Ergebnis von Durchgang 3",
          "Die relative Standardabweichung jeder Gesamtpunktzahl liegt bei höchstens 3 %.",
          "RAM               1005,0       0,5 %   erreicht", "Die Geschwindigkeits-Referenz hat keinen Durchgang markiert."}},
        // 3,4 % after three runs, 3,0 % after the fourth.
        {"a fourth run settles it", {1000, 1060, 1000, 1000}, {}, 4,
         {"Durchgang 4 von höchstens 10", "Wiederholte Messung bis 3 %: 4 Durchgänge",
          "RAM               1000,0       3,0 %   erreicht"}},
        {"the cap ends it", {1000, 1200}, {"--max-repeat", "4"}, 4,
         {"Durchgang 4 von höchstens 4", "Abgebrochen nach 4 Durchgängen (--max-repeat): über 3 % liegen noch RAM.",
          "RAM               1100,0      10,5 %   nicht erreicht"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again for each case, so that each begins with its first score.
        int pass = 0;
        environment_.drivers.ram = ScriptedRam(c.scores, {}, pass);
        std::vector<std::string> args = {"--run", "ram", "--repeat", "auto", "--no-store"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(Run(args), 0);
        EXPECT_EQ(pass, c.runs);
        for (const std::string& line : c.lines) EXPECT_NE(err_.str().find(line), std::string::npos) << line << "\n" << err_.str();
        // No further run may even have been announced.
        EXPECT_EQ(err_.str().find("Durchgang " + std::to_string(c.runs + 1) + " "), std::string::npos);
    }
}

// A steady hybrid machine (cpu1 its performance core): the efficiency core reads slower by design,
// which flags no run, so `--repeat auto` ends with the first three; the record and the findings name
// the class the test ran on, and the report stays as it is.
TEST_F(CliRun, OnASteadyHybridMachineRepeatAutoEndsWithUnflaggedRuns)
{
    // The processors written into the tree below must be the ones this process may use, otherwise
    // the classes would not fit.
    if (AllowedProcessors() != std::vector<int>{0, 1}) GTEST_SKIP() << "needs a process allowed on processors 0 and 1 exactly";
    testing::FakeTickSource ticks;
    const ScopedTickSource clock(ticks);
    environment_.drivers.cpu = [](BenchResults& r, Host& host, const Options& options) {
        RunCpuBenchmarkWith(r, host, options, QuietWorkloads());
    };
    // Run before the tree is in place, so the report is that of a machine with a single class.
    ASSERT_EQ(Run({"--run", "cpu", "--no-store"}), 0);
    const std::string reportOfOneClass = out_.str();

    // A folder that stands in for the system's own; the variable set below leads the program to
    // it.
    const testing::SysTree tree;
    tree.Write("/sys/devices/cpu_core/cpus", "1");
    tree.Write("/sys/devices/cpu_atom/cpus", "0");
    const testing::ScopedEnvironment root("TARVOK_SYS_ROOT", tree.Root());
    // The second list is read by processor: 1800 on processor 0 and 1000 on processor 1. The
    // finding's ratio is 1000 / 1800, or 0,56.
    testing::ScriptedSpeedReference reference({1000}, {1800, 1000});
    const ScopedSpeedReference installed(reference);
    out_.str("");
    ASSERT_EQ(Run({"--run", "cpu", "--repeat", "auto", "--no-store", "--json", Path("hybrid.json")}), 0);

    const std::string err = err_.str();
    EXPECT_NE(err.find("Wiederholte Messung bis 3 %: 3 Durchgänge"), std::string::npos) << err;
    EXPECT_NE(err.find("Die Geschwindigkeits-Referenz hat keinen Durchgang markiert."), std::string::npos) << err;
    // The slower class must not be mistaken for a processor that changed its speed during the
    // test.
    EXPECT_EQ(err.find("nicht gleich schnell"), std::string::npos) << err;
    const Finding named{"processor-classes", Severity::Hint,
                        "Der Prozessor-Test lief auf dem Leistungskern 1. Effizienzkerne: 0,56 der Leistungskerne."};
    EXPECT_NE(err.find(named.text), std::string::npos) << err;
    const SavedRecord saved = ResultsFromJson(ReadBytes(Path("hybrid.json")));
    EXPECT_EQ(saved.conditions, (ConditionsByTest{{"cpu", {named}}}));
    // The test is tied to the performance core alone, which keeps its scores comparable from run
    // to run.
    EXPECT_EQ(saved.results.Series.CpuBoundProcessors, std::vector<int>{1});
    EXPECT_EQ(saved.results.Series.ProcessorClasses, (std::vector<ProcessorClass>{{1024, {1}}, {512, {0}}}));
    // The report of the last run is the report of a machine of one class.
    EXPECT_NE(out_.str().find(reportOfOneClass), std::string::npos);
}

// A run the reference flagged is stored, marked, and not taken as the median run.
TEST_F(CliRun, AFlaggedRunIsStoredMarkedAndNotTheMedian)
{
    int pass = 0;
    // The middle score, 1010, belongs to the second run, which the reference flags. Of the two
    // that remain, the lower one, run 1 with 1000, is taken.
    environment_.drivers.ram = ScriptedRam({1000, 1010, 1020}, {2}, pass);
    ASSERT_EQ(Run({"--run", "ram", "--repeat", "auto", "--json", Path("median.json")}), 0);
    EXPECT_EQ(pass, 3);
    const std::string err = err_.str();
    EXPECT_NE(err.find("Bericht und Ergebnis von Durchgang 1 "), std::string::npos) << err;
    EXPECT_NE(err.find("Von der Geschwindigkeits-Referenz markiert (gespeichert, aber nicht als mittlerer Durchgang genommen): "
                       "Durchgang 2.\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(ResultsFromJson(ReadBytes(Path("median.json"))).results.RamScore, 1000u);

    // Opens the default store of the fixture directly, to see what was written and not just what
    // was printed.
    ResultsStore store(ParseStoreAddress("", environment_.dataFolder));
    const std::vector<StoredRun> runs = store.History({});
    ASSERT_EQ(runs.size(), 3u);
    for (const StoredRun& run : runs) {
        // Only the run with 1010 may carry the mark. Comparing the two conditions for each run
        // makes the order of the history irrelevant.
        EXPECT_EQ(FlaggedBySpeedReference(ResultsFromJson(run.recordJson).conditions), run.ramScore == 1010) << run.id;
        // The passes of one call share a group, by which they can be recognised as belonging
        // together.
        EXPECT_EQ(run.repeatGroup, runs.front().repeatGroup);
    }
    EXPECT_FALSE(runs.front().repeatGroup.empty());

    // With --repeat N the flagged run is named and passed over the same way.
    pass = 0;
    // With the counter back at 0 the same scores come again and the second run is flagged once
    // more.
    ASSERT_EQ(Run({"--run", "ram", "--repeat", "3", "--no-store"}), 0);
    EXPECT_NE(err_.str().find("Wiederholte Messung: 3 Durchgänge; Bericht und Ergebnis von Durchgang 1 "), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("Durchgang 2.\n"), std::string::npos);
}

}  // namespace
}  // namespace tarvok
