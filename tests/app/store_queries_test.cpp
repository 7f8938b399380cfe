// The store's queries give the answers the in-memory rules give when they read every run: the same
// rankings, verdict runs, verdicts, counts and baselines, on SQLite and on the tests' PostgreSQL.
#include "app/compare/store_queries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "app/compare/difference_verdict.h"
#include "app/compare/run_history.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/run_record.h"
#include "app/run/store_choice.h"
#include "consistent_record.h"
#include "postgres_server.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

constexpr const char* kThisMachine = "bbbbbb0000000000";

// A small generator of its own, so that the store is the same in every run of the test.
class Dice {
public:
    std::uint32_t Next(std::uint32_t below)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state_ >> 33) % below);
    }

private:
    std::uint64_t state_ = 43;
};

// Runs of five machines (one renamed) with everything the rules tell apart: runs of their own and repeated
// measurements of odd and even size, runs taken in (one naming a group measured here), runs of the
// processor test's first procedure, runs the speed reference flagged (named in the row, or only in
// the record as rows written before the store kept it), equal totals and equal times.
// A Mehrkern run's record: held to a quota of so many processors (0 for none).
SavedRecord CoresRecord(std::uint32_t points, double quota, const std::string& host, const std::string& hash, const std::string& time,
                        const std::string& runId)
{
    SavedRecord record = testing::ConsistentRecord(0, 0, 0, 0, host, hash, time);
    record.results.Cores.measured = true;
    record.results.Cores.multiCorePoints = points;
    record.results.Cores.quotaProcessors = quota;
    record.tests = {"cores"};
    record.runId = runId;
    return record;
}

// Mehrkern runs of this machine and two others, without a quota and held to quotas: of their own
// (1.3 and 1.301 processors show as the same limit, so they share a row) and repeated, some
// flagged, some taken in. The renamed machine's newest limited runs share their time, and a run
// without a quota is newer still: the limited row is named by its own newest run.
std::vector<StoredRun> QuotaCoresRuns(Dice& dice)
{
    const std::pair<const char*, const char*> machines[] = {
        {"werkbank", kThisMachine}, {"labor-1", "aaaaaa0000000000"}, {"büro-7", "cccccc0000000000"}};
    const double quotas[] = {0, 0, 0.5, 1.3};
    std::vector<StoredRun> runs;
    for (int i = 0; i < 60; ++i) {
        const auto& [host, hash] = machines[dice.Next(3)];
        const bool repeated = dice.Next(3) == 0;
        double quota = quotas[dice.Next(4)];
        if (quota == 1.3 && !repeated && dice.Next(2) == 0) quota = 1.301;
        const std::uint32_t points = 2000 + 100 * dice.Next(6) + (repeated ? 300 : 0);
        SavedRecord record = CoresRecord(points, quota, host, hash,
                                         "2026-12-2" + std::to_string(i / 20) + "T11:" + (i % 20 < 10 ? "0" : "") + std::to_string(i % 20) + ":00Z",
                                         "kern-" + std::to_string(i));
        if (repeated) record.origin.repeatGroup = "kerne-" + std::to_string(dice.Next(2));
        if (dice.Next(6) == 0) record.conditions["cores"].push_back(Finding{kReferenceKind, Severity::Warning, "langsamer"});
        StoredRun run = StoredRunOfKept(record, "cores");
        run.imported = dice.Next(8) == 0;
        if (dice.Next(2) == 0) run.flagged = FlaggedTestsText(record.conditions);
        runs.push_back(std::move(run));
    }
    for (const auto& [quota, host, time, runId] : {std::tuple{1.3, "labor-1", "2026-12-31T23:58:00Z", "kern-gleichzeitig-1"},
                                                   {1.301, "labor-1-neu", "2026-12-31T23:58:00Z", "kern-gleichzeitig-2"},
                                                   {0.0, "labor-1", "2026-12-31T23:58:30Z", "kern-spaeter"}}) {
        runs.push_back(StoredRunOfKept(CoresRecord(2100, quota, host, "aaaaaa0000000000", time, runId), "cores"));
    }
    return runs;
}

