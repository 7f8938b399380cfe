#include "app/compare/difference_verdict.h"

#include <gtest/gtest.h>

#include <cctype>

#include "app/compare/repeat_spread.h"
#include "app/record/results_json.h"
#include "app/findings/speed_reference_findings.h"
#include "conditions/finding.h"

namespace tarvok {
namespace {

// Welch's t-test against a value worked out by hand: means 3 and 8, both variances 2.5 over five
// values, t = 5 with 8 degrees of freedom, two-sided p = 0.001052.
TEST(DifferenceVerdict, WelchsTestGivesTheTwoSidedProbability)
{
    const Verdict verdict = JudgeDifference({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {}, {}});
    ASSERT_TRUE(verdict.welchP.has_value());
    EXPECT_NEAR(*verdict.welchP, 0.001052, 0.000005);
    EXPECT_EQ(verdict.kind, Verdict::Kind::Faster);
    EXPECT_EQ(verdict.text, "gesichert schneller (95 %) – entschieden von Welch-Test der Wiederholungen (p = 0,001)");
}

struct Case {
    const char* what;
    VerdictInput input;
    Verdict::Kind kind;
    const char* begins;
};

class Verdicts : public ::testing::TestWithParam<Case> {};

TEST_P(Verdicts, FollowTheSpreadsThatAreKnown)
{
    const Case& c = GetParam();
    const Verdict verdict = JudgeDifference(c.input);
    EXPECT_EQ(verdict.kind, c.kind) << c.what << ": " << verdict.text;
    EXPECT_EQ(verdict.text.rfind(c.begins, 0), 0u) << c.what << ": " << verdict.text;
}

// Sessions of this machine 3000 ± about 2 %: a pair of sessions stays within about 9 %.
const std::vector<double> kSessions = {3000, 2940, 3060, 2990, 3010};

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    ::testing::Values(
        Case{"zwei gleiche Gruppen", {{3000, 3010, 2990}, {3005, 2995, 3000}, {}, {}}, Verdict::Kind::WithinSpread, "im Rahmen der Streuung – entschieden von Welch"},
        Case{"eine Gruppe mit Last", {{3000, 3010, 2990}, {1800, 1850, 1790}, {}, {}}, Verdict::Kind::Slower, "gesichert langsamer (95 %) – entschieden von Welch"},
        Case{"einzelne Läufe ohne Sitzungen", {{3000}, {1800}, {}, {}}, Verdict::Kind::Unknown, "Streuung unbekannt"},
        Case{"einzelne Läufe, zu wenige Sitzungen", {{3000}, {1800}, {3000, 2900}, {}}, Verdict::Kind::Unknown, "Streuung unbekannt"},
        Case{"einzelne Läufe, weit über den Sitzungen", {{3000}, {2000}, kSessions, {}}, Verdict::Kind::Slower,
             "gesichert langsamer (95 %) – entschieden von Streuung zwischen 5 Sitzungen"},
        Case{"einzelne Läufe, innerhalb der Sitzungen", {{3000}, {3100}, kSessions, {}}, Verdict::Kind::WithinSpread,
             "im Rahmen der Streuung – entschieden von Streuung zwischen 5 Sitzungen"},
        // The repetitions alone would make 3 % sure; between sessions this machine moves more.
        Case{"Gruppen sicher, Sitzungen nicht", {{3000, 3001, 2999}, {3090, 3091, 3089}, kSessions, {}}, Verdict::Kind::WithinSpread,
             "im Rahmen der Streuung – entschieden von Streuung zwischen 5 Sitzungen"},
        Case{"beide sicher", {{3000, 3001, 2999}, {2000, 2001, 1999}, kSessions, {}}, Verdict::Kind::Slower,
             "gesichert langsamer (95 %) – entschieden von beide: Welch"},
        // A flagged run never decides alone: with only flagged runs on one side nothing is sure.
        Case{"nur markierte Läufe", {{3000}, {}, kSessions, {"Lauf 7"}}, Verdict::Kind::Unknown,
             "Streuung unbekannt – nur markierte Läufe; markiert und nicht gewertet: Lauf 7"}),
    [](const auto& test) {
        std::string name;
        for (const char c : std::string(test.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A machine with two speeds: its sessions near 2000 and near 4000 points. Their whole spread would
// call a run in the other state within it, and hide a slower run within one state; each state's
// own spread decides, and the verdict says which state each side ran in.
TEST(DifferenceVerdict, AMachineWithTwoSpeedsIsJudgedByTheSpreadWithinEachState)
{
    const std::vector<double> sessions = {4000, 2000, 4060, 1970, 3950, 2030};
    struct StateCase {
        double a, b;
        Verdict::Kind kind;
        const char* state;
    };
    const StateCase cases[] = {
        {4000, 2000, Verdict::Kind::Slower, "A lief im schnellen, B im langsamen Zustand"},
        {2000, 4000, Verdict::Kind::Faster, "A lief im langsamen, B im schnellen Zustand"},
        {4000, 3600, Verdict::Kind::Slower, "A und B liefen im schnellen Zustand"},
        {2000, 2020, Verdict::Kind::WithinSpread, "A und B liefen im langsamen Zustand"},
    };
    for (const StateCase& c : cases) {
        const Verdict verdict = JudgeDifference({{c.a}, {c.b}, sessions, {}});
        EXPECT_EQ(verdict.kind, c.kind) << c.a << " -> " << c.b << ": " << verdict.text;
        EXPECT_NE(verdict.text.find("– entschieden von Streuung zwischen 6 Sitzungen dieses Rechners"), std::string::npos) << verdict.text;
        EXPECT_NE(verdict.text.find("; dieser Rechner rechnet zeitweise langsamer (Sitzungen bei etwa 2000 und 4000), gewertet wird die "
                                    "Streuung in jedem Zustand; " + std::string(c.state)),
                  std::string::npos)
            << verdict.text;
    }
}

StoredRun CpuRun(std::int64_t id, std::uint32_t cpu, const std::string& group = "", bool flagged = false)
{
    StoredRun run;
    run.id = id;
    run.machineHash = "0123456789abcdef";
    run.tests = "cpu";
    run.cpuScore = cpu;
    run.revisions = "cpu=2";
    run.repeatGroup = group;
    SavedRecord record;
    record.results.CpuScore = cpu;
    if (flagged) record.conditions["cpu"].push_back(Finding{kReferenceKind, Severity::Warning, "Der Prozessor lief langsamer"});
    run.recordJson = ResultsToJson(record);
    return run;
}

// Stored runs: each side is its run with its repeated measurement, the sessions are the machine's
// other runs of the same procedure, a flagged run is named and left out, and runs of another
// procedure get no verdict.
TEST(DifferenceVerdict, StoredRunsGiveTheSidesAndTheSessions)
{
    std::vector<StoredRun> runs = {CpuRun(10, 2000, "last"), CpuRun(11, 1990, "last"), CpuRun(12, 2010, "last", true),
                                   CpuRun(20, 3000, "ruhe"), CpuRun(21, 3010, "ruhe"), CpuRun(22, 2990, "ruhe"),
                                   CpuRun(1, 3000), CpuRun(2, 2940), CpuRun(3, 3060), CpuRun(4, 2990)};
    TotalVerdicts verdicts(runs, ',');
    const std::string text = verdicts.On(runs[3], runs[0], std::nullopt, 0);
    EXPECT_EQ(text.rfind("gesichert langsamer (95 %) – entschieden von beide: Welch-Test der Wiederholungen (p = 0,000) und Streuung zwischen 4 Sitzungen", 0), 0u) << text;
    EXPECT_NE(text.find("markiert und nicht gewertet: Lauf 12"), std::string::npos) << text;

    StoredRun old = CpuRun(30, 2500);
    old.revisions = "";
    EXPECT_EQ(verdicts.On(old, runs[0], std::nullopt, 0), "");
    EXPECT_EQ(verdicts.On(runs[3], runs[0], std::nullopt, 2), "");  // the memory was not measured
}

StoredRun Imported(StoredRun run)
{
    run.imported = true;
    return run;
}

// Records taken in by --import may name this machine, even a repeated measurement of it, with any
// values: they never join its sides, its repeat groups or its sessions, so the verdict between two
// of its runs stays what its own runs say.
TEST(DifferenceVerdict, ImportedRunsNamingTheMachineStayOutOfItsSpreads)
{
    const std::vector<StoredRun> own = {CpuRun(20, 3000, "ruhe"), CpuRun(21, 3010, "ruhe"), CpuRun(22, 2990, "ruhe"), CpuRun(10, 2000),
                                        CpuRun(1, 2000),          CpuRun(2, 2040),          CpuRun(3, 1960),          CpuRun(4, 2010)};
    std::vector<StoredRun> all = own;
    for (const StoredRun& wild : {CpuRun(30, 300), CpuRun(31, 5000), CpuRun(32, 20000), CpuRun(33, 100, "ruhe")}) all.push_back(Imported(wild));
    const StoredRun& a = own[3];
    const StoredRun& b = own[0];

    TotalVerdicts ownOnly(own, ',');
    const std::string expected = ownOnly.On(a, b, std::nullopt, 0);
    ASSERT_EQ(expected.rfind("gesichert schneller (95 %) – entschieden von Streuung zwischen 4 Sitzungen dieses Rechners (50,0 % gegen", 0), 0u)
        << expected;
    TotalVerdicts withImported(all, ',');
    EXPECT_EQ(withImported.On(a, b, std::nullopt, 0), expected);
    TotalVerdicts gathered(VerdictRuns(all, a, b), ',');
    EXPECT_EQ(gathered.On(a, b, std::nullopt, 0), expected);
    for (const StoredRun& run : VerdictRuns(all, a, b)) EXPECT_FALSE(run.imported) << "Lauf " << run.id;

    const std::vector<GroupRun> group = RepeatGroupOf(all, b);
    ASSERT_EQ(group.size(), 3u);
    for (const GroupRun& run : group) EXPECT_NE(run.id, 33);
    // The imported run's own group is of runs taken in: the runs measured here are not in it.
    const std::vector<GroupRun> importedGroup = RepeatGroupOf(all, all.back());
    ASSERT_EQ(importedGroup.size(), 1u);
    EXPECT_EQ(importedGroup.front().id, 33);
}

// A side that is not a stored run (a record file) is its shown value alone, on either side, and
// its verdict follows that value whatever stored runs the same machine holds.
TEST(DifferenceVerdict, AValueNotStoredIsJudgedByItself)
{
    const std::vector<StoredRun> runs = {CpuRun(20, 3000, "ruhe"), CpuRun(21, 3010, "ruhe"), CpuRun(22, 2990, "ruhe"),
                                         CpuRun(1, 2000),          CpuRun(2, 2040),          CpuRun(3, 1960), CpuRun(4, 2010)};
    TotalVerdicts verdicts(runs, ',');
    const std::string later = verdicts.On(runs[0], std::nullopt, std::nullopt, 1500.0, 0);
    EXPECT_EQ(later.rfind("gesichert langsamer (95 %) – entschieden von Streuung zwischen 4 Sitzungen dieses Rechners (50,0 % gegen", 0), 0u)
        << later;
    const std::string earlier = verdicts.On(std::nullopt, 1500.0, runs[0], std::nullopt, 0);
    EXPECT_EQ(earlier.rfind("gesichert schneller (95 %) – entschieden von Streuung zwischen 4 Sitzungen dieses Rechners (100,0 % gegen", 0), 0u)
        << earlier;
    EXPECT_EQ(verdicts.On(std::nullopt, 1500.0, std::nullopt, 3000.0, 0), "");
}

}  // namespace
}  // namespace tarvok
