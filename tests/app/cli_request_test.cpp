/*
 * Checks what ParseCommandLine makes of an argument list given without the program's name. There
 * are three outcomes: an empty optional, which leaves the window to start, a filled request with
 * its mode, paths and options, or an exception. An unknown option raises UnknownOptionError, which
 * carries a suggestion and also has to pass as a UsageError; other bad lines raise UsageError.
 * Nothing is run and no file is opened by the tests, so the file names in them need not exist.
 */
#include <gtest/gtest.h>

#include "app/cli/cli_request.h"

namespace tarvok {
namespace {

using Args = std::vector<std::string>;

TEST(CliRequest, ArgumentsWithoutOurOptionsStartTheWindow)
{
    EXPECT_FALSE(ParseCommandLine({}).has_value());
    EXPECT_FALSE(ParseCommandLine({"-platform", "offscreen"}).has_value());
}

// Qt's own options, with their values, still start the window.
TEST(CliRequest, QtsOwnOptionsStartTheWindow)
{
    // Covers options with a separate value, with "=value" and with none. The value "--Tarvok--"
    // looks like an option itself, so it has to be taken together with "-qwindowtitle" and not be
    // judged alone. The last list shows that "-widgetcount" takes no value while "-session" does.
    for (const Args& args : {Args{"-style", "fusion"}, Args{"-style=fusion"}, Args{"-geometry", "800x600+10+10"},
                             Args{"--platform", "wayland"}, Args{"-reverse"}, Args{"-qwindowtitle", "--Tarvok--"},
                             Args{"-stylesheet=a.qss"}, Args{"-qmljsdebugger=port:3768"}, Args{"-display", ":1"},
                             Args{"-platform", "offscreen", "-style", "fusion", "-widgetcount", "-session", "s1"}}) {
        EXPECT_FALSE(ParseCommandLine(args).has_value()) << args.front();
    }
}

struct UnknownCase {
    Args args;
    const char* option;      // the one refused
    const char* suggestion;  // the nearest of ours, or empty
};

// An option that is neither ours nor Qt's is refused, with the nearest of ours where one is close,
// whether it comes alone (it would have opened the window) or with our options.
TEST(CliRequest, MistypedOptionIsRefusedWithTheNearestOfOurs)
{
    // The nearest option is looked for by name: wrong case and a single dash still lead to
    // "--history", and "=r.json" is left out of the search although the message quotes it. Qt's
    // "-platform" is refused as soon as one of our options stands beside it, and then without a
    // suggestion.
    const UnknownCase cases[] = {
        {{"--histroy"}, "--histroy", "--history"},
        {{"--bogus"}, "--bogus", ""},
        {{"-history"}, "-history", "--history"},
        {{"--HISTORY"}, "--HISTORY", "--history"},
        {{"--rnu", "cpu"}, "--rnu", "--run"},
        {{"--verison"}, "--verison", "--version"},
        {{"-platform", "offscreen", "--hepl"}, "--hepl", "--help"},
        {{"-qmljsdebugger"}, "-qmljsdebugger", ""},  // Qt takes it only with "=port"
        {{"--run", "cpu", "--jsno=r.json"}, "--jsno=r.json", "--json"},
        {{"--run", "disk", "--precison", "3"}, "--precison", "--precision"},
        {{"--run", "cpu", "-platform", "wayland"}, "-platform", ""},
    };
    for (const UnknownCase& c : cases) {
        try {
            // The result does not matter, only that the call throws. Coming back normally is
            // recorded as a failure, and the loop goes on with the next case.
            ParseCommandLine(c.args);
            ADD_FAILURE() << c.option << " was taken";
        } catch (const UnknownOptionError& e) {
            EXPECT_EQ(e.Suggestion(), c.suggestion) << c.option;
            // The question is added only for a suggestion that is not empty. For "--rnu" the text
            // ends in "Meinten Sie --run?", for "--bogus" it stops after the bracket.
            const std::string expected = std::string("Unbekannte Option \"") + c.option + "\" (siehe tarvok --help)." +
                                         (*c.suggestion ? std::string(" Meinten Sie ") + c.suggestion + "?" : std::string());
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST(CliRequest, HelpWinsOverEverythingElse)
{
    // Help also wins when a complete run was asked for, wherever it stands in the line.
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--run", "cpu", "--help"}}) {
        const auto request = ParseCommandLine(args);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->mode, CliMode::Help);
    }
}

TEST(CliRequest, RunTakesTheWindowsOptions)
{
    // Mixes the accepted spellings: test names in any order and case, values after "=" or as the
    // next argument. "orion-nebel" comes back as "Orion-Nebel", the picture's own spelling, and 10
    // is the highest precision allowed.
    const auto request = ParseCommandLine({"--run", "disk,CPU", "--workdir=/tmp", "--drive", "/home", "--precision", "10",
                                           "--stability", "ram,disk", "--picture", "orion-nebel", "--json", "r.json",
                                           "--report", "r.txt"});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->mode, CliMode::Run);
    EXPECT_TRUE(request->runCpu);
    EXPECT_FALSE(request->runGpu);
    EXPECT_FALSE(request->runRam);
    EXPECT_TRUE(request->runDisk);
    EXPECT_EQ(request->options.WorkFolder, "/tmp");
    EXPECT_EQ(request->options.DiskVolume, "/home");
    EXPECT_EQ(request->options.Precision, 10);
    // "--stability" switches on only the tests it lists, so the processor's stays off.
    EXPECT_FALSE(request->options.CpuStability);
    EXPECT_TRUE(request->options.RamStability);
    EXPECT_TRUE(request->options.DiskStability);
    EXPECT_EQ(request->options.TestPicture, "Orion-Nebel");
    EXPECT_EQ(request->jsonPath, "r.json");
    EXPECT_EQ(request->reportPath, "r.txt");

    const auto all = ParseCommandLine({"--run", "all"});
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(all->runCpu && all->runGpu && all->runRam && all->runDisk);
    // The window's defaults.
    EXPECT_EQ(all->options.Precision, 3);
    EXPECT_EQ(all->options.TestPicture, "Regenbogen");
    EXPECT_FALSE(all->options.CpuStability || all->options.RamStability || all->options.DiskStability);
}

TEST(CliRequest, ReportFromTakesOnlyAReportFile)
{
    // The record to read and the report to write are kept in separate fields; the mode tells them
    // from a run.
    const auto request = ParseCommandLine({"--report-from", "r.json", "--report", "r.txt"});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->mode, CliMode::ReportFrom);
    EXPECT_EQ(request->reportFromPath, "r.json");
    EXPECT_EQ(request->reportPath, "r.txt");
}

TEST(CliRequest, HtmlGoesWithRunAndReportFromIntoAFileOfItsOwn)
{
    EXPECT_EQ(ParseCommandLine({"--run", "ram", "--html", "b.html"})->htmlPath, "b.html");
    EXPECT_EQ(ParseCommandLine({"--report-from", "r.json", "--html=b.html", "--report", "b.txt"})->htmlPath, "b.html");
    EXPECT_TRUE(ParseCommandLine({"--run", "ram"})->htmlPath.empty());
    // Refused are a page for a command that makes no report, a page with the same name as another
    // output or as the record being read, and "--html" without its value.
    for (const Args& bad : {Args{"--history", "--html", "b.html"}, Args{"--compare", "1", "2", "--html", "b.html"},
                            Args{"--run", "ram", "--html", "r.json", "--json", "r.json"},
                            Args{"--run", "ram", "--html", "b.txt", "--report", "b.txt"},
                            Args{"--report-from", "r.json", "--html", "r.json"}, Args{"--run", "ram", "--html"}}) {
        EXPECT_THROW(ParseCommandLine(bad), UsageError) << bad.back();
    }
}

TEST(CliRequest, StoreCommandsAndOptions)
{
    const auto history = ParseCommandLine({"--history", "--limit", "5", "--machine", "labor", "--db", "x.sqlite"});
    ASSERT_TRUE(history);
    EXPECT_EQ(history->mode, CliMode::History);
    EXPECT_EQ(history->historyLimit, 5);
    EXPECT_EQ(history->historyMachine, "labor");
    EXPECT_EQ(history->dbAddress, "x.sqlite");

    // Each side is kept as text, because it may be a run number or a file; which of them it is
    // gets settled later.
    const auto compare = ParseCommandLine({"--compare", "12", "alt.json"});
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->mode, CliMode::Compare);
    EXPECT_EQ(compare->compareFirst, "12");
    EXPECT_EQ(compare->compareSecond, "alt.json");