std::vector<StoredRun> LabRuns()
{
    const std::pair<const char*, const char*> machines[] = {
        {"labor-1", "aaaaaa0000000000"}, {"werkbank", kThisMachine}, {"büro-7", "cccccc0000000000"},
        {"labor-1", "dddddd0000000000"}, {"zeichen_100%", "eeeeee0000000000"}, {"labor-1-neu", "aaaaaa0000000000"}};
    const std::uint32_t values[] = {0, 900, 1000, 1000, 1100, 1200, 1500};
    Dice dice;
    std::vector<StoredRun> runs;
    for (int i = 0; i < 160; ++i) {
        const auto& [host, hash] = machines[dice.Next(6)];
        // Repeated measurements run high, so that their medians are often a machine's best.
        const std::uint32_t kind = dice.Next(10);
        const std::uint32_t high = kind < 3 ? 500 : 0;
        const auto value = [&] {
            const std::uint32_t drawn = values[dice.Next(7)];
            return drawn == 0 ? 0 : drawn + high;
        };
        const std::uint32_t cpu = value(), gpu = value(), ram = value(), disk = value();
        if (cpu + gpu + ram + disk == 0) continue;
        // Every fourth time is shared with another run.
        const int minute = dice.Next(4) == 0 ? 0 : i;
        SavedRecord record = testing::ConsistentRecord(cpu, gpu, ram, disk, host, hash,
                                                       "2026-12-" + std::to_string(10 + i / 20) + "T10:" + (minute < 10 ? "0" : "") +
                                                           std::to_string(minute % 60) + ":00Z");
        if (kind < 3) record.origin.repeatGroup = "gruppe-" + std::to_string(dice.Next(3));
        if (dice.Next(8) == 0) record.revisions.clear();  // the processor test's first procedure
        const bool flagged = dice.Next(5) == 0;
        if (flagged) record.conditions[kTestNames[dice.Next(4)]].push_back(Finding{kReferenceKind, Severity::Warning, "langsamer"});
        std::vector<std::string> tests;
        for (const auto& [test, total] : {std::pair{"cpu", cpu}, {"gpu", gpu}, {"ram", ram}, {"disk", disk}}) {
            if (total != 0) tests.emplace_back(test);
        }
        record.tests = tests;
        record.runId = "lauf-" + std::to_string(i);
        StoredRun run = StoredRunOfKept(record, TestListText(tests));
        run.imported = kind == 9 || (kind == 0 && dice.Next(2) == 0);
        // Half the rows name their flagged tests; the others leave it to their records.
        if (dice.Next(2) == 0) run.flagged = FlaggedTestsText(record.conditions);
        runs.push_back(std::move(run));
    }
    // The renamed machine's newest runs share their time: its label is the name of the later one.
    for (const char* host : {"labor-1", "labor-1-neu"}) {
        SavedRecord record = testing::ConsistentRecord(1000, 1000, 1000, 1000, host, "aaaaaa0000000000", "2026-12-31T23:59:00Z");
        record.runId = std::string("umbenannt-") + host;
        runs.push_back(StoredRunOfKept(record, "cpu,gpu,ram,disk"));
    }
    for (StoredRun& run : QuotaCoresRuns(dice)) runs.push_back(std::move(run));
    return runs;
}

// A row as a run was kept before its last keeping replaced it (a run of several tests is kept
// after each one): the kinds of change a replacement makes to the groups a ranking reads.
StoredRun EarlierForm(const StoredRun& run, int kind)
{
    StoredRun earlier = run;
    const auto scale = [&](auto change) {
        for (std::uint32_t* total : {&earlier.cpuScore, &earlier.gpuScore, &earlier.ramScore, &earlier.diskScore, &earlier.coresScore}) {
            if (*total != 0) *total = change(*total);
        }
        if (earlier.overallScore) earlier.overallScore = change(*earlier.overallScore);
    };
    switch (kind % 6) {
    case 0: scale([](std::uint32_t total) { return total / 2; }); break;
    case 1:
        scale([](std::uint32_t total) { return total + 5000; });
        earlier.timeUtc = "2027-01-01T00:00:00Z";
        break;
    case 2: earlier.repeatGroup = run.repeatGroup.empty() ? "vorher" : ""; break;
    case 3: earlier.hostName += "-vorher"; break;
    case 4:
        earlier.coresQuota = run.coresQuota == 0 ? 2.5 : 0;
        earlier.revisions = "cpu=1";
        break;
    default:
        earlier.imported = !run.imported;
        earlier.cpuScore = earlier.cpuScore == 0 ? 4321 : 0;
        earlier.overallScore.reset();
        break;
    }
    return earlier;
}

