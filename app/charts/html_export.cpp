/*
 * Builds a German HTML report for one measured record and writes it to a file. HtmlReportFor fills
 * an HtmlReport in steps: texts from the record itself, then, given a store, the comparison and
 * the repeat group, the rankings, and last the charts as SVG. The runs returned by
 * RunsOfRecordMachine feed both the repeat group and the history charts, so they are read before
 * the charts are chosen. A store that fails while being read costs the report its comparison or
 * rankings, while the rest is still made.
 */
#include "app/charts/html_export.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/charts/chart_factory.h"
#include "app/compare/beyond_cache_comparison.h"
#include "app/compare/cores_text.h"
#include "app/compare/difference_verdict.h"
#include "app/compare/earlier_comparison.h"
#include "app/compare/machine_ranking.h"
#include "app/compare/repeat_spread.h"
#include "app/compare/run_history.h"
#include "app/compare/store_queries.h"
#include "app/findings/test_conditions.h"
#include "app/record/rating.h"
#include "app/record/run_record.h"
#include "app/report/beyond_cache_text.h"
#include "app/report/chart_data.h"
#include "app/report/cores_chart.h"
#include "app/report/disk_device_text.h"
#include "app/report/html_report.h"
#include "app/report/sensor_charts.h"
#include "platform/whole_file.h"

namespace tarvok::charts {
namespace {

// How far back the report looks for this machine's runs; the rankings are asked of the whole store.
constexpr int kRunsLookedAt = 1000;
const QSize kChartSize(800, 300);

// The ranked totals are the score groups in their order.
static_assert(static_cast<std::size_t>(RankedTotal::Overall) == kScoreGroups - 1);

// Every total the record measured, ranked among the store's machines, when the store holds another
// machine with that total. A store that cannot be read gives no rankings: its comparison says so.
std::vector<HtmlRanking> Rankings(const HtmlSource& source)
{
    std::vector<HtmlRanking> rankings;
    std::error_code ec;
    // Tested before the store is opened, so a missing SQLite file simply means no rankings. The
    // error_code overload keeps a failing test from throwing here, outside the try block.
    if (source.store->kind == StoreLocation::Kind::Sqlite && !std::filesystem::exists(source.store->sqlitePath, ec)) return rankings;
    std::optional<ResultsStore> store;
    try {
        store.emplace(*source.store, StoreAccess::Read);
    } catch (const std::exception&) {
        return rankings;
    }
    for (const RankedTotal total : {RankedTotal::Overall, RankedTotal::Cpu, RankedTotal::Gpu, RankedTotal::Ram, RankedTotal::Disk}) {
        // The enum value serves directly as index into the group states, which the static_assert
        // above ties to the score groups.
        if (SideOf(source.record).state[static_cast<std::size_t>(total)] != GroupState::Measured) continue;
        MachineRanking ranking;
        try {
            // Ranks from the viewpoint of the machine in source.machine, even when the record was
            // read from a file and belongs to another one.
            ranking = RankMachinesInStore(*store, total, source.machine.machineHash);
        } catch (const std::exception&) {
            // Rankings finished for earlier totals are kept; only this total and those after it
            // are missing.
            return rankings;
        }
        const bool others = std::any_of(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& row) { return !row.thisMachine; });
        if (!others) continue;
        // Drawn before the push_back below, which moves the ranking away.
        const ChartData chart = RankingChart(ranking);
        QSize size = kChartSize;
        // The height grows by 24 per row and never falls below 160: four rows give 156 and so 160,
        // ten rows give 300.
        size.setHeight(std::max(160, 60 + 24 * static_cast<int>(ranking.rows.size())));
        rankings.push_back({std::move(ranking), ChartSvg(chart, size), source.decimalSeparator});
    }
    return rankings;
}

// The stored runs of the machine the record comes from, newest first, with the note and the
// comparison with that machine's earlier runs, each test with the newest that measured it. Throws
// what the store throws.
std::vector<StoredRun> RunsOfRecordMachine(const HtmlSource& source, std::string& note, std::optional<HtmlComparison>& comparison)
{
    // The record's JSON text serves as its identity wherever no run id in the store is known, so a
    // stored run matches only when its text is exactly equal.
    const std::string recordJson = ResultsToJson(source.record);
    std::string hostName = source.machine.hostName;
    std::string machineHash = source.machine.machineHash;
    if (!source.recordOfThisMachine) {
        const RecordOrigin& origin = source.record.origin;
        if (!origin.machineHash.empty()) {
            hostName = origin.hostName;
            machineHash = origin.machineHash;
        } else {
            // A record written before records named their machine: its run in the store does.
            const std::vector<StoredRun> all = ReadHistory(*source.store, {kRunsLookedAt, ""});
            // Finds the run only among the kRunsLookedAt runs asked for; an older one counts as
            // not stored.
            const auto own = std::find_if(all.begin(), all.end(), [&](const StoredRun& run) { return run.recordJson == recordJson; });
            if (own == all.end()) {
                note = "Der Lauf der Datei ist nicht in der Ergebnis-Datenbank. Von welchem Rechner er stammt, ist daher "
                       "nicht bekannt, und er wird mit keinem anderen Lauf verglichen.";
                return {};
            }
            hostName = own->hostName;
            machineHash = own->machineHash;
        }
    }
    // An empty label stands for this machine and selects the wording of the notes below. A record
    // from a file gets it too when its machine hash equals this machine's.
    const std::string machineLabel = machineHash == source.machine.machineHash ? "" : MachineLabel(hostName, machineHash);
    // The host name goes into the store query, but the machine hash decides which of the returned
    // runs belong to the machine.
    std::vector<StoredRun> runs = RunsOfMachine(ReadHistory(*source.store, {kRunsLookedAt, hostName}), machineHash);
    EarlierComparison earlier = CompareWithEarlierRuns(source.record, EarlierRuns(runs, source.storedId, recordJson), source.decimalSeparator);
    const auto own = std::find_if(runs.begin(), runs.end(), [&](const StoredRun& run) {
        return source.storedId != 0 ? run.id == source.storedId : run.recordJson == recordJson;
    });
    TotalVerdicts verdicts(runs, source.decimalSeparator);
    // Verdicts go onto the comparison rows before the beyond-cache rows are appended, so
    // AddVerdicts never sees the latter. A record without a stored run is passed as nullopt.
    AddVerdicts(earlier.rows, verdicts, earlier.sourceRuns, own != runs.end() ? std::optional<StoredRun>(*own) : std::nullopt);
    AddBeyondCacheRows(earlier, source.record.results, source.decimalSeparator);
    if (earlier.sources.empty()) {
        note = machineLabel.empty() ? "Auf diesem Rechner ist kein früherer Lauf gespeichert."
                                    : "Vom Rechner " + machineLabel + ", auf dem der Lauf gemacht wurde, ist kein früherer Lauf gespeichert.";
        // The runs are returned although there is nothing to compare with, because the caller
        // still draws the repeat group and the totals over time from them. The comparison stays
        // empty.
        return runs;
    }
    note = (machineLabel.empty() ? std::string("Verglichen mit den früheren gespeicherten Läufen dieses Rechners")
                                 : "Verglichen mit den früheren gespeicherten Läufen des Rechners " + machineLabel + ", auf dem der Lauf gemacht wurde") +
           ": jeder Test mit dem letzten, der ihn gemessen hat.";
    std::string aLabel;
    for (std::size_t i = 0; i < earlier.sources.size(); ++i) aLabel += (i > 0 ? "; " : "") + earlier.sources[i];
    comparison = HtmlComparison{aLabel, "dieser Bericht", earlier.rows};
    return runs;
}

}  // namespace

