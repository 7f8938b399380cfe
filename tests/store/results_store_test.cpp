/*
 * Tests how benchmark runs are stored, migrated, summarised and kept waiting when the store cannot
 * take them. StoreTest gives each test an empty SQLite file or PostgreSQL database, a second
 * connection for raw SQL and a way to write from several processes. ResultsStore is tested
 * directly; RunKeeper is tested for moving runs from a RunSpool folder into the store, and for
 * spooling a run when the store fails. The tests after the StoreTest ones cover what belongs to
 * one backend or to the spool alone.
 */
#include "store/results_store.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "binary_dir.h"
#include "platform/file_descriptor.h"
#include "platform/process.h"
#include "store/run_keeper.h"
#include "store/run_spool.h"
#include "store_test_support.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::SampleRun;
using testing::StoreScratchFolder;

enum class Backend { Sqlite, Postgres };

// Every test here runs against both stores: the SQLite file in a scratch folder and a fresh
// database on the tests' own PostgreSQL server.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        folder_ = StoreScratchFolder();
        if (GetParam() == Backend::Sqlite) {
            address_ = folder_ + "/ergebnisse.sqlite";
            return;
        }
        testing::PostgresServer* server = testing::SharedPostgres();
        if (server == nullptr) {
            // Where the variable is set, a missing server is a failure, so that a test run meant
            // to cover both stores cannot pass by skipping half of them.
            if (std::getenv("TARVOK_REQUIRE_POSTGRES") != nullptr) FAIL() << "no PostgreSQL server for the store tests";
            GTEST_SKIP() << "no PostgreSQL server installed";
        }
        // Counts over all tests of this process, so each asks for a database name not used before:
        // ergebnisse_1, ergebnisse_2 and so on.
        static int serial = 0;
        address_ = server->NewDatabase("ergebnisse_" + std::to_string(++serial));
    }

    StoreLocation Location() const { return ParseStoreAddress(address_, folder_); }

    // Another store of the same kind, with the same data folder.
    std::string OtherAddress(const std::string& name) const
    {
        static int serial = 0;
        if (GetParam() == Backend::Sqlite) return folder_ + "/" + name + ".sqlite";
        return testing::SharedPostgres()->NewDatabase(name + "_" + std::to_string(++serial));
    }

    // Runs a statement through a connection of the test's own, beside the program's.
    void ExecRaw(const QString& statement) const
    {
        const StoreLocation location = Location();
        // Qt keeps connections in one table for the whole process, by name; a random name cannot
        // replace a connection the store under test has open.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(GetParam() == Backend::Sqlite ? "QSQLITE" : "QPSQL", name);
            if (GetParam() == Backend::Sqlite) {
                db.setDatabaseName(QString::fromStdString(location.sqlitePath));
            } else {
                db.setHostName(QString::fromStdString(location.host));
                db.setPort(location.port);
                db.setDatabaseName(QString::fromStdString(location.database));
                db.setUserName(QString::fromStdString(location.user));
            }
            // A failed ASSERT leaves only this helper: the test is marked as failed, but its next
            // statements still run.
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        // Qt wants a connection removed only when no object uses it any more, which is why db and
        // query live in the block above.
        QSqlDatabase::removeDatabase(name);
    }

    // Writes count runs of each tag's host name from a process of its own per tag, all at once.
    void WriteAtOnce(const std::vector<std::string>& tags, int count) const
    {
        const std::string writer = testing::BinaryDir() + "/tests/tarvok_store_writer";
        const std::string runs = std::to_string(count);
        std::vector<pid_t> children;
        for (const std::string& tag : tags) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child must never run on into the test's code. It becomes the writer program, or
            // ends with 127 when that cannot be started, which the wait below reports as a
            // failure.
            if (child == 0) {
                ::execl(writer.c_str(), writer.c_str(), address_.c_str(), folder_.c_str(), runs.c_str(), tag.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            children.push_back(child);
        }
        // Waiting starts only when all the writers are running; waiting inside the first loop
        // would let them write one after another and test nothing.
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }

    // Holds the SQLite file and serves as the data folder for both kinds of store.
    std::string folder_;
    std::string address_;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& backend) { return backend.param == Backend::Sqlite ? "SQLite" : "PostgreSQL"; });