// The groups TotalGroups gives, as the in-memory rules see them in every run: machine, origin,
// repeated measurement, revisions, host name and quota (of the Mehrkern total only) with the count,
// the highest value and the newest time of the runs that measured the total.
using GroupFacts = std::tuple<std::string, bool, std::string, std::string, std::string, double, std::int64_t, std::uint32_t, std::string>;

std::vector<GroupFacts> GroupsOf(const std::vector<StoredRun>& runs, RankedTotal total)
{
    std::map<std::tuple<std::string, bool, std::string, std::string, std::string, double>, GroupFacts> groups;
    for (const StoredRun& run : runs) {
        const std::uint32_t value = TotalOf(run, total);
        if (value == 0) continue;
        const double quota = total == RankedTotal::Cores ? run.coresQuota : 0;
        const auto key = std::tuple{run.machineHash, run.imported, run.repeatGroup, run.revisions, run.hostName, quota};
        auto [group, fresh] = groups.try_emplace(key, GroupFacts{run.machineHash, run.imported, run.repeatGroup, run.revisions, run.hostName,
                                                                  quota, 0, 0, ""});
        ++std::get<6>(group->second);
        std::get<7>(group->second) = std::max(std::get<7>(group->second), value);
        std::get<8>(group->second) = std::max(std::get<8>(group->second), run.timeUtc);
    }
    std::vector<GroupFacts> list;
    for (const auto& [key, facts] : groups) list.push_back(facts);
    return list;
}

std::vector<GroupFacts> GroupsIn(ResultsStore& store, RankedTotal total)
{
    std::vector<GroupFacts> list;
    for (const TotalGroup& group : store.TotalGroups(static_cast<StoredTotal>(total))) {
        list.emplace_back(group.machineHash, group.imported, group.repeatGroup, group.revisions, group.hostName, group.coresQuota, group.runs,
                          group.highest, group.newestTime);
    }
    std::sort(list.begin(), list.end());
    return list;
}

constexpr RankedTotal kTotals[] = {RankedTotal::Cpu, RankedTotal::Gpu, RankedTotal::Ram, RankedTotal::Disk, RankedTotal::Overall, RankedTotal::Cores};

std::string Shown(const MachineRanking& ranking)
{
    std::ostringstream text;
    text << "andere Fassung " << ranking.otherRevisionRuns << ", eigener " << ranking.thisMachineBest.value_or(0) << "\n";
    for (const RankingRow& row : ranking.rows) {
        text << row.machineHash << " " << row.label << " " << row.best << (row.fromRepeatGroup ? "m" : "") << (row.imported ? " importiert" : "")
             << (row.thisMachine ? " *" : "") << " " << row.percentOfThis.value_or(-1) << " " << row.verdict << "\n";
    }
    return text.str();
}

std::vector<std::int64_t> Ids(const std::vector<StoredRun>& runs)
{
    std::vector<std::int64_t> ids;
    for (const StoredRun& run : runs) ids.push_back(run.id);
    return ids;
}

class StoreQueries : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tarvok-queries-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        if (!GetParam()) {
            address_ = (folder_ / "ergebnisse.db").string();
        } else {
            if (!testing::PostgresServer::Available()) {
                if (std::getenv("TARVOK_REQUIRE_POSTGRES") != nullptr) FAIL() << "no PostgreSQL server for the store queries test";
                GTEST_SKIP() << "no PostgreSQL server installed";
            }
            ASSERT_TRUE(server_.Start()) << server_.Error();
            address_ = server_.NewDatabase("abfragen");
        }
        location_ = ParseStoreAddress(address_, folder_.string());
        ResultsStore store(location_);
        // Every third run is kept twice, as a run of several tests is: its earlier row is replaced.
        int kept = 0;
        for (const StoredRun& run : LabRuns()) {
            if (++kept % 3 == 0) store.Insert(EarlierForm(run, kept / 3));
            store.Insert(run, kept % 3 == 0);
        }
    }

    // A new empty store of the same engine beside the test's.
    std::string OtherAddress(const std::string& name)
    {
        return GetParam() ? server_.NewDatabase(name) : (folder_ / (name + ".db")).string();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::vector<StoredRun> All() { return ResultsStore(location_, StoreAccess::Read).History({std::numeric_limits<int>::max(), ""}); }

    testing::PostgresServer server_;
    fs::path folder_;
    std::string address_;
    StoreLocation location_;
};

