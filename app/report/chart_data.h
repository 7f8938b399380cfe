#pragma once
#include <string>
#include <vector>

#include "app/compare/machine_ranking.h"
#include "app/compare/repeat_spread.h"
#include "common/measurement_series.h"
#include "store/stored_run.h"

namespace tarvok {

// What a chart shows, apart from how it is drawn: the history page and the HTML report draw the
// same charts from it.
struct ChartPoint {
    double x = 0;
    double y = 0;
};

struct ChartLine {
    std::string name;
    std::vector<ChartPoint> points;
};

enum class ChartKind {
    Lines,      // x counts blocks, passes or seconds from 1
    TimeLines,  // x is the time in milliseconds since 1970 (UTC)
    Bars,       // one bar per category, the first line's y values in category order
    // The runs of a repeated measurement around their median: x counts the runs from 1, y is in
    // per cent of the median; the first line is the median, drawn as a line, the last the flagged
    // runs, drawn as marks around their points, the lines between are points only. The value
    // axis spans the points, not from 0.
    RunsAroundMedian,
    Ranking,    // one horizontal bar per category, the first category at the top; a category's bar
                // is the line with a value there: the first line for the others, the second for
                // this machine, in the highlight colour
};

// A stretch of x marked behind the lines, named in the legend: a workload within a test.
struct ChartSpan {
    std::string name;
    double from = 0;
    double to = 0;
};

struct ChartData {
    std::string title;
    std::string xTitle;
    std::string yTitle;
    ChartKind kind = ChartKind::Lines;
    std::vector<std::string> categories;
    std::vector<ChartLine> lines;
    std::vector<ChartSpan> spans = {};  // Lines only
};

// The four group totals and the overall rating of one machine's runs (newest first, as the store
// lists them) over time; a total of 0 (not measured) is no point, and a total without points no line.
ChartData TotalsOverTime(const std::vector<StoredRun>& machineRuns);

// The charts of a run's measurement series, in a fixed order; a chart whose series are all empty
// is left out: the disk's block rates, its access times, the RAM passes, the frames per second of
// each scene, the wave demo's grid size and the processor workloads' times; then each test's
// sensors (clock, temperature, power over the test's seconds with its workloads marked, the
// energy and points per watt of each workload).
std::vector<ChartData> SeriesCharts(const MeasurementSeries& series);

// The totals of a repeated measurement's runs (oldest first) in per cent of each total's median,
// with the flagged runs marked (RunsAroundMedian). No lines without runs.
ChartData RepeatGroupChart(const std::vector<GroupRun>& group);

// The ranking as horizontal bars, one per machine, best at the top, this machine's in a colour of
// its own.
ChartData RankingChart(const MachineRanking& ranking);

}  // namespace tarvok
