#pragma once
#include <QColor>
#include <QSize>
#include <memory>
#include <string>

#include "app/report/chart_data.h"

class QChart;

namespace tarvok::charts {

// The window's colours: black ground, the report's light blue for text, lines in the order below.
inline const QColor kChartBackground(0, 0, 0);
inline const QColor kChartText(119, 119, 255);
inline const QColor kChartGrid(40, 40, 110);
// Runs flagged by the speed reference: the red of a score that fell.
inline const QColor kFlaggedMark(255, 120, 120);
// This machine among others: the fuchsia of the "Gesamt" button.
inline const QColor kChartHighlight(255, 0, 255);

// The colour of the line with this index: light blue, cyan, green, orange, then fuchsia like the
// "Gesamt" bar, repeating after that.
QColor LineColour(std::size_t index);

// A chart drawn from its data in the window's black theme, without animation. Needs a
// QApplication.
std::unique_ptr<QChart> MakeChart(const ChartData& data);

// The chart as an SVG document of the given size, drawn through Qt's SVG generator. Needs a
// QApplication.
std::string ChartSvg(const ChartData& data, QSize size);

}  // namespace tarvok::charts