TEST_P(StoreQueries, RankingsAreTheInMemoryRankingsOfEveryRun)
{
    const std::vector<StoredRun> all = All();
    ResultsStore store(location_, StoreAccess::Read);
    std::size_t verdicts = 0;
    for (const RankedTotal total : {RankedTotal::Cpu, RankedTotal::Gpu, RankedTotal::Ram, RankedTotal::Disk, RankedTotal::Overall, RankedTotal::Cores}) {
        for (const std::string machine : {kThisMachine, "aaaaaa0000000000", "ffffff0000000000"}) {
            const MachineRanking reference = RankMachines(all, total, machine);
            EXPECT_EQ(Shown(RankMachinesInStore(store, total, machine)), Shown(reference)) << static_cast<int>(total) << " " << machine;
            for (const RankingRow& row : reference.rows) verdicts += row.verdict.empty() ? 0 : 1;
        }
    }
    // The store is one whose rankings hold verdicts, or they were not compared.
    EXPECT_GT(verdicts, 0u);
}

TEST_P(StoreQueries, TheGroupsARankingReadsAreThoseOfEveryRun)
{
    const std::vector<StoredRun> all = All();
    ResultsStore store(location_, StoreAccess::Read);
    for (const RankedTotal total : kTotals) EXPECT_EQ(GroupsIn(store, total), GroupsOf(all, total)) << static_cast<int>(total);
}

TEST_P(StoreQueries, AStoreOfTheVersionBeforeTheSummaryRanksTheSameOnceMigrated)
{
    const StoreLocation old = ParseStoreAddress(OtherAddress("vorher"), folder_.string());
    {
        ResultsStore before(old, 7);
        for (const StoredRun& run : LabRuns()) before.Insert(run);
    }
    const std::vector<StoredRun> all = ResultsStore(old, StoreAccess::Read).History({std::numeric_limits<int>::max(), ""});
    // Read as it is, the older store groups its runs itself; opened for writing it is migrated.
    ResultsStore reader(old, StoreAccess::Read);
    ResultsStore migrated(old);
    ASSERT_EQ(migrated.SchemaVersion(), kStoreSchemaVersion);
    for (const RankedTotal total : kTotals) {
        EXPECT_EQ(GroupsIn(migrated, total), GroupsOf(all, total)) << static_cast<int>(total);
        const std::string reference = Shown(RankMachines(all, total, kThisMachine));
        EXPECT_EQ(Shown(RankMachinesInStore(migrated, total, kThisMachine)), reference) << static_cast<int>(total);
        EXPECT_EQ(Shown(RankMachinesInStore(reader, total, kThisMachine)), reference) << static_cast<int>(total);
    }
}

// A run kept again changes its row in place: the groups it left and the one it joined are true after.
TEST_P(StoreQueries, AReplacedRunLeavesEveryGroupTrue)
{
    struct Change {
        const char* what;
        std::function<void(StoredRun&)> apply;
    };
    const Change changes[] = {
        {"lower", [](StoredRun& run) { run.ramScore = 1; }},
        {"higher and newer", [](StoredRun& run) {
             run.ramScore = 99999;
             run.timeUtc = "2027-02-01T00:00:00Z";
         }},
        {"into a repeated measurement", [](StoredRun& run) { run.repeatGroup = "nachher"; }},
        {"out of it, renamed", [](StoredRun& run) {
             run.repeatGroup.clear();
             run.hostName = "umbenannt";
         }},
        {"held to a quota", [](StoredRun& run) {
             run.coresScore = 3000;
             run.coresQuota = 3.5;
         }},
        {"measuring nothing of it", [](StoredRun& run) {
             run.ramScore = 0;
             run.overallScore.reset();
         }},
        {"of another machine, not replaced", [](StoredRun& run) { run.machineHash = "ffffff0000000000"; }},
    };
    ResultsStore store(location_);
    std::vector<StoredRun> all = All();
    Dice dice;
    for (const Change& change : changes) {
        StoredRun run = all[dice.Next(static_cast<std::uint32_t>(all.size()))];
        if (run.ramScore == 0) run.ramScore = 1100;
        change.apply(run);
        store.Insert(run, true);
        all = All();
        for (const RankedTotal total : kTotals) {
            EXPECT_EQ(GroupsIn(store, total), GroupsOf(all, total)) << change.what << " " << static_cast<int>(total);
        }
        EXPECT_EQ(Shown(RankMachinesInStore(store, RankedTotal::Ram, kThisMachine)), Shown(RankMachines(all, RankedTotal::Ram, kThisMachine)))
            << change.what;
    }
}