TEST_P(StoreTest, ARunComesBackFieldForField)
{
    ResultsStore store(Location());
    StoredRun run = SampleRun("prüfstand-1", 1234);
    // The store gives out the id, so it is copied into the expected run before the two are
    // compared.
    run.id = store.Insert(run);
    EXPECT_GT(run.id, 0);
    EXPECT_EQ(store.Load(run.id), std::optional<StoredRun>(run));

    // The same round trip with the optional parts missing: no overall score must come back as none
    // and not as 0.
    StoredRun withoutRating = SampleRun("prüfstand-1", 7);
    withoutRating.overallScore.reset();
    withoutRating.repeatGroup.clear();
    withoutRating.imported = true;
    withoutRating.id = store.Insert(withoutRating);
    EXPECT_NE(withoutRating.id, run.id);
    EXPECT_EQ(store.Load(withoutRating.id), std::optional<StoredRun>(withoutRating));
    // The sum lies above both ids, so no row can have it: ids 1 and 2 give 103.
    EXPECT_EQ(store.Load(run.id + withoutRating.id + 100), std::nullopt);
    EXPECT_EQ(store.SchemaVersion(), kStoreSchemaVersion);
}

TEST_P(StoreTest, HistoryIsNewestFirstWithLimitAndMachineFilter)
{
    ResultsStore store(Location());
    // The times are not in the order of insertion: c goes in after b but is a day older, so
    // sorting by id would give another list than sorting by time.
    const auto insert = [&](const std::string& host, const std::string& time) {
        StoredRun run = SampleRun(host, 1);
        run.timeUtc = time;
        return store.Insert(run);
    };
    const auto a = insert("Labor-A", "2026-12-01T08:00:00Z");
    const auto b = insert("labor-b", "2026-12-03T08:00:00Z");
    const auto c = insert("Labor-A", "2026-12-02T08:00:00Z");
    const auto percent = insert("100%_sicher", "2026-12-04T08:00:00Z");
    const auto ids = [](const std::vector<StoredRun>& runs) {
        std::vector<std::int64_t> list;
        for (const StoredRun& run : runs) list.push_back(run.id);
        return list;
    };
    EXPECT_EQ(ids(store.History({20, ""})), (std::vector<std::int64_t>{percent, b, c, a}));
    EXPECT_EQ(ids(store.History({2, ""})), (std::vector<std::int64_t>{percent, b}));
    // The filter ignores case: "LABOR-a" finds both runs of "Labor-A".
    EXPECT_EQ(ids(store.History({20, "LABOR-a"})), (std::vector<std::int64_t>{c, a}));
    // The filter's text stands for itself: "%" and "_" are no wildcards.
    EXPECT_EQ(ids(store.History({20, "0%_"})), (std::vector<std::int64_t>{percent}));
    EXPECT_TRUE(store.History({20, "o_a"}).empty());
}

TEST_P(StoreTest, FourProcessesWritingAtOnceLoseNothing)
{
    WriteAtOnce({"schreiber-0", "schreiber-1", "schreiber-2", "schreiber-3"}, 50);
    ResultsStore store(Location());
    const std::vector<StoredRun> runs = store.History({1000, ""});
    EXPECT_EQ(runs.size(), 200u);
    // A set drops duplicates, so 200 entries mean that no two processes were given the same id.
    std::set<std::int64_t> ids;
    for (const StoredRun& run : runs) ids.insert(run.id);
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(store.History({1000, "schreiber-3"}).size(), 50u);
}

