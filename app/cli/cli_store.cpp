/*
 * Reads the results store and saved result files for the terminal and turns them into German text
 * tables; it also decides when a repeated measurement may stop and words its summary. The three
 * store commands share one pattern: find the store's address, read inside a try block, then build
 * the whole text and print it in one go. A failed read therefore prints an error and returns 2
 * before any table text goes out. Details that only enrich a table, such as slow states and
 * verdicts, are read separately, and their failure is swallowed. The repeat functions touch no
 * store and work only on the runs handed to them.
 */
#include "app/cli/cli_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

#include "app/compare/beyond_cache_comparison.h"
#include "app/compare/cores_text.h"
#include "app/compare/difference_verdict.h"
#include "app/compare/machine_ranking.h"
#include "app/compare/run_history.h"
#include "app/compare/score_comparison.h"
#include "app/compare/score_list.h"
#include "app/compare/store_queries.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"
#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "common/column_text.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

// In percent, compared with a strict "greater than", so a spread of exactly 5.0 is not flagged.
// The flag's wording in RepeatSummary spells the 5 out and has to change with this value.
constexpr double kSpreadFlagPercent = 5.0;

// Tells a run id from a file path. The limit of 18 digits keeps std::stoll in ReadCompared from
// overflowing, because a 64-bit integer holds any 18-digit number but not every 19-digit one; a
// longer row of digits is taken as a file name. The unsigned char parameter matters because
// isdigit is undefined for negative values, which bytes of UTF-8 text can be.
bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A run to compare: a stored run by its id, or a --json file.
struct ComparedRun {
    // The path as typed for a file, RunLabel's text for a stored run.
    std::string label;
    SavedRecord record;
    std::optional<StoredRun> stored;  // the run in the store, when it is there
};

// The store is opened at the first id that needs it and left in the caller's optional, so a second
// id reuses the connection and comparing two files opens none here. Failures leave as exceptions,
// which RunCompare turns into exit status 2.
ComparedRun ReadCompared(const std::string& which, std::optional<ResultsStore>& store, const StoreLocation& location)
{
    // Digits win over a file of the same name: "12" is run 12, while "./12" reads the file.
    if (!AllDigits(which)) return {which, ReadResultsFile(which), std::nullopt};
    if (!store) store.emplace(location, StoreAccess::Read);
    const auto run = store->Load(std::stoll(which));
    if (!run) throw StoreError("Einen Lauf " + which + " gibt es in der Ergebnis-Datenbank nicht (" + location.Describe() + ").");
    return {RunLabel(*run), RecordOfRun(*run), run};
}

// The verdicts of the compared totals, from the store's runs. A stored run is judged with the rest
// of its repeated measurement and its machine's sessions; a file by the values it shows alone,
// never through a stored run or group whose id it names, and with the stored run's sessions only
// when it names no other machine. With two files, or without a readable store, the verdicts are
// left out.
void AddStoredVerdicts(std::vector<ComparedScore>& rows, const ComparedRun& first, const ComparedRun& second, std::optional<ResultsStore>& store,
                       const StoreLocation& location, char separator)
{
    if (!first.stored && !second.stored) return;
    try {
        if (!store) store.emplace(location, StoreAccess::Read);
        // At least one side is stored here. With two stored runs own is the first and other the
        // second; with one, own is the stored run whichever side it stands on, and other is the
        // file.
        const StoredRun& own = first.stored ? *first.stored : *second.stored;
        const ComparedRun& other = first.stored ? second : first;
        std::vector<StoredRun> runs;
        if (other.stored) {
            runs = ReadVerdictRuns(*store, *first.stored, *second.stored);
        } else if (const std::string& named = other.record.origin.machineHash; named.empty() || named == own.machineHash) {
            // The file gives no second stored run, so own fills both places.
            runs = ReadVerdictRuns(*store, own, own);
        } else {
            runs = ReadMeasurementRuns(*store, own);
        }
        TotalVerdicts verdicts(std::move(runs), separator);
        // Both optionals are passed in their A and B order, not as own and other, because the rows
        // keep that order too; an empty one marks the side that came from a file.
        AddVerdicts(rows, verdicts, first.stored, second.stored);
    } catch (const std::exception&) {
    }
}

