/*
 * Turns a CoreScaling result into chart data: an ideal line first, then the measured curves, then
 * up to two vertical marks. All of them are ordinary ChartLines in one list, so the order of the
 * pushes fixes their order in the chart.
 */
#include "app/report/cores_chart.h"

#include <algorithm>

#include "app/compare/cores_text.h"

namespace tarvok {

ChartData CoresChart(const CoreScaling& scaling)
{
    ChartData chart;
    chart.title = "Mehrkern: Speed-up je Threads";
    chart.xTitle = "Threads";
    chart.yTitle = "Speed-up";
    chart.kind = ChartKind::Lines;
    // Without thread counts only the titles are returned; back() further down needs a non-empty
    // list.
    if (scaling.threadCounts.empty()) return chart;
    ChartLine ideal{"Ideal", {}};
    for (const int threads : scaling.threadCounts) ideal.points.push_back({static_cast<double>(threads), static_cast<double>(threads)});
    chart.lines.push_back(std::move(ideal));
    for (const CoreCurve& curve : scaling.curves) {
        ChartLine line{curve.workload + " (" + CoreModelName(curve.model) + ")", {}};
        for (const CoreStepFigures& step : curve.steps) line.points.push_back({static_cast<double>(step.threads), step.speedUp});
        chart.lines.push_back(std::move(line));
    }
    const double top = static_cast<double>(scaling.threadCounts.back());
    const auto mark = [&](int from, const std::string& name) {
        if (from <= 1) return;
        // A first affected count of 9 puts the mark at x = 8.5, between 8 and 9 threads.
        const double x = from - 0.5;
        chart.lines.push_back({name, {{x, 0}, {x, top}}});
    };
    mark(scaling.slowerCoresFrom, "langsamere Kerne ab " + std::to_string(scaling.slowerCoresFrom) + " Threads");
    mark(scaling.secondThreadsFrom, "zweite Threads ab " + std::to_string(scaling.secondThreadsFrom) + " Threads");
    return chart;
}

}  // namespace tarvok
