// tarvok --html: the HTML report beside the text report, with --run and with --report-from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "app/cli/cli_run.h"
#include "app/cli/command_line.h"
#include "app/report/report.h"

namespace tarvok {
namespace {

// Binary mode keeps the "\r\n" of a text report, which the comparison with the page relies on. A
// file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// search in the test.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Occurrences may overlap, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Sets an environment variable for the test's lifetime, or removes it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before the change, because the pointer from getenv may no longer
        // hold it after setenv.
        if (const char* before = std::getenv(name)) before_ = before;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { before_ ? setenv(name_, before_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Kept as a pointer, so the name must outlive the object. The tests pass string literals.
    const char* name_;
    // Empty means the variable was not set, which is not the same as set to an empty string: the
    // destructor removes it in the first case and writes it back in the second.
    std::optional<std::string> before_;
};

// Runs the command line in-process with a scripted RAM test, string streams for both outputs and a
// store inside a temporary folder. The store lasts for the whole test, so a second Run finds the
// runs of the first.
class CliHtml : public ::testing::Test {
protected:
    CliHtml()
    {
        // Reads ramScore_ at the time of the call, so a test can change it between two runs. The
        // three latencies are the series from which the page draws its RAM chart.
        environment_.drivers.ram = [this](BenchResults& r, Host&, const Options&) {
            r.RamScore = ramScore_;
            r.RamLatencyScore = ramScore_;
            r.Series.RamLatencyNs = {80.5, 81.0, 79.5};
        };
        environment_.beforeStart = [this] {
            // As the command line makes it for --html.
            application_ = std::make_unique<QApplication>(argc_, argv_);
        };
        // Makes the expected numbers read "+10,0 %" and "0,55" whatever the locale of the machine.
        environment_.decimalSeparator = ',';
        environment_.out = &out_;
        environment_.err = &err_;
        environment_.dataFolder = folder_.filePath(QStringLiteral("daten")).toStdString();
        environment_.machine = {"prüfstand", "0123456789abcdef", "Linux 6.1"};
    }

    // Qt allows one application object at a time, so the old one goes before the run may make the
    // next, and none is left afterwards. -1 stands for a command line that would start the window.
    // The streams are not cleared, so err_ collects the messages of several calls.
    int Run(const std::vector<std::string>& args)
    {
        application_.reset();
        const auto request = ParseCommandLine(args);
        const int status = request ? RunCli(*request, environment_) : -1;
        application_.reset();
        return status;
    }

    std::string Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)).toStdString(); }

