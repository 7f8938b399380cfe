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
            runs = RunsOfMachine(ReadHistory(*source.store, {kRunsLookedAt, source.machine.hostName}), source.machine.machineHash);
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
            if (const auto previous = PreviousRun(runs, source.storedId, ownJson)) {
                report.comparisonNote = "Verglichen mit dem vorigen gespeicherten Lauf dieses Rechners.";
                report.comparison = HtmlComparison{RunLabel(*previous), "dieser Bericht",
                                                   CompareScores(ResultsFromJson(previous->recordJson).results,
                                                                 source.record.results, source.decimalSeparator)};
            } else {
                report.comparisonNote = "Auf diesem Rechner ist kein früherer Lauf gespeichert.";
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
