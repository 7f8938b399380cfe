// Runs of several machines in a lab's PostgreSQL store: taken in from their records, ranked, taken
// in again without effect, and carried over into an SQLite store with the same ranking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/cli/cli_run.h"
#include "app/record/results_json.h"
#include "postgres_server.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

class LabStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::PostgresServer::Available()) {
            if (std::getenv("TARVOK_REQUIRE_POSTGRES") != nullptr) FAIL() << "no PostgreSQL server for the lab store test";
            GTEST_SKIP() << "no PostgreSQL server installed";
        }
        ASSERT_TRUE(server_.Start()) << server_.Error();
        folder_ = fs::temp_directory_path() / ("tarvok-lab-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        environment_.out = &out_;
        environment_.err = &err_;
        environment_.decimalSeparator = ',';
        environment_.dataFolder = (folder_ / "daten").string();
        environment_.machine = {"werkbank", "bbbbbb0000000000", "Linux 6.1"};
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    int Run(const std::vector<std::string>& args)
    {
        out_.str("");
        err_.str("");
        const auto request = ParseCommandLine(args);
        return request ? RunCli(*request, environment_) : -1;
    }

    // A record of a machine's run, written as --json writes it; with the processor test's first
    // procedure, a record written before records named their revisions.
    std::string Record(const std::string& name, const std::string& host, const std::string& hash, std::uint32_t cpu,
                       const std::string& group = "", bool firstProcedure = false)
    {
        SavedRecord record;
        if (!firstProcedure) record.revisions = {{"cpu", 2}};
        record.results.CpuScore = cpu;
        record.results.QuicksortScore = cpu / 2;
        record.cpuName = "Prüf-CPU " + host;
        record.runId = NewRunId();
        record.origin = {host, hash, "Linux 6.1", "9.4", "2026-12-0" + std::to_string(files_.size() + 1) + "T10:00:00Z", group};
        const std::string path = (folder_ / name).string();
        WriteResultsFile(path, record);
        files_.push_back(path);
        return path;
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
    Record("b3.json", "werkbank", "bbbbbb0000000000", 9000, "wiederholt");
    Record("c1.json", "büro-7", "cccccc0000000000", 1000);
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
    ASSERT_NE(first, std::string::npos) << ranking;
    ASSERT_NE(second, std::string::npos) << ranking;
    ASSERT_NE(third, std::string::npos) << ranking;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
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
    for (const auto& entry : fs::directory_iterator(folder_ / "ausfuhr")) again.push_back(entry.path().string());
    const std::string local = (folder_ / "lokal.sqlite").string();
    again.insert(again.end(), {"--db", local});
    ASSERT_EQ(Run(again), 0) << err_.str();
    ASSERT_EQ(Run({"--ranking", "--test", "cpu", "--db", local}), 0);
    EXPECT_EQ(out_.str(), ranking);
}

}  // namespace
}  // namespace tarvok