    const auto run = ParseCommandLine({"--run", "ram", "--repeat", "3", "--no-store"});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->repeat, 3);
    EXPECT_FALSE(run->store);
    EXPECT_EQ(ParseCommandLine({"--run", "ram"})->repeat, 1);
    EXPECT_FALSE(ParseCommandLine({"--run", "ram"})->repeatAuto);
    const auto automatic = ParseCommandLine({"--run", "ram", "--repeat", "auto"});
    EXPECT_TRUE(automatic->repeatAuto);
    // Without "--max-repeat", "auto" may go up to 10 runs. The next line shows that the cap may
    // also stand before "--repeat auto".
    EXPECT_EQ(automatic->maxRepeat, 10);
    EXPECT_EQ(ParseCommandLine({"--run", "ram", "--max-repeat=4", "--repeat", "auto"})->maxRepeat, 4);
    EXPECT_TRUE(ParseCommandLine({"--run", "ram"})->store);
    const auto ranking = ParseCommandLine({"--ranking", "--test", "Disk", "--db", "x.sqlite"});
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->mode, CliMode::Ranking);
    // The test name is stored in lower case, whatever was typed.
    EXPECT_EQ(ranking->rankingTest, "disk");
    EXPECT_EQ(ParseCommandLine({"--ranking"})->rankingTest, "all");
    const auto import = ParseCommandLine({"--import", "a.json", "b.json", "--db", "x.sqlite"});
    ASSERT_TRUE(import);
    EXPECT_EQ(import->mode, CliMode::Import);
    // "--import" collects file names up to the next option.
    EXPECT_EQ(import->importFiles, (std::vector<std::string>{"a.json", "b.json"}));
    const auto exported = ParseCommandLine({"--export", "ordner", "--machine", "labor", "--limit", "7"});
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->mode, CliMode::Export);
    EXPECT_EQ(exported->exportFolder, "ordner");
    EXPECT_EQ(exported->historyMachine, "labor");
    EXPECT_EQ(exported->historyLimit, 7);
    // 0 means that no limit was given. A typed "--limit 0" is refused for "--history", so the two
    // cannot be confused there.
    EXPECT_EQ(ParseCommandLine({"--export", "ordner"})->historyLimit, 0);
    EXPECT_EQ(ParseCommandLine({"--version"})->mode, CliMode::Version);
    EXPECT_EQ(ParseCommandLine({"-V"})->mode, CliMode::Version);
}