// A row written before the store named the flagged tests leaves it to its record: a verdict drawn on
// a repeated measurement leaves such a run out, as the in-memory rules do. Here the flagged run alone
// would make the other machine's lead uncertain.
TEST_P(StoreQueries, ARunFlaggedOnlyInItsRecordIsLeftOutOfAVerdict)
{
    const StoreLocation location = ParseStoreAddress(OtherAddress("markiert"), folder_.string());
    {
        ResultsStore store(location);
        const std::tuple<const char*, const char*, std::vector<std::uint32_t>> machines[] = {
            {"werkbank", kThisMachine, {1000, 1010, 1020}}, {"labor-1", "aaaaaa0000000000", {1500, 1510, 1010}}};
        for (const auto& [host, hash, values] : machines) {
            for (std::size_t n = 0; n < values.size(); ++n) {
                SavedRecord record = testing::ConsistentRecord(0, 0, values[n], 0, host, hash, "2026-12-1" + std::to_string(n) + "T10:00:00Z");
                record.origin.repeatGroup = "reihe";
                record.tests = {"ram"};
                record.runId = std::string(host) + "-" + std::to_string(n);
                if (values[n] == 1010 && hash != std::string(kThisMachine)) {
                    record.conditions["ram"].push_back(Finding{kReferenceKind, Severity::Warning, "langsamer"});
                }
                store.Insert(StoredRunOfKept(record, "ram"));
            }
        }
    }
    ResultsStore store(location, StoreAccess::Read);
    const MachineRanking reference = RankMachines(store.History({100, ""}), RankedTotal::Ram, kThisMachine);
    ASSERT_EQ(reference.rows.size(), 2u);
    EXPECT_EQ(reference.rows[0].verdict, kFasterForSure);
    EXPECT_EQ(Shown(RankMachinesInStore(store, RankedTotal::Ram, kThisMachine)), Shown(reference));
}

TEST_P(StoreQueries, MehrkernRunsHeldToAQuotaStandInRowsOfTheirOwn)
{
    ResultsStore store(location_, StoreAccess::Read);
    const MachineRanking ranking = RankMachinesInStore(store, RankedTotal::Cores, kThisMachine);
    std::map<std::string, const RankingRow*> byLabel;
    for (const RankingRow& row : ranking.rows) byLabel[row.label] = &row;
    const auto row = [&](const std::string& label) {
        const auto found = byLabel.find(label);
        return found != byLabel.end() ? found->second : nullptr;
    };
    ASSERT_NE(row("werkbank (bbbbbb)"), nullptr);
    EXPECT_TRUE(row("werkbank (bbbbbb)")->thisMachine);
    EXPECT_EQ(ranking.thisMachineBest, row("werkbank (bbbbbb)")->best);
    for (const char* limited : {"werkbank (bbbbbb) (begrenzt auf 0,5 Prozessoren)", "werkbank (bbbbbb) (begrenzt auf 1,3 Prozessoren)",
                                "labor-1-neu (aaaaaa) (begrenzt auf 1,3 Prozessoren)", "büro-7 (cccccc) (begrenzt auf 0,5 Prozessoren)"}) {
        ASSERT_NE(row(limited), nullptr) << limited;
        EXPECT_FALSE(row(limited)->thisMachine) << limited;
    }
    EXPECT_EQ(row("werkbank (bbbbbb) (begrenzt auf 0,5 Prozessoren)")->machineHash, std::string(kThisMachine) + " (begrenzt auf 0,5 Prozessoren)");
    // The limited rows are judged against this machine's own where repeated measurements stand.
    EXPECT_TRUE(std::any_of(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& judged) {
        return judged.label.find("begrenzt") != std::string::npos && !judged.verdict.empty();
    }));
}