// "  langsamer Zustand: Quicksort, ZIP" beside a run of this machine measured in its slow state.
std::string SlowStateNote(const MachineSpeeds& speeds, std::int64_t id)
{
    const std::string slow = speeds.SlowWorkloadsOf(id);
    return slow.empty() ? "" : "  langsamer Zustand: " + slow;
}

}  // namespace

StoreLocation CliStoreLocation(const CliRequest& request, const CliEnvironment& environment)
{
    // An empty --db counts as not given. Both branches are lvalues of the same type, so the
    // reference binds to the chosen string without a copy.
    const std::string& address = !request.dbAddress.empty() ? request.dbAddress : environment.dbAddressFromEnvironment;
    return ParseStoreAddress(address, environment.dataFolder);
}

int RunHistory(const CliRequest& request, CliEnvironment& environment)
{
    std::vector<StoredRun> runs;
    try {
        // The store lives only inside this block; the rows are copied out into runs, and the
        // connection is closed before the table is built.
        ResultsStore store(CliStoreLocation(request, environment), StoreAccess::Read);
        runs = store.History({request.historyLimit, request.historyMachine});
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    // Whether this machine runs at two speeds, from the runs its baseline rests on; a store that
    // cannot give them leaves the history as it is.
    MachineSpeeds speeds;
    // A second, separate read with its own handler: a failure here leaves speeds as
    // default-constructed and must not turn a history already read into an error.
    try {
        speeds = MachineSpeedsOf(ReadBaselineRuns(CliStoreLocation(request, environment), environment.machine),
                                 environment.machine.machineHash, ProgramVersion());
    } catch (const std::exception&) {
    }
    // The machine column holds the host name and " (" + six hash digits + ")"; the name is cut to fit.
    constexpr std::size_t kHostWidth = 24 - 9;
    std::string text = ColumnText("Nr.", 6, true) + "  " + ColumnText("Zeit (UTC)", 20, false) + "  " + ColumnText("Rechner", 24, false) + "  " +
                       ColumnText("Tests", 16, false) + ColumnText("Prozessor", 10, true) + ColumnText("Grafik", 8, true) +
                       ColumnText("RAM", 8, true) + ColumnText("Festplatte", 11, true) + ColumnText("Gesamt", 8, true) + "\n";
    // These two flags collect over the rows whether "übern." or "°" was used, so that each
    // footnote appears only under a table that needs it.
    bool anyCarried = false;
    bool anyOtherProcedure = false;
    for (const StoredRun& run : runs) {
        const std::vector<std::string> carried = TestList(run.carried);
        anyCarried = anyCarried || !carried.empty();
        anyOtherProcedure = anyOtherProcedure || !OtherProcedureText(run).empty();
        // A carried total shows "übern." in place of its number: with "gpu" in the run's carried
        // list, the graphics column reads "übern." and the others keep their figures.
        const auto total = [&](const char* test, std::uint32_t value) { return Names(carried, test) ? std::string("übern.") : std::to_string(value); };
        // The widths and the two-space gaps repeat those of the heading above, so a column has to
        // be changed in both places. The import mark and the slow-state note come last, behind the
        // aligned columns, because their length varies.
        text += ColumnText(std::to_string(run.id), 6, true) + "  " + ColumnText(run.timeUtc, 20, false) + "  " +
                ColumnText(MachineLabel(FittedText(run.hostName, kHostWidth), run.machineHash), 24, false) + "  " +
                ColumnText(run.tests + (OtherProcedureText(run).empty() ? "" : "°"), 16, false) +
                ColumnText(total("cpu", run.cpuScore), 10, true) + ColumnText(total("gpu", run.gpuScore), 8, true) +
                ColumnText(total("ram", run.ramScore), 8, true) + ColumnText(total("disk", run.diskScore), 11, true) +
                ColumnText(ScoreText(run.overallScore), 8, true) + (run.imported ? "  importiert" : "") + SlowStateNote(speeds, run.id) + "\n";
    }
    if (runs.empty()) text += "(keine gespeicherten Läufe)\n";
    if (anyCarried) text += "übern.: aus einem früheren Test übernommen, in diesem Lauf nicht gemessen\n";
    if (anyOtherProcedure) text += "°: mit einer anderen Fassung eines Testverfahrens gemessen, nicht mit Läufen dieses Programms verglichen\n";
    for (const std::string& line : speeds.lines) text += line + "\n";
    PrintText(*environment.out, text);
    return 0;
}

int RunCompare(const CliRequest& request, CliEnvironment& environment)
{
    ComparedRun first;
    ComparedRun second;
    std::optional<ResultsStore> store;
    std::optional<StoreLocation> location;
    try {
        location = CliStoreLocation(request, environment);
        first = ReadCompared(request.compareFirst, store, *location);
        second = ReadCompared(request.compareSecond, store, *location);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    const char separator = environment.decimalSeparator;
    std::vector<ComparedScore> rows = CompareScores(SideOf(first.record), SideOf(second.record), separator);
    // Has to come before the two loops below, so that verdicts are matched only against the rows
    // CompareScores made, not the appended ones.
    AddStoredVerdicts(rows, first, second, store, *location, separator);
    // The figures beyond the caches and the thread-scaling test's totals below the four tests, when
    // either run has them.
    for (ComparedScore& row : CompareBeyondCache(first.record.results, second.record.results, separator)) rows.push_back(std::move(row));
    for (ComparedScore& row : CompareCores(first.record.results, second.record.results, separator)) rows.push_back(std::move(row));
    // 80 columns; the value columns hold "nicht gemessen".
    std::string text = "A: " + first.label + "\nB: " + second.label + "\n\n" + ColumnText("", 30, false) + ColumnText("A", 15, true) +
                       ColumnText("B", 15, true) + ColumnText("Differenz", 10, true) + ColumnText("Prozent", 10, true) + "\n";
    for (const ComparedScore& row : rows) {
        // The five columns add up to 30 + 15 + 15 + 10 + 10 = 80; a note runs on past them.
        text += ColumnText(row.name, 30, false) + ColumnText(row.aText, 15, true) + ColumnText(row.bText, 15, true) +
                ColumnText(row.changeText, 10, true) + ColumnText(row.percentText, 10, true) + (row.note.empty() ? "" : "  " + row.note) + "\n";
    }
    PrintText(*environment.out, text);
    return 0;
}

int RunRanking(const CliRequest& request, CliEnvironment& environment)
{
    MachineRanking ranking;
    try {
        ResultsStore store(CliStoreLocation(request, environment), StoreAccess::Read);
        // rankingTest must be a name RankedTotalNamed knows, since its result is dereferenced at
        // once.
        ranking = RankMachinesInStore(store, *RankedTotalNamed(request.rankingTest), environment.machine.machineHash);
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    std::string text;
    for (const std::string& line : RankingLines(ranking, environment.decimalSeparator)) text += line + "\n";
    PrintText(*environment.out, text);
    return 0;
}

// Needs at least one run, because the first run's list supplies the row names. chosen counts from
// 0 and is printed from 1.
std::vector<std::string> RepeatSummary(const std::vector<BenchResults>& runs, std::size_t chosen, char separator)
{
    std::vector<std::string> lines;
    lines.push_back("Wiederholte Messung: " + std::to_string(runs.size()) + " Durchgänge; Bericht und Ergebnis von Durchgang " +
                    std::to_string(chosen + 1) + " (dem mittleren nach der Summe der Gesamtpunkte)");
    lines.push_back(ColumnText("", 30, false) + ColumnText("Median", 12, true) + ColumnText("Spanne", 10, true));
    // Indexed by run, then by score. Position i must mean the same score in every run, so ScoresOf
    // has to give equally long lists in the same order.
    std::vector<std::vector<NamedScore>> scores;
    for (const BenchResults& run : runs) scores.push_back(ScoresOf(run));
    for (std::size_t i = 0; i < scores.front().size(); ++i) {
        std::vector<double> values;
        for (const auto& run : scores) {
            // A run without this score is left out, so median and spread rest on the runs that
            // have it.
            if (run[i].value) values.push_back(*run[i].value);
        }
        // Drops scores no run measured and those whose highest value is 0. The empty test must
        // stand first, since max_element of an empty list gives an iterator that may not be
        // dereferenced.
        if (values.empty() || *std::max_element(values.begin(), values.end()) == 0) continue;
        const double median = Median(values);
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        // For 950, 1000 and 1010 this is 100 * (1010 - 950) / 1000 = 6, which gets flagged. The
        // median can be 0 although one value is not, as with 0, 0 and 5; the spread is then set to
        // 0 instead of dividing by zero.
        const double spread = median > 0 ? 100 * (*most - *least) / median : 0;
        std::string line = ColumnText(scores.front()[i].name, 30, false) + ColumnText(DecimalText(median, 1, separator, false), 12, true) +
                           ColumnText(DecimalText(spread, 1, separator, false) + " %", 10, true);
        if (spread > kSpreadFlagPercent) line += "   schwankt mehr als 5 %";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tarvok

namespace tarvok {

// The cap is tested first and so overrides the minimum: with a cap of 2 the measuring ends after
// two runs. Below three runs the answer is yes without looking at the spread. After that one total
// above the target is enough: deviations of 1.2, 2.9 and 3.4 ask for another run, while exactly
// 3.0 counts as reached. cap must not be negative, as the cast would make it a huge count.
bool NeedsAnotherRun(const std::vector<BenchResults>& runs, int cap)
{
    if (runs.size() >= static_cast<std::size_t>(cap)) return false;
    if (runs.size() < kAutoRepeatLeast) return true;
    const std::vector<TotalSpread> spreads = SpreadOfTotals(runs);
    return std::any_of(spreads.begin(), spreads.end(),
                       [](const TotalSpread& spread) { return spread.deviationPercent > kAutoRepeatTargetPercent; });
}

// Meant for the point where NeedsAnotherRun has said no: any total still above the target then
// means that the cap ended the measuring, which is what the second sentence reports. A run count
// at the cap with no total above the target is still worded as a success. The 3 % in these texts
// is written out and must follow kAutoRepeatTargetPercent.
std::vector<std::string> AutoRepeatSummary(const std::vector<BenchResults>& runs, std::size_t chosen, int cap, char separator)
{
    const std::vector<TotalSpread> spreads = SpreadOfTotals(runs);
    std::string above;
    for (const TotalSpread& spread : spreads) {
        if (spread.deviationPercent > kAutoRepeatTargetPercent) above += (above.empty() ? "" : ", ") + spread.name;
    }
    std::vector<std::string> lines;
    lines.push_back("Wiederholte Messung bis 3 %: " + std::to_string(runs.size()) + " Durchgänge; Bericht und Ergebnis von Durchgang " +
                    std::to_string(chosen + 1) + " (dem mittleren nach der Summe der Gesamtpunkte)");
    if (above.empty()) {
        lines.push_back("Die relative Standardabweichung jeder Gesamtpunktzahl liegt bei höchstens 3 %.");
    } else {
        lines.push_back("Abgebrochen nach " + std::to_string(cap) + " Durchgängen (--max-repeat): über 3 % liegen noch " + above + ".");
    }
    lines.push_back(ColumnText("", 14, false) + ColumnText("Median", 10, true) + ColumnText("Std.-Abw.", 12, true) + "   3 %");
    for (const TotalSpread& spread : spreads) {
        // The counterpart of the test that fills above, so the table and the sentence over it
        // agree at exactly 3.0.
        const bool reached = spread.deviationPercent <= kAutoRepeatTargetPercent;
        lines.push_back(ColumnText(spread.name, 14, false) + ColumnText(DecimalText(spread.median, 1, separator, false), 10, true) +
                        ColumnText(DecimalText(spread.deviationPercent, 1, separator, false) + " %", 12, true) +
                        (reached ? "   erreicht" : "   nicht erreicht"));
    }
    return lines;
}

std::string FlaggedRunsLine(const std::vector<bool>& flagged)
{
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < flagged.size(); ++i) {
        if (flagged[i]) numbers.push_back(std::to_string(i + 1));
    }
    // Must precede the comparison of sizes: for an empty list both sizes are 0, and the line would
    // claim that all runs were flagged.
    if (numbers.empty()) return "Die Geschwindigkeits-Referenz hat keinen Durchgang markiert.";
    // This wording leaves out the remark about the middle run, because with every run flagged the
    // middle one has to be a flagged run as well.
    if (numbers.size() == flagged.size()) return "Von der Geschwindigkeits-Referenz markiert: alle Durchgänge.";
    return std::string("Von der Geschwindigkeits-Referenz markiert (gespeichert, aber nicht als mittlerer Durchgang genommen): ") +
           (numbers.size() == 1 ? "Durchgang " : "Durchgänge ") + ListedWithUnd(numbers) + ".";
}

}  // namespace tarvok