// Writers of the same machine and host name at once all change one row of the summary a ranking
// reads: none of them may lose another's run there.
TEST_P(StoreTest, ProcessesWritingIntoOneGroupAtOnceLeaveItsSummaryTrue)
{
    // The three tags are equal, so all 180 runs fall into one group.
    WriteAtOnce({"gleich", "gleich", "gleich"}, 60);
    ResultsStore store(Location());
    ASSERT_EQ(store.History({1000, ""}).size(), 180u);
    const std::vector<TotalGroup> groups = store.TotalGroups(StoredTotal::Ram);
    ASSERT_EQ(groups.size(), 1u);
    // Each writer's first run measured no RAM total (0).
    EXPECT_EQ(groups[0].runs, 3 * 59);
    // The summary counts 177 of the 180 stored rows, as a total of 0 is no result to rank.
    EXPECT_EQ(groups[0].highest, 59u);
    EXPECT_EQ(groups[0].hostName, "gleich");
    EXPECT_EQ(groups[0].newestTime, "2026-12-15T10:00:00Z");
    // A total that no run measured gives no group, rather than a group with 0 runs.
    EXPECT_TRUE(store.TotalGroups(StoredTotal::Cpu).empty());
}

// Runs written beside the program (a copy in SQL) are in the summary once it is made again.
TEST_P(StoreTest, RebuildingTheSummaryTakesInRunsWrittenBesideTheProgram)
{
    ResultsStore store(Location());
    store.Insert(SampleRun("prüfstand-1", 100));
    // Copies the one stored row under a later time, with a CPU total of 700 and a run id of its
    // own, since a store keeps one row for each run id.
    ExecRaw(QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, cpu_score, "
                           "gpu_score, ram_score, disk_score, overall_score, record, repeat_group, run_id, revisions) SELECT "
                           "'2027-01-01T00:00:00Z', host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, 700, gpu_score, "
                           "ram_score, disk_score, overall_score, record, repeat_group, 'daneben', revisions FROM runs"));
    // Gives the number of runs and the highest total of the only group; any other number of groups
    // gives -1, which no expectation matches.
    const auto cpu = [&] {
        const std::vector<TotalGroup> groups = store.TotalGroups(StoredTotal::Cpu);
        return groups.size() == 1 ? std::pair{groups[0].runs, groups[0].highest} : std::pair<std::int64_t, std::uint32_t>{-1, 0};
    };
    // Two rows are stored by now, but the summary still tells of one: it is kept beside the rows
    // and not worked out when read.
    EXPECT_EQ(cpu(), (std::pair<std::int64_t, std::uint32_t>{1, 100}));
    store.RebuildRunGroups();
    EXPECT_EQ(cpu(), (std::pair<std::int64_t, std::uint32_t>{2, 700}));
    // The next run stored keeps it true from there.
    store.Insert(SampleRun("prüfstand-1", 800));
    EXPECT_EQ(cpu(), (std::pair<std::int64_t, std::uint32_t>{3, 800}));
}

TEST_P(StoreTest, MigrationFromTheFirstVersionKeepsEveryRow)
{
    {
        // The second argument stops the schema at version 1. The block closes this store before
        // the raw rows are written.
        ResultsStore first(Location(), 1);
        EXPECT_EQ(first.SchemaVersion(), 1);
    }
    // Rows as the first version wrote them, through a connection of the test's own.
    for (int n = 1; n <= 3; ++n) {
        // The argument replaces both places of %1, the day and the CPU total: n = 3 gives a run of
        // 3 January with 3 points.
        ExecRaw(QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, "
                               "kernel, program_version, tests, cpu_score, gpu_score, ram_score, "
                               "disk_score, overall_score, record) VALUES ('2026-01-0%1T00:00:00Z', "
                               "'alt', 'abc', 'cpu', 'gl', 'k', '9.4', 'cpu', %1, 0, 0, 0, NULL, '{}')")
                    .arg(n));
    }
    // Opening without a version number brings the old store up to the current schema.
    ResultsStore store(Location());
    EXPECT_EQ(store.SchemaVersion(), kStoreSchemaVersion);
    const std::vector<StoredRun> runs = store.History({20, "alt"});
    ASSERT_EQ(runs.size(), 3u);
    // Rows from before run ids each get one of their own.
    EXPECT_EQ(runs[0].runId, "alt-" + std::to_string(runs[0].id));
    EXPECT_EQ(runs[2].runId, "alt-" + std::to_string(runs[2].id));
    // History is newest first, so the first entry is the run of 3 January and the last that of the
    // 1st.
    EXPECT_EQ(runs[0].cpuScore, 3u);
    EXPECT_EQ(runs[2].cpuScore, 1u);
    EXPECT_EQ(runs[0].repeatGroup, "");
    EXPECT_EQ(runs[0].overallScore, std::nullopt);
    // The new version's columns take new rows.
    EXPECT_GT(store.Insert(SampleRun("neu", 9)), runs[0].id);
}

