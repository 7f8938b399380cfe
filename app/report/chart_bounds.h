#pragma once
#include <cstddef>

#include "app/report/chart_data.h"

namespace tarvok {

// What one chart draws at most, whatever its data: a value that cannot be drawn goes, a long line
// is thinned to what a chart of a few hundred pixels shows, and an axis has a fixed upper count
// of ticks. So no record can make a chart slow to draw.
inline constexpr std::size_t kMostChartPoints = 1000;  // of each line
inline constexpr std::size_t kMostChartLines = 40;
inline constexpr std::size_t kMostChartSpans = 64;
inline constexpr double kMostAxisTicks = 12;
// Beyond this a value is no figure a chart can label (and times 1.05 for the axis stays finite).
inline constexpr double kMostChartValue = 1e15;

// The data as a chart draws it: lines and spans beyond their counts left out; in lines over x
// (Lines, TimeLines, RunsAroundMedian) points that are not finite or beyond kMostChartValue left
// out and a line of more than kMostChartPoints thinned to the lowest and the highest point of
// each of kMostChartPoints / 2 stretches, so peaks stay; in bars such a value drawn as 0.
ChartData DrawableChart(ChartData data);

// The ticks of an axis counting whole numbers (blocks, seconds, threads) from first to last:
// every 1, 2, 5, 10, 20, 50, ... counts, the step chosen from the span so that there are at most
// six (never more than kMostAxisTicks). A span that is not finite or not positive becomes one.
struct CountAxisTicks {
    double first = 0;
    double last = 1;
    double step = 1;
};
CountAxisTicks CountTicks(double first, double last);

}  // namespace tarvok
