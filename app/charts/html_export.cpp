#include "app/charts/html_export.h"

#include <algorithm>
#include <exception>

#include "app/charts/chart_factory.h"
#include "app/core/chart_data.h"
#include "app/core/disk_device_text.h"
#include "app/core/html_report.h"
#include "app/core/repeat_spread.h"
#include "app/core/run_history.h"
#include "app/core/run_record.h"
#include "app/core/test_conditions.h"
#include "app/core/whole_file.h"

namespace tarvok::charts {
namespace {

// How far back the report looks for this machine's runs.
constexpr int kRunsLookedAt = 1000;
const QSize kChartSize(800, 300);

// The stored runs of the machine the record comes from, newest first, with the note and the
// comparison with the run before the record's. Throws what the store throws.
std::vector<StoredRun> RunsOfRecordMachine(const HtmlSource& source, std::string& note, std::optional<HtmlComparison>& comparison)
{
    const std::string recordJson = ResultsToJson(source.record);
    std::string hostName = source.machine.hostName;
    std::string machineHash = source.machine.machineHash;
    std::string machineLabel;  // empty for this machine
    if (!source.recordOfThisMachine) {
        // A record file names no machine; its run in the store does.
        const std::vector<StoredRun> all = ReadHistory(*source.store, {kRunsLookedAt, ""});
        const auto own = std::find_if(all.begin(), all.end(), [&](const StoredRun& run) { return run.recordJson == recordJson; });
        if (own == all.end()) {
            note = "Der Lauf der Datei ist nicht in der Ergebnis-Datenbank. Von welchem Rechner er stammt, ist daher "
                   "nicht bekannt, und er wird mit keinem anderen Lauf verglichen.";
            return {};
        }
        hostName = own->hostName;
        machineHash = own->machineHash;
        if (machineHash != source.machine.machineHash) machineLabel = MachineLabel(*own);
    }
    std::vector<StoredRun> runs = RunsOfMachine(ReadHistory(*source.store, {kRunsLookedAt, hostName}), machineHash);
    const auto previous = PreviousRun(runs, source.storedId, recordJson);
    if (!previous) {
        note = machineLabel.empty() ? "Auf diesem Rechner ist kein früherer Lauf gespeichert."
                                    : "Vom Rechner " + machineLabel + ", auf dem der Lauf gemacht wurde, ist kein früherer Lauf gespeichert.";
        return runs;
    }
    note = machineLabel.empty() ? "Verglichen mit dem vorigen gespeicherten Lauf dieses Rechners."
                                : "Verglichen mit dem vorigen gespeicherten Lauf des Rechners " + machineLabel + ", auf dem der Lauf gemacht wurde.";
    comparison = HtmlComparison{RunLabel(*previous), "dieser Bericht",
                                CompareScores(ResultsFromJson(previous->recordJson).results, source.record.results, source.decimalSeparator)};
    return runs;
}

}  // namespace

std::string HtmlReportFor(const HtmlSource& source)
{
    HtmlReport report;
    report.title = "Tarvok " + ProgramVersion() + " – Bericht";
    report.reportLines = source.reportLines;
    if (const auto ceiling = DiskCeilingFinding(source.record.results)) report.reportNotes.push_back(ceiling->text);
    ConditionsByTest conditions = source.record.conditions;
    // The drive's ceiling stands under the report already.
    for (auto& [test, findings] : conditions) std::erase_if(findings, [](const Finding& f) { return f.kind == "disk-ceiling"; });
    report.conditionLines = ConditionLines(conditions);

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
            if (own != runs.end()) group = RepeatGroupOf(runs, *own);
            if (group.size() > 1) {
                HtmlRepeatGroup shown{RepeatGroupCaption(own->id, group), {}, FlaggedGroupRunsNote(group)};
                for (const TotalSpread& spread : SpreadOfTotals(ResultsOf(group))) {
                    shown.totals.emplace_back(spread.name, SpreadText(spread, source.decimalSeparator));
                }
                report.repeatGroup = std::move(shown);
            }
        } catch (const std::exception& e) {
            report.comparisonNote = std::string("Die Ergebnis-Datenbank ist nicht lesbar: ") + e.what();
        }
    }

    std::vector<ChartData> charts = SeriesCharts(source.record.results.Series);
    if (charts.empty()) report.chartsNote = "Zu diesem Bericht gibt es keine Messreihen.";
    if (runs.size() > 1) charts.push_back(TotalsOverTime(runs));
    if (group.size() > 1) charts.push_back(RepeatGroupChart(group));
    for (const ChartData& chart : charts) report.charts.push_back({chart.title, ChartSvg(chart, kChartSize)});
    return HtmlReportText(report);
}

void WriteHtmlReport(const std::string& path, const HtmlSource& source) { WriteWholeFile(path, HtmlReportFor(source)); }

}  // namespace tarvok::charts
