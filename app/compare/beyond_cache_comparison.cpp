/*
 * Builds two extra comparison rows, copying rate and access time, from the memory figures two runs
 * took beyond the caches, or none when both lack them. One routine compares two results directly;
 * the other first finds the earlier run that a finished comparison took its RAM scores from, reads
 * that run's record, and appends the rows below those already there. A side without figures has no
 * value, and its row shows no change.
 */
#include "app/compare/beyond_cache_comparison.h"

#include <cmath>
#include <exception>

#include "app/record/measured_tests.h"

namespace tarvok {
namespace {

// The RAM test's group of scores (ScoreGroupOf).
constexpr std::size_t kRamGroup = 2;

}  // namespace

std::vector<ComparedScore> CompareBeyondCache(const BenchResults& a, const BenchResults& b, char decimalSeparator)
{
    const BeyondCacheFigures& first = a.RamBeyondCache;
    const BeyondCacheFigures& second = b.RamBeyondCache;
    if (!first.Measured() && !second.Measured()) return {};
    std::vector<ComparedScore> rows;
    const auto row = [&](const char* name, double BeyondCacheFigures::*figure, bool lowerIsBetter) {
        ComparedScore compared;
        compared.name = name;
        compared.lowerIsBetter = lowerIsBetter;
        const auto side = [&](const BeyondCacheFigures& figures, std::optional<std::uint32_t>& value, std::string& text) {
            if (!figures.Measured()) {
                text = kNotMeasured;
                return;
            }
            // The whole number serves as the row's value while the text keeps one decimal; the
            // change below is taken from the unrounded figures.
            value = static_cast<std::uint32_t>(std::lround(figures.*figure));
            text = DecimalText(figures.*figure, 1, decimalSeparator, false);
        };
        side(first, compared.a, compared.aText);
        side(second, compared.b, compared.bText);
        compared.changeText = "-";
        compared.percentText = "-";
        if (first.Measured() && second.Measured()) {
            compared.change = second.*figure - first.*figure;
            compared.changeText = DecimalText(*compared.change, 1, decimalSeparator, true);
            // From 80 to 100 ns the change is 20 and the percentage 25; a first figure of 0 keeps
            // the dash, as nothing can be divided by it.
            if (first.*figure > 0) compared.percentText = PercentText(100 * *compared.change / (first.*figure), decimalSeparator);
        }
        rows.push_back(std::move(compared));
    };
    row("Jenseits der Caches: Kopieren (MB/s)", &BeyondCacheFigures::copyMBs, false);
    row("Jenseits der Caches: Zugriffszeit (ns)", &BeyondCacheFigures::chaseNs, true);
    return rows;
}

void AddBeyondCacheRows(EarlierComparison& comparison, const BenchResults& later, char decimalSeparator)
{
    BenchResults earlier;
    std::string earlierRun;
    if (const std::optional<StoredRun>& source = comparison.sourceRuns[kRamGroup]) {
        try {
            earlier = RecordOfRun(*source).results;
        } catch (const std::exception&) {
            // An unreadable record is treated as no earlier run, so the later run's figures still
            // get their rows.
            earlier = {};
        }
        // The run's label as the RAM total names it (which stands before any row added below the scores).
        for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
            if (!comparison.rows[i].groupTotal || ScoreGroupOf(i) != kRamGroup) continue;
            earlierRun = comparison.rows[i].aRun;
            break;
        }
    }
    for (ComparedScore& row : CompareBeyondCache(earlier, later, decimalSeparator)) {
        if (row.a) row.aRun = earlierRun;
        comparison.rows.push_back(std::move(row));
    }
}

}  // namespace tarvok