std::string HtmlReportFor(const HtmlSource& source)
{
    HtmlReport report;
    report.title = "Tarvok " + ProgramVersion() + " – Bericht";
    report.reportLines = source.reportLines;
    if (const auto ceiling = DiskCeilingFinding(source.record.results)) report.reportNotes.push_back(ceiling->text);
    // A copy, so that findings can be erased without touching the caller's record.
    ConditionsByTest conditions = source.record.conditions;
    // The drive's ceiling stands under the report already.
    for (auto& [test, findings] : conditions) std::erase_if(findings, [](const Finding& f) { return f.kind == "disk-ceiling"; });
    report.conditionLines = ConditionLines(conditions);
    report.coresLines = CoresLines(source.record.results.Cores, source.decimalSeparator);
    report.beyondCacheLine = BeyondCacheLine(source.record.results.RamBeyondCache, source.decimalSeparator);

    // Declared outside the try block because the charts at the end need both. They stay empty
    // without a store or when reading it throws, and the size checks then leave out the history
    // charts.
    std::vector<StoredRun> runs;
    std::vector<GroupRun> group;
    if (!source.store) {
        report.comparisonNote = "Der Lauf ist nicht gespeichert; ohne Ergebnis-Datenbank gibt es keinen Vergleich.";
    } else {
        try {
            runs = RunsOfRecordMachine(source, report.comparisonNote, report.comparison);
            const std::string ownJson = ResultsToJson(source.record);
            const auto own = std::find_if(runs.begin(), runs.end(), [&](const StoredRun& run) {
                return source.storedId != 0 ? run.id == source.storedId : run.recordJson == ownJson;
            });
            // The group is formed around the record's own run, so a record not found among the
            // stored runs has none. A group of one shows no spread and is skipped.
            if (own != runs.end()) group = RepeatGroupOf(runs, *own);
            if (group.size() > 1) {
                HtmlRepeatGroup shown{RepeatGroupCaption(own->id, group), {}, FlaggedGroupRunsNote(group)};
                for (const TotalSpread& spread : SpreadOfTotals(ResultsOf(group))) {
                    shown.totals.emplace_back(spread.name, SpreadText(spread, source.decimalSeparator));
                }
                report.repeatGroup = std::move(shown);
            }
        } catch (const std::exception& e) {
            // Replaces any note set before the exception, so the reader learns why the store's
            // part is incomplete.
            report.comparisonNote = std::string("Die Ergebnis-Datenbank ist nicht lesbar: ") + e.what();
        }
    }

    if (source.store) report.rankings = Rankings(source);

    std::vector<ChartData> charts = SeriesCharts(source.record.results.Series);
    AddPointsPerWattCharts(charts, source.record.results);
    if (source.record.results.Cores.measured) charts.push_back(CoresChart(source.record.results.Cores));
    // Checked before the two history charts are added, so the note speaks of the record's own
    // series and can stand beside charts of stored runs.
    if (charts.empty()) report.chartsNote = "Zu diesem Bericht gibt es keine Messreihen.";
    // A single run would give only one point in time, so at least two are needed.
    if (runs.size() > 1) charts.push_back(TotalsOverTime(runs));
    if (group.size() > 1) charts.push_back(RepeatGroupChart(group));
    for (const ChartData& chart : charts) report.charts.push_back({chart.title, ChartSvg(chart, kChartSize)});
    return HtmlReportText(report);
}

// The whole report is built in memory before WriteWholeFile is called; an exception while building
// it leaves an existing file untouched.
void WriteHtmlReport(const std::string& path, const HtmlSource& source) { WriteWholeFile(path, HtmlReportFor(source)); }

}  // namespace tarvok::charts
