/*
 * Summarises repeated measurements: the median and relative spread of each total, the run that
 * best stands for a group, and the notes naming the group's runs. RepeatGroupOf collects the
 * stored runs belonging to one run's group in ascending id order, and the caption and ResultsOf
 * build on that order. The spread functions share one table of totals and work on plain results,
 * so they need no store.
 */
#include "app/compare/repeat_spread.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "app/record/measured_tests.h"
#include "app/record/rating.h"
#include "app/record/results_json.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/speed_reference_findings.h"
#include "app/compare/score_comparison.h"

namespace tarvok {
namespace {

using TotalOf = std::optional<double> (*)(const BenchResults&);

// Turns the 0 of an unmeasured test into nullopt, which keeps it out of medians and deviations.
std::optional<double> Measured(std::uint32_t value) { return value != 0 ? std::optional<double>(value) : std::nullopt; }

struct Total {
    const char* name;
    TotalOf value;
};

// The names are both the labels in SpreadOfTotals and the keys TotalNamed looks up, so renaming
// one changes what callers must ask for. The lambdas capture nothing, which lets them convert to
// the plain function pointers of the table.
constexpr Total kTotals[] = {
    {"Prozessor", [](const BenchResults& r) { return Measured(r.CpuScore); }},
    {"Grafik", [](const BenchResults& r) { return Measured(r.GpuScore); }},
    {"RAM", [](const BenchResults& r) { return Measured(r.RamScore); }},
    {"Festplatte", [](const BenchResults& r) { return Measured(r.DiskScore); }},
    {"Gesamt",
     [](const BenchResults& r) {
         const auto rating = ComputeOverallRating(r);
         return rating ? Measured(rating->OverallScore) : std::nullopt;
     }},
};

// The sample standard deviation, divided by n - 1, as a percentage of the mean: 90, 100 and 110
// have squares summing to 200, so sqrt(200 / 2) = 10, or 10 % of 100. Fewer than two values give
// 0, since n - 1 would be 0 for one.
double RelativeDeviationPercent(const std::vector<double>& values)
{
    if (values.size() < 2) return 0;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    if (mean <= 0) return 0;
    double squares = 0;
    for (const double value : values) squares += (value - mean) * (value - mean);
    return 100 * std::sqrt(squares / static_cast<double>(values.size() - 1)) / mean;
}

// Whole, with a group mark every three digits: "." beside a decimal comma, else ",".
std::string Grouped(double value, char decimalSeparator)
{
    // The sign is taken off before the digits are counted, or it would shift the groups; it is put
    // back at the end.
    const std::string digits = std::to_string(std::llround(std::abs(value)));
    const char mark = decimalSeparator == ',' ? '.' : ',';
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A mark goes wherever the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += mark;
        text += digits[i];
    }
    return value < 0 ? "-" + text : text;
}

}  // namespace

// An even count gives the mean of the middle two, so 1, 3, 5, 9 yield 4, a value no run need have
// reached.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<TotalSpread> SpreadOfTotals(const std::vector<BenchResults>& runs)
{
    std::vector<TotalSpread> spreads;
    for (const Total& total : kTotals) {
        std::vector<double> values;
        for (const BenchResults& run : runs) {
            if (const auto value = total.value(run)) values.push_back(*value);
        }
        // A total that no run measured gets no entry at all; the others carry the number of runs
        // that did, which can be smaller than runs.size().
        if (values.empty()) continue;
        spreads.push_back({total.name, Median(values), RelativeDeviationPercent(values), values.size()});
    }
    return spreads;
}

std::optional<double> TotalNamed(const std::string& name, const BenchResults& run)
{
    for (const Total& total : kTotals) {
        if (name == total.name) return total.value(run);
    }
    return std::nullopt;
}

std::string SpreadText(const TotalSpread& spread, char decimalSeparator)
{
    return Grouped(spread.median, decimalSeparator) + " ± " + DecimalText(spread.deviationPercent, 1, decimalSeparator, false) + " %";
}