// Rows of version 3 held the whole record's totals in their columns, also those a run only carried
// over from an earlier test; their test names say which the run measured.
TEST_P(StoreTest, MigrationToVersion4MovesCarriedTotalsOutOfTheColumns)
{
    {
        ResultsStore third(Location(), 3);
        EXPECT_EQ(third.SchemaVersion(), 3);
    }
    // The overall score comes as text and stands without quotes in the statement, so it can be a
    // number or NULL.
    const auto insert = [&](const char* runId, const char* tests, int cpu, int gpu, int ram, int disk, const char* overall) {
        ExecRaw(QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, "
                               "tests, cpu_score, gpu_score, ram_score, disk_score, overall_score, record, repeat_group, run_id) VALUES "
                               "('2026-01-01T00:00:00Z', 'alt', 'abc', 'cpu', 'gl', 'k', '9.4', '%1', %2, %3, %4, %5, %6, '{}', '', '%7')")
                    .arg(QString::fromLatin1(tests)).arg(cpu).arg(gpu).arg(ram).arg(disk).arg(QString::fromLatin1(overall), QString::fromLatin1(runId)));
    };
    // Each row tests one rule. This run measured RAM only, so its 800 CPU points are carried over
    // and must leave their column; its GPU total of 0 was never there and must not be listed as
    // carried.
    insert("nur-ram", "ram", 800, 0, 900, 0, "NULL");
    // The disk test alone, with three carried totals. Its overall score of 1234 rests on them and
    // has to go too, while the run below, which measured all four, keeps its 777.
    insert("platte-mit-allem", "disk", 800, 1200, 900, 600, "1234");
    insert("alle-vier", "cpu,gpu,ram,disk", 800, 1200, 900, 600, "777");
    insert("cli-zwei", "cpu,disk", 800, 0, 0, 600, "NULL");

    ResultsStore store(Location());
    EXPECT_EQ(store.SchemaVersion(), kStoreSchemaVersion);
    // Takes the values out of both optionals without asking, so it may be used only for run ids
    // that were inserted above.
    const auto row = [&](const char* runId) { return *store.Load(*store.IdOfRun(runId)); };
    struct Expected {
        const char* runId;
        std::uint32_t cpu, gpu, ram, disk;
        std::optional<std::uint32_t> overall;
        const char* carried;
    };
    // In the last row, GPU and RAM are 0 and not among the tests: nothing was carried, so that
    // list stays empty.
    for (const Expected& expected : {Expected{"nur-ram", 0, 0, 900, 0, std::nullopt, "cpu"},
                                     Expected{"platte-mit-allem", 0, 0, 0, 600, std::nullopt, "cpu,gpu,ram"},
                                     Expected{"alle-vier", 800, 1200, 900, 600, 777u, ""},
                                     Expected{"cli-zwei", 800, 0, 0, 600, std::nullopt, ""}}) {
        const StoredRun run = row(expected.runId);
        EXPECT_EQ(run.cpuScore, expected.cpu) << expected.runId;
        EXPECT_EQ(run.gpuScore, expected.gpu) << expected.runId;
        EXPECT_EQ(run.ramScore, expected.ram) << expected.runId;
        EXPECT_EQ(run.diskScore, expected.disk) << expected.runId;
        EXPECT_EQ(run.overallScore, expected.overall) << expected.runId;
        EXPECT_EQ(run.carried, expected.carried) << expected.runId;
        EXPECT_EQ(run.revisions, "") << expected.runId;  // the first revision of every procedure
    }
}