TEST_P(StoreQueries, VerdictsDrawOnTheSameRunsAndSayTheSame)
{
    const std::vector<StoredRun> all = All();
    ResultsStore store(location_, StoreAccess::Read);
    Dice dice;
    std::set<std::string> seen;
    for (int pair = 0; pair < 60; ++pair) {
        const StoredRun& a = all[dice.Next(static_cast<std::uint32_t>(all.size()))];
        const StoredRun& b = all[dice.Next(static_cast<std::uint32_t>(all.size()))];
        const std::vector<StoredRun> reference = VerdictRuns(all, a, b);
        const std::vector<StoredRun> asked = ReadVerdictRuns(store, a, b);
        EXPECT_EQ(Ids(asked), Ids(std::vector<StoredRun>(reference.begin(), reference.begin() + std::min<std::size_t>(reference.size(), 200))));
        std::vector<StoredRun> ownReference;
        std::copy_if(all.begin(), all.end(), std::back_inserter(ownReference), [&](const StoredRun& run) { return OfSameMeasurement(run, a); });
        EXPECT_EQ(Ids(ReadMeasurementRuns(store, a)), Ids(ownReference));
        TotalVerdicts fromAll(reference, ',');
        TotalVerdicts fromStore(asked, ',');
        for (std::size_t group = 0; group < 5; ++group) {
            const std::string verdict = fromAll.On(a, std::nullopt, b, std::nullopt, group);
            EXPECT_EQ(fromStore.On(a, std::nullopt, b, std::nullopt, group), verdict) << a.id << " " << b.id << " " << group;
            seen.insert(verdict.substr(0, verdict.find(" –")));
        }
    }
    // Sure and unsure verdicts were both compared.
    EXPECT_TRUE(seen.count(kWithinSpread) + seen.count(kFasterForSure) + seen.count(kSlowerForSure) > 0);
    EXPECT_TRUE(seen.count(kSpreadUnknown) > 0);
}

TEST_P(StoreQueries, CountsAndBaselineRunsAreThoseOfEveryRun)
{
    const std::vector<StoredRun> all = All();
    std::set<std::string> machines;
    for (const StoredRun& run : all) machines.insert(run.machineHash);
    const StoreCounts counts = ResultsStore(location_, StoreAccess::Read).Counts();
    EXPECT_EQ(counts.runs, static_cast<std::int64_t>(all.size()));
    EXPECT_EQ(counts.machines, static_cast<std::int64_t>(machines.size()));
    EXPECT_NE(TryStoreAddress(address_, folder_.string()).message.find(": " + std::to_string(all.size()) + " gespeicherte Läufe von 5 Rechnern."),
              std::string::npos);

    for (const auto& [host, hash] : {std::pair{"werkbank", kThisMachine}, {"labor-1", "aaaaaa0000000000"}}) {
        const MachineIdentity machine{host, hash, "Linux 6.1"};
        const std::vector<StoredRun> reference = ReadHistory(location_, {200, host});
        const std::vector<StoredRun> asked = ReadBaselineRuns(location_, machine);
        for (const char* test : {"cpu", "gpu", "ram"}) {
            std::vector<std::int64_t> referenceIds, askedIds;
            for (const StoredRun& run : reference) {
                if (CountsForBaseline(test, run, hash, "9.4")) referenceIds.push_back(run.id);
            }
            for (const StoredRun& run : asked) {
                if (CountsForBaseline(test, run, hash, "9.4")) askedIds.push_back(run.id);
            }
            EXPECT_EQ(askedIds, referenceIds) << host << " " << test;
            EXPECT_EQ(BaselineRuns(test, asked, hash, "9.4").size(), BaselineRuns(test, reference, hash, "9.4").size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreQueries, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& engine) { return engine.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace tarvok