TEST(CliRequest, BadCommandLinesAreRefused)
{
    // Several entries mark the edge of a range: precision 0 and 11 lie just outside 1 to 10, and 0
    // and 101 are refused as repeat counts. "Auto" fails although test names may be in any case.
    // "--max-repeat" needs "--repeat auto" and a value above 2. An option given twice is refused
    // even if it has no value, and "--compare" and "--import" take their values as separate
    // arguments, not after "=".
    const std::vector<Args> bad = {
        {"--run", "cpu,foo"},
        {"--run", ""},
        {"--run", "ram,"},
        {"--run"},
        {"--run", "--json", "x"},
        {"--run", "ram", "--precision", "0"},
        {"--run", "ram", "--precision", "11"},
        {"--run", "ram", "--precision", "3x"},
        {"--run", "ram", "--precision", "-3"},
        {"--run", "ram", "--stability", "gpu"},
        {"--run", "ram", "--picture", "Mona Lisa"},
        {"--run", "ram", "--precision", "1", "--stability", "disk"},
        {"--run", "ram", "--run", "cpu"},
        {"--run", "ram", "--json", "r.json", "--report", "r.json"},
        {"--run", "ram", "stray"},
        {"--run", "ram", "--precison", "4"},
        {"--run", "ram", "--report-from", "r.json"},
        {"--report-from", "r.json", "--json", "s.json"},
        {"--report-from", "r.json", "--drive", "/"},
        {"--json", "r.json"},
        {"--help=yes"},
        {"--run", "ram", "--limit", "3"},
        {"--run", "ram", "--repeat", "0"},
        {"--run", "ram", "--repeat", "101"},
        {"--run", "ram", "--no-store", "--no-store"},
        {"--run", "ram", "--repeat", "Auto"},
        {"--run", "ram", "--max-repeat", "5"},
        {"--run", "ram", "--repeat", "5", "--max-repeat", "5"},
        {"--run", "ram", "--repeat", "auto", "--max-repeat", "2"},
        {"--run", "ram", "--repeat", "auto", "--max-repeat", "101"},
        {"--history", "--max-repeat", "5"},
        {"--history", "--limit", "0"},
        {"--history", "--json", "r.json"},
        {"--history", "--run", "ram"},
        {"--compare", "1"},
        {"--compare", "1", "--db", "x.sqlite"},
        {"--compare=1", "2"},
        {"--report-from", "r.json", "--db", "x.sqlite"},
        {"--version", "--run", "ram"},
        {"--history", "--lmit", "3"},
        {"--ranking", "--test", "fpu"},
        {"--ranking", "--limit", "3"},
        {"--history", "--test", "cpu"},
        {"--ranking=yes"},
        {"--import"},
        {"--import", "--db", "x.sqlite"},
        {"--import=a.json"},
        {"--import", "a.json", "--json", "b.json"},
        {"--export"},
        {"--export", "ordner", "--test", "cpu"},
    };
    for (const Args& args : bad) {
        // The whole line goes into the trace, since many of the lists begin with the same words.
        std::string line;
        for (const std::string& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        // Also accepts types derived from UsageError, which the lists with a mistyped option
        // depend on.
        EXPECT_THROW(ParseCommandLine(args), UsageError);
    }
}

}  // namespace
}  // namespace tarvok