// A press of "Gesamt" is kept again after each test it finished: its row takes the new facts in
// place and keeps its id; a row of another machine is never taken over.
TEST_P(StoreTest, KeepingARunAgainReplacesItsRow)
{
    ResultsStore store(Location());
    StoredRun first = SampleRun("gesamt", 800);
    first.tests = "cpu";
    first.gpuScore = first.ramScore = first.diskScore = 0;
    first.overallScore.reset();
    // The second argument lets a run replace the stored row with the same run id. The test
    // "ARunTakenInTwiceIsStoredOnce" shows the default, where the first row stays.
    const std::int64_t id = store.Insert(first, true);
    StoredRun more = first;
    more.tests = "cpu,ram";
    more.ramScore = 900;
    more.timeUtc = "2026-12-15T20:14:00Z";
    more.recordJson = "{\"RamScore\": 900}";
    // more is a copy of first and so has its run id; that, and not the changed time or tests,
    // makes it the same run.
    EXPECT_EQ(store.Insert(more, true), id);
    more.id = id;
    EXPECT_EQ(store.Load(id), std::optional<StoredRun>(more));
    StoredRun foreign = more;
    // Same run id, other machine: the call still returns the id of the row it found, but 900
    // points stay in place of the 1 offered.
    foreign.machineHash = "fedcba9876543210";
    foreign.ramScore = 1;
    EXPECT_EQ(store.Insert(foreign, true), id);
    EXPECT_EQ(store.Load(id)->ramScore, 900u);
    EXPECT_EQ(store.History({20, ""}).size(), 1u);
}

TEST_P(StoreTest, KeeperMovesWaitingRunsInFirst)
{
    const StoreLocation location = Location();
    // The run is spooled before the keeper exists, as if an earlier program had failed to store
    // it.
    RunSpool(location.spoolFolder).Put(SampleRun("gewartet", 11));
    RunKeeper keeper(location);
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("neu", 12));
    EXPECT_EQ(outcome.movedIn.size(), 1u);
    EXPECT_TRUE(outcome.notice.empty());
    EXPECT_TRUE(RunSpool(location.spoolFolder).Pending().empty());
    ResultsStore store(location);
    const std::vector<StoredRun> runs = store.History({20, ""});
    ASSERT_EQ(runs.size(), 2u);
    // The outcome's id belongs to the run just kept, with 12 points, not to the one moved in
    // before it.
    EXPECT_EQ(store.Load(outcome.id)->cpuScore, 12u);
}

TEST_P(StoreTest, ARunTakenInTwiceIsStoredOnce)
{
    ResultsStore store(Location());
    const StoredRun run = SampleRun("einmal", 5);
    const std::int64_t id = store.Insert(run);
    EXPECT_EQ(store.Insert(run), id);
    StoredRun sameId = SampleRun("einmal", 6);
    // Other content under a known run id: the store goes by the id, returns the old row and leaves
    // its 5 points alone.
    sameId.runId = run.runId;
    EXPECT_EQ(store.Insert(sameId), id);
    EXPECT_EQ(store.History({20, ""}).size(), 1u);
    EXPECT_EQ(store.Load(id)->cpuScore, 5u);
    // Runs without an id, as programs before run ids stored them, each count.
    ExecRaw(QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, "
                           "tests, cpu_score, gpu_score, ram_score, disk_score, overall_score, record) VALUES "
                           "('2026-01-01T00:00:00Z', 'alt', 'abc', 'cpu', 'gl', 'k', '9.4', 'cpu', 1, 0, 0, 0, NULL, '{}')"));
    ExecRaw(QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, "
                           "tests, cpu_score, gpu_score, ram_score, disk_score, overall_score, record) VALUES "
                           "('2026-01-01T00:00:00Z', 'alt', 'abc', 'cpu', 'gl', 'k', '9.4', 'cpu', 2, 0, 0, 0, NULL, '{}')"));
    // One run with an id, stored once however often it was offered, plus the two rows without one.
    EXPECT_EQ(store.History({20, ""}).size(), 3u);
}