    // Declared first, so it is set before anything else is built and restored after application_,
    // the last member, is gone.
    ScopedVariable platform_{"QT_QPA_PLATFORM", "offscreen"};
    QTemporaryDir folder_;
    std::uint32_t ramScore_ = 1000;
    CliEnvironment environment_;
    std::ostringstream out_;
    std::ostringstream err_;
    // QApplication keeps references to argc and argv, so both are members declared before
    // application_ and outlive it.
    int argc_ = 1;
    // A writable array, since argv takes char* and not pointers to constants.
    char name_[16] = "tarvok";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The page names the class of processors the processor test ran on and how fast the others are.
TEST_F(CliHtml, ThePageNamesTheProcessorClassTheTestRanOn)
{
    environment_.haveDisplay = true;
    environment_.drivers.cpu = [](BenchResults& r, Host&, const Options&) {
        r.QuicksortScore = r.ZipScore = r.ImageScore = r.FractalScore = r.MysticWaveScore = r.Mp3Score = 500;
        r.CpuScore = 500;
        r.Series.SpeedReferenceCpuUs = {1000, 1000};
        r.Series.ProcessorClasses = {{1024, {4, 5, 6, 7}}, {512, {0, 1, 2, 3}}};
        r.Series.CpuBoundProcessors = {4, 5, 6, 7};
        // The ratio in the note comes from these readings: about 1001 µs on processors 4 to 7
        // against about 1820 µs on 0 to 3 gives 0,55. The class capacities 512 and 1024 would give
        // 0,50.
        r.Series.SpeedReferenceProcessorsUs = {1820, 1815, 1830, 1818, 1000, 1002, 1001, 1003};
        r.Series.SpeedReferenceProcessorNumbers = {0, 1, 2, 3, 4, 5, 6, 7};
    };
    ASSERT_EQ(Run({"--run", "cpu", "--html", Path("hybrid.html"), "--no-store"}), 0) << err_.str();
    EXPECT_NE(ReadText(Path("hybrid.html"))
                  .find("<li>Prozessor: Hinweis: Der Prozessor-Test lief auf den Leistungskernen 4–7. Effizienzkerne: 0,55 der "
                        "Leistungskerne.</li>"),
              std::string::npos);
}

TEST_F(CliHtml, RunWritesTheReportComparedWithTheMachinesPreviousRun)
{
    ASSERT_EQ(Run({"--run", "ram", "--html", Path("erster.html")}), 0) << err_.str();
    const std::string first = ReadText(Path("erster.html"));
    EXPECT_NE(first.find("Auf diesem Rechner ist kein früherer Lauf gespeichert."), std::string::npos);
    EXPECT_EQ(Count(first, "<svg"), 1u);  // the RAM passes
    EXPECT_NE(first.find("RAM: Zugriffszeit je Durchgang"), std::string::npos);

    // The second run scores 1100 against the stored 1000, hence "+100" and "+10,0 %" in the
    // total's row.
    ramScore_ = 1100;
    ASSERT_EQ(Run({"--run", "ram", "--html", Path("zweiter.html"), "--report", Path("zweiter.txt")}), 0) << err_.str();
    const std::string second = ReadText(Path("zweiter.html"));
    EXPECT_NE(second.find("A: Lauf 1 ("), std::string::npos);
    const std::size_t labelEnd = second.find(") (RAM)<br/>");
    ASSERT_NE(labelEnd, std::string::npos) << second;
    // Cuts the label of run A out of the page, from behind "A: " up to and including the closing
    // bracket at labelEnd. It holds the time of the run, which the test cannot know beforehand,
    // and must come back as the title of the cell with the old value.
    const std::string firstRun = second.substr(second.find("A: ") + 3, labelEnd + 1 - second.find("A: ") - 3);
    EXPECT_NE(second.find("<tr class=\"summe\"><td>RAM</td><td title=\"" + firstRun + "\">1000</td><td>1100</td><td class=\"mehr\">+100</td>"
                          "<td class=\"mehr\">+10,0 %</td><td>Streuung unbekannt – "),
              std::string::npos) << second;  // two single runs and no other stored session: the verdict says so
    // The tests neither run measured are not set as 0 against 0.
    EXPECT_NE(second.find("<tr class=\"summe\"><td>Prozessor</td><td>nicht gemessen</td><td>nicht gemessen</td>"), std::string::npos);
    // The RAM passes and the totals of both runs over time.
    EXPECT_EQ(Count(second, "<svg"), 2u);
    // The page holds the text report as --report writes it.
    const std::string text = ReadText(Path("zweiter.txt"));
    // The text file ends its lines with "\r\n", the page with "\n", so the first line is compared
    // without its ending.
    const std::string firstLine = text.substr(0, text.find("\r\n"));
    ASSERT_FALSE(firstLine.empty());
    EXPECT_NE(second.find("<pre>" + firstLine + "\n"), std::string::npos) << firstLine;
    // The page has to stand alone: no script and no address to load anything from.
    EXPECT_EQ(second.find("<script"), std::string::npos);
    EXPECT_EQ(second.find("http"), std::string::npos);

    // Without the store there is nothing to compare with, and the store is not read.
    ASSERT_EQ(Run({"--run", "ram", "--html", Path("dritter.html"), "--no-store"}), 0);
    EXPECT_NE(ReadText(Path("dritter.html")).find("ohne Ergebnis-Datenbank gibt es keinen Vergleich"), std::string::npos);

    // An --html file in a folder that does not exist stops the run before it starts, as --json does.
    EXPECT_EQ(Run({"--run", "ram", "--html", folder_.path().toStdString() + "/fehlt/x.html"}), 2);
}

TEST_F(CliHtml, ReportFromDrawsWithoutADisplayAndCreatesNoStore)
{
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the program reads it.
    std::ofstream(Path("r.json")) << R"({"RamScore": 7, "RamLatency": 12000, "Series": {"MirrorballFps": [20, 22, 21]}})";
    std::ofstream(Path("ohne.json")) << R"({"RamScore": 7, "RamLatency": 12000})";
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    // Takes away the "offscreen" that the fixture set, so the drawing has to manage without help
    // from the environment. The destructors put it back in reverse order.
    const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    const ScopedVariable store("TARVOK_DB", nullptr);
    // Points the default data folder at one that does not exist; the last check of the test is
    // that it still does not.
    const ScopedVariable data("XDG_DATA_HOME", Path("daten").c_str());

    // The order matters: "ohne.json" comes last, so the page left after the loop is the one
    // without series.
    for (const char* record : {"r.json", "ohne.json"}) {
        std::vector<std::string> args = {"tarvok", "--report-from", Path(record), "--html", Path("r.html")};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must not change until the call is
        // over.
        for (std::string& arg : args) argv.push_back(arg.data());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(MaybeRunCommandLine(static_cast<int>(argv.size()), argv.data()), std::optional<int>(0));
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("Gesamt                                   7\n"), std::string::npos);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
        const std::string html = ReadText(Path("r.html"));
        EXPECT_EQ(Count(html, "<svg"), std::string(record) == "r.json" ? 1u : 0u) << record;
        // A record from a file that no store holds may come from any machine.
        EXPECT_NE(html.find("Der Lauf der Datei ist nicht in der Ergebnis-Datenbank."), std::string::npos);
    }
    EXPECT_NE(ReadText(Path("r.html")).find("Zu diesem Bericht gibt es keine Messreihen."), std::string::npos);
    EXPECT_FALSE(QDir(QString::fromStdString(Path("daten"))).exists());
}

