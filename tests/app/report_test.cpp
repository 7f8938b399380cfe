/*
 * Checks the report text line by line and the overall rating computed from the four totals. Small
 * builders take a BenchResults by value, fill in one group of scores and return it, so they can be
 * nested; matching functions return the lines expected for that group. BuildReport gets the
 * results, a processor name and a decimal separator, and its output is compared with the joined
 * sections. The rating tests call ComputeOverallRating directly and then look at how its figures
 * close the report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "app/record/rating.h"
#include "app/report/report.h"
#include "tests/app/rating_example.h"

namespace tarvok {
namespace {

using Lines = std::vector<std::string>;

// Rules are 51 characters wide, and the comparisons are exact, so a change of width in the report
// must be made here too.
const std::string kThin(51, '-');
const std::string kThick(51, '=');

// A machine as start-up leaves it: probe figures and memory facts, no test run.
BenchResults Machine()
{
    // The four totals stay at zero, so a report of this machine has no test section and no rating.
    BenchResults r;
    r.GlLoadSeconds = 0.25L;
    r.GlLoadScore = 812;
    r.AaLabel = "kein";
    r.CpuMHz = 2000;
    r.PhysMemMB = 2049;
    r.TotalMemMB = 4097;
    r.MemInUseAtStartMB = 731;
    r.MemSizeScore = 1589;
    return r;
}

// The separator appears in the load time alone, as the memory figures are whole numbers. There is
// no ERR line because Machine() has the label "kein".
Lines MachineFacts(char separator)
{
    return {
        "Sonstiges                Messwert        Punkte    ",
        kThin,
        std::string("OpenGL-Ladezeit          0") + separator + "25 sec         812",
        "physikalischer Speicher  2049 MB",
        "gesamter Speicher        4097 MB",
        "Sp.-Nutzung beim Start   731 MB",
        "Punkte für Speicher-Größe                1589",
        kThin,
        "",
    };
}

// Takes the first list by value, so the caller's lines stay unchanged. The order of the arguments
// is the order in the report: test sections first, machine facts after them.
Lines Join(Lines first, const Lines& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

BenchResults WithCpu(BenchResults r)
{
    // Deliberately not the weighted sum of the parts, which would be 130500 / 100 = 1305. The
    // report has to print the stored total and not work out its own.
    r.CpuScore = 1234;
    r.QuicksortScore = 1000;
    r.ZipScore = 1100;
    r.ImageScore = 1200;
    r.FractalScore = 1300;
    r.MysticWaveScore = 1400;
    r.Mp3Score = 1500;
    return r;
}

// The right column is the score per GHz: at 2000 MHz a score of 1000 gives 1000 * 1000 / 2000 =
// 500, and the total of 1234 gives 617. A test that changes CpuMHz cannot use these lines.
Lines CpuSection(const std::string& name)
{
    return {
        "CPU: " + name + " @ 2000 MHz",
        "                         Punkte          Punkte/GHz",
        kThin,
        "Quicksort (10%)          1000             500",
        "ZIP (15%)                1100             550",
        "Bildverarbeitung (15%)   1200             600",
        "Fraktal-Berechnung (10%) 1300             650",
        "Revuze-Dovu-Demo (20%)   1400             700",
        "MP3-Encoding (30%)       1500             750",
        kThin,
        "Gesamt                   1234             617",
        kThick,
        "",
    };
}

BenchResults WithGpu(BenchResults r, std::array<std::uint32_t, 3> standard, std::array<std::uint32_t, 3> current,
                     const std::string& label, bool vsync)
{
    // Brings the graphics section in. The total row prints the third entry of each mode's scores
    // and not this figure, which is why a run without standard mode shows "---" there although
    // GpuScore is 1000.
    r.GpuScore = 1000;
    r.GpuRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    r.StdModeScores = standard;
    r.CurModeScores = current;
    r.CurModeLabel = label;
    r.VSyncOn = vsync;
    return r;
}

BenchResults WithRam(BenchResults r, std::uint32_t latency)
{
    r.RamScore = 950;
    r.RamThroughputMBs = 3200;
    r.RamThroughputScore = 900;
    // Held in thousandths of the printed unit: 12345 prints as 12.345 ns and 12000 as 12 ns,
    // without trailing zeros.
    r.RamLatency = latency;
    r.RamLatencyScore = 1000;
    return r;
}

// Takes the latency as finished text, so a case states the expected separator and digits itself.
Lines RamSection(const std::string& latency)
{
    return {
        "RAM                      Messwert        Punkte    ",
        kThin,
        "Durchsatz                3200 MB/s        900",
        "Zugriffszeit             " + latency + " ns       1000",
        kThin,
        "Gesamt                                   950",
        kThick,
        "",
    };
}

BenchResults WithDisk(BenchResults r)
{
    r.DiskScore = 700;
    r.DiskDrive = "/home";
    // Also in thousandths: 45500 prints as 45.5 MB/s, and the access time of 8250 as 8.25 ms.
    r.DiskThroughput = 45500;
    r.DiskThroughputScore = 650;
    r.DiskAccessTime = 8250;
    r.DiskAccessScore = 750;
    return r;
}

Lines DiskSection(char separator)
{
    return {
        "Laufwerk /home:              Messwert        Punkte    ",
        kThin,
        std::string("Durchsatz                45") + separator + "5 MB/s     650",
        std::string("Zugriffszeit             8") + separator + "25 ms        750",
        kThin,
        "Gesamt                                   700",
        kThick,
        "",
    };
}

struct ReportCase {
    const char* name;
    BenchResults results;
    std::string cpuName;
    char separator;
    Lines expected;
};

TEST(Report, LinesOfEachRecord)
{
    // The two graphics columns treat a missing run differently: three zeros print as "---" in the
    // standard column and as nothing in the current one, where the space before the column stays.
    // The expected lines therefore end in blanks that must be kept when editing.
    const std::vector<ReportCase> cases = {
        {"all zero: only the other facts, with the ERR line for an empty AA label", BenchResults{}, "CPU X", ',',
         {
             "Sonstiges                Messwert        Punkte    ",
             kThin,
             "OpenGL-Ladezeit          0 sec         0",
             "ERR bei  AA            0 x 0",
             "physikalischer Speicher  0 MB",
             "gesamter Speicher        0 MB",
             "Punkte für Speicher-Größe                0",
             kThin,
             "",
         }},
        {"machine facts only", Machine(), "CPU X", ',', MachineFacts(',')},
        {"processor alone", WithCpu(Machine()), "Test CPU 3000", ',',
         Join(CpuSection("Test CPU 3000"), MachineFacts(','))},
        {"processor without a name", WithCpu(Machine()), "", '.', Join(CpuSection(""), MachineFacts('.'))},
        {"graphics with both modes and V-Sync",
         WithGpu(Machine(), {900, 1100, 1000}, {950, 1150, 1050}, "16 Bit,kein AA", true), "", ',',
         Join(
             {
                 "Grafikkarte: llvmpipe (LLVM 15.0.6, 256 bits)",
                 "mit V-Sync, Werte deshalb wahrscheinlich zu niedrig",
                 "              Standard(32 Bit,4x AA) 16 Bit,kein AA",
                 kThin,
                 "Radial-Blur              900             950",
                 "Mirrorball               1100             1150",
                 kThin,
                 "Gesamt                   1000             1050",
                 kThick,
                 "",
             },
             MachineFacts(','))},
        {"graphics with only a standard-mode run", WithGpu(Machine(), {900, 1100, 1000}, {0, 0, 0}, "", false), "", ',',
         Join(
             {
                 "Grafikkarte: llvmpipe (LLVM 15.0.6, 256 bits)",
                 "              Standard(32 Bit,4x AA) ",
                 kThin,
                 "Radial-Blur              900             ",
                 "Mirrorball               1100             ",
                 kThin,
                 "Gesamt                   1000             ",
                 kThick,
                 "",
             },
             MachineFacts(','))},
        {"graphics with only a current-mode run",
         WithGpu(Machine(), {0, 0, 0}, {950, 1150, 1050}, "32 Bit,kein AA", false), "", ',',
         Join(
             {
                 "Grafikkarte: llvmpipe (LLVM 15.0.6, 256 bits)",
                 "              Standard(32 Bit,4x AA) 32 Bit,kein AA",
                 kThin,
                 "Radial-Blur              ---             950",
                 "Mirrorball               ---             1150",
                 kThin,
                 "Gesamt                   ---             1050",
                 kThick,
                 "",
             },
             MachineFacts(','))},
        {"memory, latency 12345, German", WithRam(Machine(), 12345), "", ',',
         Join(RamSection("12,345"), MachineFacts(','))},
        {"memory, latency 12345, C locale", WithRam(Machine(), 12345), "", '.',
         Join(RamSection("12.345"), MachineFacts('.'))},
        {"memory, latency 12000 prints whole", WithRam(Machine(), 12000), "", ',',
         Join(RamSection("12"), MachineFacts(','))},
        {"disk, German", WithDisk(Machine()), "", ',', Join(DiskSection(','), MachineFacts(','))},
        {"disk, C locale", WithDisk(Machine()), "", '.', Join(DiskSection('.'), MachineFacts('.'))},
    };
    for (const ReportCase& c : cases) {
        // Adds the case's name to a failure message, which would otherwise show just two lists of
        // lines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildReport(c.results, c.cpuName, c.separator), c.expected);
    }
}

TEST(Report, OtherFactsLinesDependOnTheirValues)
{
    // Covers lines that come and go with their values: memory use of 0 at the start drops its
    // line, and a label other than "kein" adds the ERR line. The shades are signed, so -1 prints
    // as it is, and a very small load time switches to the form 1,2E-6 with the separator passed
    // in.
    BenchResults r = Machine();
    r.MemInUseAtStartMB = 0;
    r.AaLabel = "4x";
    r.AaShadesVert = 5;
    r.AaShadesHorz = -1;
    r.GlLoadSeconds = 0.0000012L;
    const Lines lines = BuildReport(r, "", ',');
    const Lines expected = {
        "Sonstiges                Messwert        Punkte    ",
        kThin,
        "OpenGL-Ladezeit          1,2E-6 sec         812",
        "ERR bei 4x AA            5 x -1",
        "physikalischer Speicher  2049 MB",
        "gesamter Speicher        4097 MB",
        "Punkte für Speicher-Größe                1589",
        kThin,
        "",
    };
    EXPECT_EQ(lines, expected);
    // "kein" is matched exactly, case and all.
    r.AaLabel = "Kein";
    // Index 3 is the ERR line, after the heading, the rule and the load time.
    EXPECT_EQ(BuildReport(r, "", ',')[3], "ERR bei Kein AA            5 x -1");
}

// Scores and figures are unsigned: 2^31 and more never print as negative numbers.
TEST(Report, ValuesOfTwoToTheThirtyFirstAndMorePrintAsTheyAre)
{
    BenchResults r = Machine();
    r.RamScore = 4294967295u;
    r.RamThroughputMBs = 2147483648u;
    r.RamThroughputScore = 3000000000u;
    r.RamLatency = 1000;
    r.RamLatencyScore = 2147483648u;
    r.DiskScore = 4294967295u;
    r.DiskDrive = "/";
    r.DiskThroughputScore = 2147483648u;
    r.GlLoadScore = 4294967295u;
    const Lines lines = BuildReport(r, "", ',');
    // Looks for a whole line, so the column spacing in front of a ten-digit number counts too.
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Durchsatz                2147483648 MB/s        3000000000"));
    EXPECT_TRUE(has("Zugriffszeit             1 ns       2147483648"));
    EXPECT_TRUE(has("Gesamt                                   4294967295"));
    // A negative number would follow a space. The rules also contain hyphens, but none with a
    // space before it, so they do not trip the check.
    for (const std::string& line : lines) EXPECT_EQ(line.find(" -"), std::string::npos) << line;
}

BenchResults RatingExample() { return testing::WithRatingExample(Machine()); }

TEST(Rating, WorkedExamples)
{
    const auto example = ComputeOverallRating(RatingExample());
    ASSERT_TRUE(example.has_value());
    // The overall score is the mean of the other two, cut down: (605 + 774) / 2 = 689.
    EXPECT_EQ(example->OfficeScore, 605u);
    EXPECT_EQ(example->Score3D, 774u);
    EXPECT_EQ(example->OverallScore, 689u);

    // With equal inputs, averaging has to give back the same value, so a share that is missing or
    // counted twice would move one of the results away from 1000.
    BenchResults equal;
    equal.CpuScore = equal.GpuScore = equal.RamScore = equal.DiskScore = 1000;
    equal.MemSizeScore = 1000;
    equal.RamLatencyScore = equal.GlLoadScore = 1000;
    const auto same = ComputeOverallRating(equal);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->OfficeScore, 1000u);
    EXPECT_EQ(same->Score3D, 1000u);
    EXPECT_EQ(same->OverallScore, 1000u);
}

TEST(Rating, NeedsAllFourTotals)
{
    // Walks the four totals through pointers to members and clears one at a time in an otherwise
    // complete example. Without a rating the report must also have no line that starts with
    // "Auswertung", which is what rfind from position 0 tests.
    for (std::uint32_t BenchResults::*total :
         {&BenchResults::CpuScore, &BenchResults::GpuScore, &BenchResults::RamScore, &BenchResults::DiskScore}) {
        BenchResults r = RatingExample();
        r.*total = 0;
        EXPECT_FALSE(ComputeOverallRating(r).has_value());
        for (const std::string& line : BuildReport(r, "", ',')) EXPECT_NE(line.rfind("Auswertung", 0), 0u) << line;
    }
}

TEST(Rating, IntegerStepsWrapAt32Bits)
{
    BenchResults r;
    r.CpuScore = 6;
    r.RamScore = 0x80000001u;
    r.DiskScore = 0x55555556u;  // 3 * this wraps to 2
    // Has no part in the office score, but must not be zero: without all four totals there would
    // be no rating to look at.
    r.GpuScore = 1;
    r.MemSizeScore = 10000;
    // 2 * RamScore and 3 * DiskScore both wrap to 2: s = 2 + 6 + 2 = 10, q = 1, p = 10000.
    const auto rating = ComputeOverallRating(r);
    ASSERT_TRUE(rating.has_value());
    // With q = 1 and p = 10000 this is the square root of their product. In 64-bit arithmetic s
    // would be about 8.6 billion and the score far larger, so widening the sums changes results.
    EXPECT_EQ(rating->OfficeScore, 100u);
}

TEST(Report, OverallRatingClosesTheReport)
{
    const Lines lines = BuildReport(RatingExample(), "CPU", ',');
    // The rating takes the last seven lines and, unlike the other sections, has no empty line
    // after it. The checks below count back from the end: the eighth line is the empty one, the
    // ninth the rule that closes the machine facts.
    const Lines tail(lines.end() - 7, lines.end());
    const Lines expected = {
        "Auswertung                               Punkte    ",
        kThin,
        "Office- & Multimedia-Leistung            605",
        "3D-Leistung                              774",
        kThin,
        "Gesamt-Leistung                          689",
        kThick,
    };
    EXPECT_EQ(tail, expected);
    // The rating follows the other facts' closing empty line directly.
    EXPECT_EQ(lines[lines.size() - 8], "");
    EXPECT_EQ(lines[lines.size() - 9], kThin);
    EXPECT_EQ(lines.front(), "CPU: CPU @ 2000 MHz");
}

TEST(Report, RebuildingGivesTheSameLines)
{
    const BenchResults r = WithDisk(WithRam(WithCpu(Machine()), 12345));
    const Lines first = BuildReport(r, "CPU", ',');
    EXPECT_EQ(BuildReport(r, "CPU", ','), first);
    // Counts lines instead of comparing them, so the latency text handed to RamSection does not
    // matter: 13 + 8 + 8 + 9 = 38 lines.
    EXPECT_EQ(first.size(), CpuSection("CPU").size() + RamSection("").size() + DiskSection(',').size() +
                                MachineFacts(',').size());
}

TEST(Report, NumbersDoNotFollowTheProcessLocale)
{
    // The window's toolkit sets the process locale to the user's; the separator must still be the one
    // passed in, and trailing zeros must still go.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring. The old
    // name was copied into a string first because a later call may overwrite the text the pointer
    // refers to.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale installed";
    // Both reports are built while the process locale has a decimal comma, so the one with '.'
    // would show it if the locale came through. The locale is put back before the comparisons.
    const Lines german = BuildReport(WithRam(Machine(), 12345), "", ',');
    const Lines c = BuildReport(WithRam(Machine(), 12345), "", '.');
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(german, Join(RamSection("12,345"), MachineFacts(',')));
    EXPECT_EQ(c, Join(RamSection("12.345"), MachineFacts('.')));
}

}  // namespace
}  // namespace tarvok