TEST_P(StoreTest, ARunStoredByAProcessThatDiedBeforeItsClaimEndedIsStoredOnce)
{
    const StoreLocation location = Location();
    RunSpool(location.spoolFolder).Put(SampleRun("gewartet", 3));
    {
        // Takes the run in, but ends before it can remove it from the spool: the commit went
        // through, its answer never came.
        RunSpool taker(location.spoolFolder);
        const auto waiting = taker.Pending();
        ASSERT_EQ(waiting.size(), 1u);
        ASSERT_TRUE(taker.Claim(waiting[0].name));
        // Stored but never finished: the run is now in the store and still in the spool. The end
        // of the block gives up the claim, so that the keeper below can take it.
        ResultsStore(location).Insert(waiting[0].run);
    }
    RunKeeper keeper(location);
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("neu", 4));
    // The keeper offers the run again and counts it as moved in, though the store only finds the
    // row it has.
    EXPECT_EQ(outcome.movedIn.size(), 1u);
    // The waiting run once and the new one; a second copy would make it three.
    EXPECT_EQ(ResultsStore(location).History({20, ""}).size(), 2u);
    // Nothing may be left over, neither the run nor a trace of the claim.
    EXPECT_TRUE(fs::is_empty(location.spoolFolder));
}

TEST_P(StoreTest, ARunWaitingForOneStoreNeverGoesIntoAnother)
{
    const StoreLocation mine = Location();
    const StoreLocation other = ParseStoreAddress(OtherAddress("andere"), folder_);
    // Both stores share one data folder, so only separate spool folders keep their waiting runs
    // apart.
    EXPECT_NE(mine.spoolFolder, other.spoolFolder);
    RunSpool(other.spoolFolder).Put(SampleRun("fuer-die-andere", 1));
    RunKeeper keeper(mine);
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("meiner", 2));
    EXPECT_TRUE(outcome.movedIn.empty());
    const auto runs = ResultsStore(mine).History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hostName, "meiner");
    RunKeeper otherKeeper(other);
    // The other store's run was left where it was, and goes in with the first run kept for that
    // store.
    EXPECT_EQ(otherKeeper.Keep(SampleRun("auch", 3)).movedIn.size(), 1u);
}

TEST_P(StoreTest, AStoreOfANewerSchemaIsReadButNeverWritten)
{
    // The store is a temporary that closes at the end of the statement, before the version is
    // changed beside it.
    ResultsStore(Location()).Insert(SampleRun("vorher", 1));
    ExecRaw(QStringLiteral("UPDATE schema_version SET version = 99"));
    try {
        ResultsStore store(Location());
        // Reached only when the constructor did not throw; the expected way is through the handler
        // below.
        ADD_FAILURE() << "opened for writing";
    } catch (const StoreError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("Schema-Version 99"), std::string::npos) << message;
        EXPECT_NE(message.find("kennt nur bis " + std::to_string(kStoreSchemaVersion)), std::string::npos) << message;
    }
    RunKeeper keeper(Location());
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("neu", 2));
    // An id of 0 means not stored. The run is not lost, though: it waits in the spool, and the
    // notice tells why.
    EXPECT_EQ(outcome.id, 0);
    EXPECT_FALSE(outcome.lost);
    EXPECT_NE(outcome.notice.find("99"), std::string::npos) << outcome.notice;
    EXPECT_EQ(RunSpool(Location().spoolFolder).Pending().size(), 1u);

    ResultsStore reader(Location(), StoreAccess::Read);
    const auto runs = reader.History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hostName, "vorher");
    // Reading must not migrate: the version is still 99 after the history was read.
    EXPECT_EQ(reader.SchemaVersion(), 99);
}