TEST_F(CliHtml, ReportFromComparesOnlyWithRunsOfTheRecordsOwnMachine)
{
    // A copy, because environment_.machine is overwritten below.
    const MachineIdentity here = environment_.machine;
    const MachineIdentity labor = {"labor-3", "fedcba9876543210", "Linux 6.6"};
    ASSERT_EQ(Run({"--run", "ram"}), 0) << err_.str();  // run 1, here
    ramScore_ = 1100;
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("hier.json")}), 0);  // run 2, here
    environment_.machine = labor;
    ramScore_ = 1200;
    ASSERT_EQ(Run({"--run", "ram", "--json", Path("labor.json")}), 0);  // run 3, the lab's only run
    std::ofstream(Path("unbekannt.json")) << R"({"RamScore": 7, "RamLatency": 12000})";

    struct Case {
        const char* name;
        MachineIdentity machine;  // where the report is made
        const char* record;
        const char* note;
        const char* comparedWith;  // nothing for no comparison
    };
    // The machine that made the run decides what it is compared with, not the one that makes the
    // report. Run 3 is the lab's only run and finds no earlier one, although two others are
    // stored; run 2 finds run 1 from either machine.
    const Case cases[] = {
        {"the lab's record here", here, "labor.json",
         "Vom Rechner labor-3 (fedcba), auf dem der Lauf gemacht wurde, ist kein früherer Lauf gespeichert.", nullptr},
        {"this machine's record in the lab", labor, "hier.json",
         "Verglichen mit den früheren gespeicherten Läufen des Rechners prüfstand (012345), auf dem der Lauf gemacht wurde: "
         "jeder Test mit dem letzten, der ihn gemessen hat.",
         "A: Lauf 1 ("},
        {"this machine's record here", here, "hier.json",
         "Verglichen mit den früheren gespeicherten Läufen dieses Rechners: jeder Test mit dem letzten, der ihn gemessen hat.", "A: Lauf 1 ("},
        {"a record the store does not hold", here, "unbekannt.json", "Der Lauf der Datei ist nicht in der Ergebnis-Datenbank.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment_.machine = c.machine;
        // The command line makes the widgets' application for --report-from --html.
        const auto request = ParseCommandLine({"--report-from", Path(c.record), "--html", Path("bericht.html")});
        ASSERT_TRUE(request);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        ASSERT_EQ(RunCli(*request, environment_), 0) << err_.str();
        application_.reset();
        const std::string html = ReadText(Path("bericht.html"));
        EXPECT_NE(html.find(c.note), std::string::npos) << html;
        // The table has its difference column exactly when a comparison is expected.
        EXPECT_EQ(html.find("<th>Differenz</th>") != std::string::npos, c.comparedWith != nullptr);
        if (c.comparedWith != nullptr) {
            EXPECT_NE(html.find(c.comparedWith), std::string::npos);
        }
        // Run 2 is the record of "hier.json" and must not be compared with itself. Run 3 is the
        // lab's, and no other record here comes from that machine.
        EXPECT_EQ(html.find("A: Lauf 2 ("), std::string::npos);
        EXPECT_EQ(html.find("A: Lauf 3 ("), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvok
