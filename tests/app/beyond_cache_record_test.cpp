/*
 * Checks how the memory figures taken beyond the caches reach the user: as a line of text, as rows
 * of a comparison, and as a section of the HTML page. Made-up results go through the real
 * comparison, JSON and report functions, and the tests look for exact German text, so a changed
 * wording or number format fails here. They also hold the figures apart from the scores: the rows
 * are no group totals, and the plain report does not change with them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/compare/beyond_cache_comparison.h"
#include "app/record/measured_tests.h"
#include "app/record/results_json.h"
#include "app/report/beyond_cache_text.h"
#include "app/report/html_report.h"
#include "app/report/report.h"

namespace tarvok {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;

// Results in which only the memory test has values; one total serves for all three RAM scores, as
// these tests look only at the figures beside them.
BenchResults Ram(std::uint32_t total, const BeyondCacheFigures& figures)
{
    BenchResults r;
    r.RamScore = total;
    r.RamThroughputScore = total;
    r.RamLatencyScore = total;
    r.RamBeyondCache = figures;
    return r;
}

// The page around the given comparison rows, with "A" and "B" as the names of the two sides.
std::string PageWith(const std::vector<ComparedScore>& rows)
{
    HtmlReport report;
    report.title = "t";
    report.comparison = HtmlComparison{"A", "B", rows};
    return HtmlReportText(report);
}

TEST(BeyondCacheText, OneLineWithBothSizesOrNone)
{
    // The figures are, in order, the buffer size, the largest cache, the copy rate and the access
    // time. Here 384 MB is four times the 96 MB cache, and 12345.678 is rounded to one decimal.
    EXPECT_EQ(BeyondCacheLine({384 * kMiB, 96 * kMiB, 12345.678, 95.3}, ','),
              "Speicher jenseits der Caches (2 × 384 MB, mindestens viermal der größte Cache von 96 MB): Kopieren 12345,7 MB/s, "
              "Zugriffszeit 95,3 ns");
    // A cache size of 0 is worded as no known cache; the separator passed in applies to both
    // numbers.
    EXPECT_EQ(BeyondCacheLine({64 * kMiB, 0, 8000, 120}, '.'),
              "Speicher jenseits der Caches (2 × 64 MB, kein Cache bekannt): Kopieren 8000.0 MB/s, Zugriffszeit 120.0 ns");
    // Figures that were never measured give no line at all.
    EXPECT_EQ(BeyondCacheLine({}, ','), "");
}

TEST(BeyondCacheComparison, CopyUpIsBetterChaseDownIsBetter)
{
    const BenchResults a = Ram(1000, {64 * kMiB, 0, 10000, 100});
    const BenchResults b = Ram(1000, {64 * kMiB, 0, 11000, 90});
    // Changes run from a to b and percentages are of a: 11000 - 10000 = 1000, which is 10 % of
    // 10000.
    const std::vector<ComparedScore> rows = CompareBeyondCache(a, b, ',');
    // ASSERT rather than EXPECT, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Jenseits der Caches: Kopieren (MB/s)");
    EXPECT_EQ(rows[0].aText, "10000,0");
    EXPECT_EQ(rows[0].bText, "11000,0");
    EXPECT_EQ(rows[0].changeText, "+1000,0");
    EXPECT_EQ(rows[0].percentText, "+10,0 %");
    EXPECT_FALSE(rows[0].lowerIsBetter);
    EXPECT_FALSE(rows[0].groupTotal);  // never judged or ranked as a total
    EXPECT_EQ(rows[1].name, "Jenseits der Caches: Zugriffszeit (ns)");
    EXPECT_EQ(rows[1].changeText, "-10,0");
    EXPECT_EQ(rows[1].percentText, "-10,0 %");
    EXPECT_TRUE(rows[1].lowerIsBetter);

    // On the page a faster chase is shown as the better change, a slower copy as the worse one.
    const std::string html = PageWith(rows);
    // The class "mehr" stands for the better side, not the larger number: it goes with -10,0 here.
    EXPECT_NE(html.find("Zugriffszeit (ns)</td><td>100,0</td><td>90,0</td><td class=\"mehr\">-10,0</td>"), std::string::npos) << html;
    // With the sides swapped the copy rate falls from 11000 to 10000 and must be marked "weniger".
    const std::string slower = PageWith(CompareBeyondCache(b, a, ','));
    EXPECT_NE(slower.find("Kopieren (MB/s)</td><td>11000,0</td><td>10000,0</td><td class=\"weniger\">"), std::string::npos) << slower;

    // One measured side is enough for both rows; the other shows kNotMeasured, and no change is
    // worked out.
    const std::vector<ComparedScore> half = CompareBeyondCache(BenchResults{}, b, ',');
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0].aText, kNotMeasured);
    EXPECT_FALSE(half[0].change);
    EXPECT_EQ(half[0].changeText, "-");
    // With figures on neither side there are no rows, even though one side has a RAM total.
    EXPECT_TRUE(CompareBeyondCache(BenchResults{}, Ram(5, {}), ',').empty());
}

TEST(BeyondCacheComparison, AgainstTheEarlierRunOfTheRamTest)
{
    StoredRun earlier;
    earlier.id = 4;
    earlier.timeUtc = "2026-12-04T10:00:00Z";
    earlier.hostName = "labor";
    // The earlier figures exist only inside the JSON record, so they must survive being written
    // and read back to show up below.
    earlier.recordJson = ResultsToJson(SavedRecord{Ram(900, {64 * kMiB, 0, 10000, 100}), "CPU"});
    EarlierComparison comparison = CompareWithEarlierRuns(Ram(1000, {}), {earlier}, ',');
    // Counted before the call, so that the two added rows are found right behind the score rows.
    const std::size_t scores = comparison.rows.size();
    AddBeyondCacheRows(comparison, Ram(1000, {64 * kMiB, 0, 12000, 80}), ',');

    ASSERT_EQ(comparison.rows.size(), scores + 2);
    const ComparedScore& copy = comparison.rows[scores];
    EXPECT_EQ(copy.aText, "10000,0");
    EXPECT_EQ(copy.bText, "12000,0");
    // (12000 - 10000) / 10000 is 20 %.
    EXPECT_EQ(copy.percentText, "+20,0 %");
    EXPECT_EQ(copy.aRun, "Lauf 4 (2026-12-04T10:00:00Z, labor)");

    // Without an earlier run the rows are still added, with the earlier side as not measured.
    EarlierComparison none = CompareWithEarlierRuns(Ram(1000, {}), {}, ',');
    AddBeyondCacheRows(none, Ram(1000, {64 * kMiB, 0, 12000, 80}), ',');
    EXPECT_EQ(none.rows.back().aText, kNotMeasured);
}

TEST(BeyondCacheText, ThePageShowsItInASectionOfItsOwn)
{
    HtmlReport report;
    report.title = "t";
    report.beyondCacheLine = BeyondCacheLine({64 * kMiB, 0, 8000, 120}, ',');
    EXPECT_NE(HtmlReportText(report).find("<h2>Speicher jenseits der Caches</h2>\n<p>Speicher jenseits der Caches (2 × 64 MB, kein Cache "
                                          "bekannt): Kopieren 8000,0 MB/s, Zugriffszeit 120,0 ns</p>"),
              std::string::npos);
    // An empty line must take the heading away with it, so the word may not occur anywhere on the
    // page.
    report.beyondCacheLine.clear();
    EXPECT_EQ(HtmlReportText(report).find("jenseits"), std::string::npos);
}

TEST(BeyondCacheText, TheFigureStaysOutOfTheReport)
{
    BenchResults results = Ram(1000, {384 * kMiB, 96 * kMiB, 12345.678, 95.3});
    const auto report = BuildReport(results, "CPU", ',');
    // Only the figures differ between the two reports; equality shows that none of them gets in.
    results.RamBeyondCache = {};
    EXPECT_EQ(BuildReport(results, "CPU", ','), report);
}

}  // namespace
}  // namespace tarvok