TEST(SqliteStore, FileIsOwnerOnly)
{
    // The folder does not exist yet, so its rights and the file's are those the store gives when
    // it makes them.
    const std::string folder = StoreScratchFolder() + "/neu";
    ResultsStore store(ParseStoreAddress("", folder));
    struct stat file {};
    ASSERT_EQ(::stat((folder + "/ergebnisse.sqlite").c_str(), &file), 0);
    // The mask removes the file type, which st_mode holds in the same number as the rights.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0700u);
}

// Switching a new file to write-ahead logging needs it alone for a moment: a program about to
// write it then (another benchmark storing its run in the same new store) makes the opener wait,
// not fail.
TEST(SqliteStore, OpeningANewFileWaitsForAWriterToFinish)
{
    const std::string folder = StoreScratchFolder();
    const std::string file = folder + "/ergebnisse.sqlite";
    ASSERT_EQ(::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);
    const QString reader = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", reader);
        db.setDatabaseName(QString::fromStdString(file));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("CREATE TABLE other (x INTEGER)"));
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first change,
        // so the file is blocked before the opener starts.
        ASSERT_TRUE(query.exec("BEGIN IMMEDIATE"));  // about to write

        std::string failure;
        // An exception leaving a thread's function would end the whole program, so it is caught
        // here and handed on as text. The main thread reads that text only after the join.
        std::thread opener([&] {
            try {
                ResultsStore store(ParseStoreAddress(file, folder));
                store.Insert(SampleRun("a", 1));
            } catch (const StoreError& e) {
                failure = e.what();
            }
        });
        // Gives the opener time to meet the lock; without the pause the COMMIT could come first
        // and there would be nothing to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(query.exec("COMMIT"));
        opener.join();
        EXPECT_EQ(failure, "");
    }
    QSqlDatabase::removeDatabase(reader);
    EXPECT_EQ(ResultsStore(ParseStoreAddress(file, folder)).History({20, ""}).size(), 1u);
}

TEST(SqliteStore, ACorruptFileSpoolsTheRunsWithOneMessageUntilItIsMended)
{
    const std::string folder = StoreScratchFolder();
    const std::string file = folder + "/ergebnisse.sqlite";
    // Two pages' worth of the letter x, which lacks the header every SQLite file with content
    // begins with.
    std::ofstream(file) << std::string(8192, 'x');
    const StoreLocation location = ParseStoreAddress(file, folder);
    RunKeeper keeper(location);

    const RunKeeper::Outcome first = keeper.Keep(SampleRun("a", 1));
    EXPECT_EQ(first.id, 0);
    EXPECT_NE(first.notice.find("beschädigt"), std::string::npos) << first.notice;
    EXPECT_NE(first.notice.find(location.spoolFolder), std::string::npos);
    // The same keeper as before: having told of the trouble once, it spools further runs without a
    // notice.
    const RunKeeper::Outcome second = keeper.Keep(SampleRun("b", 2));
    EXPECT_EQ(second.id, 0);
    EXPECT_TRUE(second.notice.empty());  // told once
    const auto waiting = RunSpool(location.spoolFolder).Pending();
    ASSERT_EQ(waiting.size(), 2u);
    // The spool hands the runs back in the order they were kept, with the record unchanged.
    EXPECT_EQ(waiting[0].run.recordJson, SampleRun("a", 1).recordJson);

    // With the damaged file gone a new store can be made in its place; the next run kept then
    // brings in the two waiting ones, which makes three rows.
    fs::remove(file);
    const RunKeeper::Outcome mended = keeper.Keep(SampleRun("c", 3));
    EXPECT_EQ(mended.movedIn.size(), 2u);
    EXPECT_GT(mended.id, 0);
    EXPECT_EQ(ResultsStore(location).History({20, ""}).size(), 3u);
}

