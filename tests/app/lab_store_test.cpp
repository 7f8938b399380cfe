// Runs of several machines in a lab's PostgreSQL store: taken in from their records, ranked, taken
// in again without effect, and carried over into an SQLite store with the same ranking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/cli/cli_run.h"
#include "app/record/results_json.h"
#include "consistent_record.h"
#include "postgres_server.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// Drives the command line's import, export, ranking and history in-process against a PostgreSQL
// server and judges them by exit code, by the captured text and by the rows read back. Each test
// asks the server for a database of its own, writes records as files into the fixture's folder and
// hands their paths to Run. The paths also gather in files_ in the order of writing, which the
// first test uses as its import list and as the expected number of runs. Run empties both output
// streams first, so what a command printed has to be checked or copied before the next one.
class LabStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::PostgresServer::Available()) {
            // Setting the variable, even to an empty value, turns a missing server from a skip
            // into a failure. Both macros return from SetUp, and GoogleTest then leaves out the
            // test body.
            if (std::getenv("TARVOK_REQUIRE_POSTGRES") != nullptr) FAIL() << "no PostgreSQL server for the lab store test";
            GTEST_SKIP() << "no PostgreSQL server installed";
        }
        ASSERT_TRUE(server_.Start()) << server_.Error();
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the path and rely on TearDown to clear it between them.
        folder_ = fs::temp_directory_path() / ("tarvok-lab-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        environment_.out = &out_;
        environment_.err = &err_;
        environment_.decimalSeparator = ',';
        environment_.dataFolder = (folder_ / "daten").string();
        // This identity is what the ranking treats as its own machine. The records for "werkbank"
        // carry the same hash, which is why their lines are expected with a star and the value
        // 100,0 %.
        environment_.machine = {"werkbank", "bbbbbb0000000000", "Linux 6.1"};
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped or failed SetUp too; folder_ may then still be
        // empty and nothing is removed. The error code overload keeps a failed removal from
        // throwing.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    int Run(const std::vector<std::string>& args)
    {
        out_.str("");
        err_.str("");
        const auto request = ParseCommandLine(args);
        // -1 stands for arguments that did not parse. It matches neither 0 nor 1, the codes the
        // tests expect, so a mistyped command cannot pass as a refused import.
        return request ? RunCli(*request, environment_) : -1;
    }

    // A record of a machine's run, written as --json writes it; with the processor test's first
    // procedure, a record written before records named their revisions.
    std::string Record(const std::string& name, const std::string& host, const std::string& hash, std::uint32_t cpu,
                       const std::string& group = "", bool firstProcedure = false)
    {
        // The day comes from the number of files written so far: the first record is of
        // 2026-12-01, the seventh of 2026-12-07. With a fixed "0" before it, this gives a valid
        // date for at most nine files in one test.
        SavedRecord record = testing::ConsistentRecord(cpu, 0, 0, 0, host, hash, "2026-12-0" + std::to_string(files_.size() + 1) + "T10:00:00Z");
        if (firstProcedure) record.revisions.clear();  // written before records named their revisions
        record.cpuName = "Prüf-CPU " + host;
        // Every record gets its own id; two files sharing one would be skipped or refused at
        // import instead of stored as two runs.
        record.runId = NewRunId();
        record.origin.repeatGroup = group;
        return Written(name, record);
    }

    std::string Written(const std::string& name, const SavedRecord& record)
    {
        const std::string path = (folder_ / name).string();
        WriteResultsFile(path, record);
        files_.push_back(path);
        return path;
    }

    std::vector<StoredRun> Stored(const std::string& address)
    {
        return ResultsStore(ParseStoreAddress(address, environment_.dataFolder), StoreAccess::Read).History({100, ""});
    }

    testing::PostgresServer server_;
    fs::path folder_;
    std::vector<std::string> files_;
    CliEnvironment environment_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(LabStore, RecordsOfThreeMachinesAreRankedOnceAndTravelOnUnchanged)
{
    const std::string lab = server_.NewDatabase("rangliste");
    Record("a1.json", "labor-1", "aaaaaa0000000000", 3000);
    Record("a2.json", "labor-1", "aaaaaa0000000000", 3300);
    Record("b1.json", "werkbank", "bbbbbb0000000000", 2000, "wiederholt");
    Record("b2.json", "werkbank", "bbbbbb0000000000", 2400, "wiederholt");
    // The outlier tells the median from other ways to sum up a group: the highest value, 9000, or
    // the mean, about 4467, would both put werkbank ahead of labor-1 with 3300.
    Record("b3.json", "werkbank", "bbbbbb0000000000", 9000, "wiederholt");
    Record("c1.json", "büro-7", "cccccc0000000000", 1000);
    // The highest total of all, so this machine would lead the ranking if its procedure were not
    // looked at. Written last of seven, it becomes run 7.
    const std::string old = Record("alt.json", "alt-pc", "dddddd0000000000", 9999, "", true);
    std::vector<std::string> import = {"--import"};
    import.insert(import.end(), files_.begin(), files_.end());
    import.insert(import.end(), {"--db", lab});
    ASSERT_EQ(Run(import), 0) << err_.str();
    // The record of the earlier procedure is marked on its line and not ranked with the others.
    EXPECT_NE(err_.str().find(old + ": gespeichert als Lauf 7 (alt-pc (dddddd)); Prozessor-Test in Fassung 1 (dieses Programm: 2), "
                                    "nicht mit Läufen anderer Fassung verglichen\n"),
              std::string::npos)
        << err_.str();

    ASSERT_EQ(Run({"--ranking", "--test", "cpu", "--db", lab}), 0) << err_.str();
    const std::string ranking = out_.str();
    // This machine's repeated measurement counts with its median, 2400.
    const std::size_t first = ranking.find("  1.   labor-1 (aaaaaa)");
    const std::size_t second = ranking.find("  2. * werkbank (bbbbbb)");
    const std::size_t third = ranking.find("  3.   büro-7 (cccccc)");
    // These must stop the test before the order is compared: npos is the largest size_t, so a
    // missing line would otherwise count as coming last.
    ASSERT_NE(first, std::string::npos) << ranking;
    ASSERT_NE(second, std::string::npos) << ranking;
    ASSERT_NE(third, std::string::npos) << ranking;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The percentages are relative to this machine's 2400: 3300 / 2400 = 137,5 % and 1000 / 2400 =
    // 41,7 %. The "m" after 2400 marks the median.
    EXPECT_NE(ranking.find("3300   137,5 %\n"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("2400m   100,0 %\n"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("1000    41,7 %\n"), std::string::npos) << ranking;
    EXPECT_EQ(ranking.find("alt-pc"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("1 Lauf mit einer anderen Fassung des Testverfahrens nicht gewertet (nicht vergleichbar).\n"), std::string::npos) << ranking;

    // Taken in again: every file named as stored already, nothing new in the store.
    ASSERT_EQ(Run(import), 0);
    std::size_t skipped = 0;
    for (std::size_t at = err_.str().find("übersprungen"); at != std::string::npos; at = err_.str().find("übersprungen", at + 1)) ++skipped;
    EXPECT_EQ(skipped, files_.size()) << err_.str();
    EXPECT_EQ(ResultsStore(ParseStoreAddress(lab, environment_.dataFolder)).History({100, ""}).size(), files_.size());

    // Out of the lab's store and into a fresh SQLite store: the same ranking.
    ASSERT_EQ(Run({"--export", (folder_ / "ausfuhr").string(), "--db", lab}), 0) << err_.str();
    std::vector<std::string> again = {"--import"};
    // Directory iteration has no fixed order, so the runs may enter the SQLite store in another
    // order than they entered the first one. The ranking must not depend on it.
    for (const auto& entry : fs::directory_iterator(folder_ / "ausfuhr")) again.push_back(entry.path().string());
    const std::string local = (folder_ / "lokal.sqlite").string();
    again.insert(again.end(), {"--db", local});
    ASSERT_EQ(Run(again), 0) << err_.str();
    ASSERT_EQ(Run({"--ranking", "--test", "cpu", "--db", local}), 0);
    // The whole text is compared, so the star, the median mark and the line about the other
    // procedure must also come out the same. That needs the hash, the repeat group and the lacking
    // revision to survive export and import.
    EXPECT_EQ(out_.str(), ranking);
}

// A record that carries the run id of another machine's run is refused, whichever comes first, and
// the stored run stays as it is; the same record taken in twice is skipped.
TEST_F(LabStore, ARunIdIsOneMachinesRunWithOneContent)
{
    const std::string lab = server_.NewDatabase("kennungen");
    SavedRecord alpha = testing::ConsistentRecord(3000, 0, 900, 0, "alpha", "aaaaaa0000000000", "2026-12-01T10:00:00Z");
    alpha.runId = NewRunId();
    SavedRecord evil = testing::ConsistentRecord(9000, 0, 9000, 0, "evil", "eeeeee0000000000", "2026-12-02T10:00:00Z");
    evil.runId = alpha.runId;
    const std::string evilFile = Written("evil.json", evil);
    const std::string alphaFile = Written("alpha.json", alpha);

    // The record with the later time goes in first: the id belongs to the run that was stored
    // first, not to the one measured first.
    ASSERT_EQ(Run({"--import", evilFile, "--db", lab}), 0) << err_.str();
    EXPECT_EQ(Run({"--import", alphaFile, "--db", lab}), 1);
    EXPECT_NE(err_.str().find("alpha.json: nicht übernommen: Die RunId " + alpha.runId +
                              " gehört schon zu Lauf 1 (evil (eeeeee), 2026-12-02T10:00:00Z), einem Lauf eines anderen Rechners"),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("übersprungen"), std::string::npos) << err_.str();
    std::vector<StoredRun> runs = Stored(lab);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hostName, "evil");
    EXPECT_EQ(runs[0].cpuScore, 9000u);

    // In a store where alpha came first: evil is refused, a changed copy of alpha too, alpha again is skipped.
    const std::string other = server_.NewDatabase("kennungen2");
    ASSERT_EQ(Run({"--import", alphaFile, "--db", other}), 0) << err_.str();
    SavedRecord changed = alpha;
    // Only the results change; id, machine and time stay alpha's. They come from a consistent
    // record, so the refusal is due to the differing content and not to a total that does not add
    // up.
    changed.results = testing::ConsistentRecord(3300, 0, 900, 0).results;
    const std::string changedFile = Written("alpha-geaendert.json", changed);
    // One command with two refusals and one skip: a refused file does not keep the later ones from
    // being handled, but it makes the exit code 1.
    EXPECT_EQ(Run({"--import", evilFile, changedFile, alphaFile, "--db", other}), 1);
    EXPECT_NE(err_.str().find("evil.json: nicht übernommen: Die RunId " + alpha.runId + " gehört schon zu Lauf 1 (alpha (aaaaaa)"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("alpha-geaendert.json: nicht übernommen: Die RunId " + alpha.runId +
                              " gehört schon zu Lauf 1 (alpha (aaaaaa), 2026-12-01T10:00:00Z), einem Lauf desselben Rechners mit anderem Inhalt"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("alpha.json: schon gespeichert als Lauf 1 (alpha (aaaaaa)), übersprungen"), std::string::npos) << err_.str();
    runs = Stored(other);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cpuScore, 3000u);
}

// A record that names this machine with a total its parts do not give, or a time ahead, is
// refused; one that follows is stored, and counts in the ranking marked as imported.
TEST_F(LabStore, ForgedRecordsOfThisMachineAreRefusedAndImportedOnesMarked)
{
    const std::string lab = server_.NewDatabase("faelschung");
    SavedRecord labor = testing::ConsistentRecord(0, 0, 10829, 0, "labor-1", "aaaaaa0000000000", "2026-12-01T10:00:00Z");
    labor.runId = NewRunId();
    SavedRecord forged = testing::ConsistentRecord(0, 0, 9000, 0, "werkbank", "bbbbbb0000000000", "2026-12-02T10:00:00Z");
    forged.runId = NewRunId();
    // This still fits into 32 bits, so it is the limit on a score that refuses it, already when
    // the file is read.
    forged.results.RamScore = 4000000000u;
    SavedRecord doubled = forged;
    doubled.runId = NewRunId();
    // Twice the 9000 that the parts give: low enough to pass the limit, so the check of the total
    // against its parts has to catch it. The new id keeps the run id rule out of it.
    doubled.results.RamScore = 18000;
    SavedRecord ahead = testing::ConsistentRecord(0, 0, 9000, 0, "werkbank", "bbbbbb0000000000", "9999-12-31T23:59:59Z");
    ahead.runId = NewRunId();
    SavedRecord fair = testing::ConsistentRecord(0, 0, 9000, 0, "werkbank", "bbbbbb0000000000", "2026-12-03T10:00:00Z");
    fair.runId = NewRunId();
    // Exit code 1 although two of the five files are stored: labor and fair, the first and the
    // last.
    EXPECT_EQ(Run({"--import", Written("labor.json", labor), Written("gefaelscht.json", forged), Written("verdoppelt.json", doubled),
                   Written("zukunft.json", ahead), Written("ehrlich.json", fair), "--db", lab}),
              1);
    EXPECT_NE(err_.str().find("gefaelscht.json: nicht übernommen: Die Datei \"" + (folder_ / "gefaelscht.json").string() +
                              "\" ist kein gültiger Ergebnis-Datensatz: Feld \"RamScore\": 4000000000 Punkte sind mehr, als ein Lauf erreichen kann"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("verdoppelt.json: nicht übernommen: Die Gesamtpunkte RamScore (18000) folgen nicht aus den Einzelwerten"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("zukunft.json: nicht übernommen: RunTime 9999-12-31T23:59:59Z liegt mehr als einen Tag in der Zukunft"),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(Stored(lab).size(), 2u);

    ASSERT_EQ(Run({"--ranking", "--test", "ram", "--db", lab}), 0) << err_.str();
    const std::string ranking = out_.str();
    EXPECT_NE(ranking.find("  1.   labor-1 (aaaaaa) importiert"), std::string::npos) << ranking;
    // 10829 / 9000 = 120,3 %, again relative to this machine, whose only stored run is itself an
    // imported one.
    EXPECT_NE(ranking.find("10829   120,3 %\n"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("  2. * werkbank (bbbbbb) importiert"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("9000   100,0 %\n"), std::string::npos) << ranking;
    ASSERT_EQ(Run({"--history", "--db", lab}), 0) << err_.str();
    std::size_t marked = 0;
    // The spaces before and the line break after the word limit the count to marks at the end of a
    // line, one for each stored run.
    for (std::size_t at = out_.str().find("  importiert\n"); at != std::string::npos; at = out_.str().find("  importiert\n", at + 1)) ++marked;
    EXPECT_EQ(marked, 2u) << out_.str();
}

}  // namespace
}  // namespace tarvok