// Returns an index into runs, not a run id. For empty runs it returns 0 as well, so the caller
// must check for that before using it.
std::size_t MedianRunIndex(const std::vector<BenchResults>& runs, const std::vector<bool>& flagged)
{
    // A flagged list shorter than runs is allowed; runs beyond its end count as not flagged.
    const auto isFlagged = [&flagged](std::size_t i) { return i < flagged.size() && flagged[i]; };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!isFlagged(i)) order.push_back(i);
    }
    // If every run is flagged, all of them take part again, so that a run can still be chosen.
    if (order.empty()) {
        order.resize(runs.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
    }
    const auto total = [&runs](std::size_t i) {
        const BenchResults& r = runs[i];
        // Summed in 64 bits, as four 32-bit scores together could overflow.
        return static_cast<std::uint64_t>(r.CpuScore) + r.GpuScore + r.RamScore + r.DiskScore;
    };
    // Totals 300, 100, 200, 400 give the order 1, 2, 0, 3, and position (4 - 1) / 2 = 1 picks run
    // 2. The stable sort keeps runs of equal total in their given order, so the choice is
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return total(x) < total(y); });
    return order.empty() ? 0 : order[(order.size() - 1) / 2];
}

std::vector<GroupRun> RepeatGroupOf(const std::vector<StoredRun>& runs, const StoredRun& own)
{
    std::vector<GroupRun> group;
    // Without this return, an empty name would match every other run of the machine that belongs
    // to no group.
    if (own.repeatGroup.empty()) return group;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A run taken in by --import that names the group and machine of runs measured here is none of them.
        if (run->repeatGroup != own.repeatGroup || !CountsAsRunOf(*run, own.machineHash, own.imported)) continue;
        // A run whose record cannot be read is dropped and the rest of the group kept.
        try {
            const SavedRecord record = ResultsFromJson(run->recordJson);
            group.push_back({run->id, record.results, FlaggedBySpeedReference(record.conditions)});
        } catch (const RecordFormatError&) {
        }
    }
    // The store lists its runs newest first; ids count up in the order the runs were stored.
    std::stable_sort(group.begin(), group.end(), [](const GroupRun& a, const GroupRun& b) { return a.id < b.id; });
    return group;
}

// An unreadable record counts as not flagged.
bool StoredRunFlagged(const StoredRun& run)
{
    try {
        // Only the findings of the tests the run measured: a finding of the processor test that a
        // record carries from an earlier press marks no later run.
        const SavedRecord record = RecordOfRun(run);
        return FlaggedForTest(record.conditions, record.tests);
    } catch (const RecordFormatError&) {
        return false;
    }
}

std::string RepeatGroupCaption(std::int64_t ownId, const std::vector<GroupRun>& group)
{
    if (group.empty()) return {};
    // Takes the first and last entry as the lowest and highest id, so the group must be sorted as
    // RepeatGroupOf returns it.
    return "Lauf " + std::to_string(ownId) + " gehört zu einer wiederholten Messung aus " + std::to_string(group.size()) +
           " Läufen (Lauf " + std::to_string(group.front().id) + " bis " + std::to_string(group.back().id) + ").";
}

std::string FlaggedGroupRunsNote(const std::vector<GroupRun>& group)
{
    std::vector<std::string> flagged;
    for (const GroupRun& run : group) {
        if (run.flagged) flagged.push_back(std::to_string(run.id));
    }
    if (flagged.empty()) return {};
    return "Von der Geschwindigkeits-Referenz markiert: Lauf " + ListedWithUnd(flagged) + ".";
}

// Keeps the order of the group, so an index from MedianRunIndex over these results also fits the
// group.
std::vector<BenchResults> ResultsOf(const std::vector<GroupRun>& group)
{
    std::vector<BenchResults> results;
    for (const GroupRun& run : group) results.push_back(run.results);
    return results;
}

}  // namespace tarvok