TEST(PostgresStore, AServerStoppedMidwaySpoolsTheRunsAndTheNextRunMovesThemIn)
{
    // The fixture's SetUp does not run for this test, so the check for a server is made again
    // here.
    if (!testing::PostgresServer::Available()) {
        if (std::getenv("TARVOK_REQUIRE_POSTGRES") != nullptr) FAIL() << "no PostgreSQL server for the store tests";
        GTEST_SKIP() << "no PostgreSQL server installed";
    }
    // A server of its own, which it stops and starts again.
    auto server = std::make_unique<testing::PostgresServer>(testing::PostgresServer::Ownership::Own);
    ASSERT_TRUE(server->Start()) << server->Error();
    const StoreLocation location = ParseStoreAddress(server->NewDatabase("unterbrochen"), StoreScratchFolder());
    RunKeeper keeper(location);
    EXPECT_GT(keeper.Keep(SampleRun("vorher", 1)).id, 0);

    server->Stop();
    const RunKeeper::Outcome down = keeper.Keep(SampleRun("waehrend", 2));
    keeper.Keep(SampleRun("waehrend", 3));
    // The server is started again before the outcome above is checked. Its port is already set, so
    // Start keeps it and the location stays valid.
    const bool restarted = server->Start();
    ASSERT_TRUE(restarted) << server->Error();
    EXPECT_EQ(down.id, 0);
    EXPECT_NE(down.notice.find("nicht verfügbar"), std::string::npos) << down.notice;
    EXPECT_EQ(down.notice.find("geheim"), std::string::npos);

    // The server comes back at the same address; a new process keeps the next run.
    RunKeeper after(location);
    const RunKeeper::Outcome back = after.Keep(SampleRun("nachher", 4));
    EXPECT_EQ(back.movedIn.size(), 2u);
    EXPECT_GT(back.id, 0);
    // One run from before the stop, two that waited and one from after it.
    EXPECT_EQ(ResultsStore(location).History({20, ""}).size(), 4u);
}

TEST(RunSpool, IncompleteRunsAreLeftAloneAndAClaimIsTakenOnce)
{
    RunSpool spool(StoreScratchFolder() + "/warteschlange");
    const StoredRun expected = SampleRun("a", 1);
    spool.Put(expected);
    // Its facts are still being written: the writer holds the record's lock.
    std::ofstream(spool.Folder() + "/halb.json") << "{}";
    // A descriptor for reading is enough for flock. The lock belongs to this one opening of the
    // file, so the spool meets it even within the same process when it opens the file itself.
    const FileDescriptor writing(::open((spool.Folder() + "/halb.json").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writing.Get(), LOCK_EX), 0);
    const auto waiting = spool.Pending();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].run, expected);
    EXPECT_TRUE(spool.Claim(waiting[0].name));
    // A claim excludes everyone, also the same spool object that holds it.
    EXPECT_FALSE(spool.Claim(waiting[0].name));
    EXPECT_TRUE(spool.Pending().empty());
    // Releasing puts the run back among the waiting ones, while Finish below takes it out for
    // good.
    spool.Release(waiting[0].name);
    EXPECT_EQ(spool.Pending().size(), 1u);
    ASSERT_TRUE(spool.Claim(waiting[0].name));
    spool.Finish(waiting[0].name);
    EXPECT_TRUE(spool.Pending().empty());
    // The half-written record is neither handed out nor cleaned away: it still belongs to its
    // writer.
    EXPECT_TRUE(fs::exists(spool.Folder() + "/halb.json"));
}

}  // namespace
}  // namespace tarvok
