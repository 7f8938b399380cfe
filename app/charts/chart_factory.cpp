#include "app/charts/chart_factory.h"

#include "app/report/chart_bounds.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <limits>

namespace tarvok::charts {
namespace {

// Above this many points a line is drawn without point markers.
constexpr std::size_t kMarkedPoints = 40;

QFont ChartFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void StyleAxis(QAbstractAxis& axis, const std::string& title)
{
    axis.setLabelsBrush(kChartText);
    axis.setLabelsFont(ChartFont(10));
    axis.setLinePen(QPen(kChartText, 1));
    axis.setGridLinePen(QPen(kChartGrid, 1));
    axis.setTitleBrush(kChartText);
    axis.setTitleFont(ChartFont(10));
    axis.setTitleText(QString::fromStdString(title));
}

// The value axis from 0 (or a little below the lowest value under it) to a little above the
// highest value, at round numbers; runs around their median get an axis around their points. The
// values are drawable ones (DrawableChart), so the axis is finite.
std::unique_ptr<QValueAxis> ValueAxis(const ChartData& data)
{
    double highest = 0;
    double lowest = std::numeric_limits<double>::max();
    for (const ChartLine& line : data.lines) {
        for (const ChartPoint& point : line.points) {
            highest = std::max(highest, point.y);
            lowest = std::min(lowest, point.y);
        }
    }
    auto axis = std::make_unique<QValueAxis>();
    if (data.kind == ChartKind::RunsAroundMedian && lowest <= highest) {
        const double margin = std::max((highest - lowest) * 0.1, 1.0);
        axis->setRange(std::max(lowest - margin, 0.0), highest + margin);
    } else {
        axis->setRange(std::min(lowest * 1.05, 0.0), highest > 0 ? highest * 1.05 : 1);
    }
    axis->applyNiceNumbers();
    axis->setLabelFormat(highest >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    StyleAxis(*axis, data.yTitle);
    return axis;
}

// Ticks at whole counts, at most six of them, the step from the axis's span (CountTicks).
std::unique_ptr<QAbstractAxis> CountAxis(const ChartData& data)
{
    double last = 2;
    double first = 1;  // a series of seconds from 0 starts its axis there
    for (const ChartLine& line : data.lines) {
        for (const ChartPoint& point : line.points) {
            first = std::min(first, point.x);
            last = std::max(last, point.x);
        }
    }
    const CountAxisTicks ticks = CountTicks(first, last);
    auto axis = std::make_unique<QValueAxis>();
    axis->setRange(ticks.first, ticks.last);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(ticks.step > 1 ? 0 : 1);
    axis->setTickInterval(ticks.step);
    StyleAxis(*axis, data.xTitle);
    return axis;
}

std::unique_ptr<QAbstractAxis> TimeAxis(const ChartData& data)
{
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    for (const ChartLine& line : data.lines) {
        for (const ChartPoint& point : line.points) {
            first = std::min(first, point.x);
            last = std::max(last, point.x);
        }
    }
    constexpr double kHour = 3600.0 * 1000;
    if (first > last) first = last = 0;
    if (last - first < kHour) {
        first -= kHour;
        last += kHour;
    }
    auto axis = std::make_unique<QDateTimeAxis>();
    axis->setFormat(QStringLiteral("dd.MM.yy"));
    axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first), Qt::UTC),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last), Qt::UTC));
    axis->setTickCount(4);
    StyleAxis(*axis, data.xTitle);
    return axis;
}

void AddLines(QChart& chart, const ChartData& data, QAbstractAxis* xAxis, QAbstractAxis* yAxis)
{
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
        const ChartLine& line = data.lines[i];
        auto series = std::make_unique<QLineSeries>();
        series->setName(QString::fromStdString(line.name));
        for (const ChartPoint& point : line.points) series->append(point.x, point.y);
        series->setPen(QPen(LineColour(i), 2));
        series->setColor(LineColour(i));
        series->setPointsVisible(line.points.size() <= kMarkedPoints);
        QLineSeries* added = series.release();
        chart.addSeries(added);
        added->attachAxis(xAxis);
        added->attachAxis(yAxis);
    }
}

// Each span as a faint band from the bottom to the top of the value axis, behind the lines, in the
// colours after the lines'.
void AddSpans(QChart& chart, const ChartData& data, QAbstractAxis* xAxis, QValueAxis* yAxis)
{
    for (std::size_t i = 0; i < data.spans.size(); ++i) {
        const ChartSpan& span = data.spans[i];
        auto upper = std::make_unique<QLineSeries>();
        upper->append(span.from, yAxis->max());
        upper->append(span.to, yAxis->max());
        auto lower = std::make_unique<QLineSeries>();
        lower->append(span.from, yAxis->min());
        lower->append(span.to, yAxis->min());
        auto band = std::make_unique<QAreaSeries>(upper.release(), lower.release());
        band->upperSeries()->setParent(band.get());
        band->lowerSeries()->setParent(band.get());
        band->setName(QString::fromStdString(span.name));
        QColor colour = LineColour(data.lines.size() + i);
        colour.setAlpha(60);
        band->setBrush(colour);
        band->setPen(QPen(colour, 1));
        QAreaSeries* added = band.release();
        chart.addSeries(added);
        added->attachAxis(xAxis);
        added->attachAxis(yAxis);
    }
}

// The median as a dashed line, each total's runs as dots, the flagged runs ringed in red.
void AddRunsAroundMedian(QChart& chart, const ChartData& data, QAbstractAxis* xAxis, QAbstractAxis* yAxis)
{
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
        const ChartLine& line = data.lines[i];
        std::unique_ptr<QXYSeries> series;
        if (i == 0) {
            series = std::make_unique<QLineSeries>();
            series->setPen(QPen(LineColour(0), 1, Qt::DashLine));
        } else {
            auto dots = std::make_unique<QScatterSeries>();
            const bool flagged = i + 1 == data.lines.size();
            dots->setMarkerShape(flagged ? QScatterSeries::MarkerShapeRectangle : QScatterSeries::MarkerShapeCircle);
            dots->setMarkerSize(flagged ? 14 : 8);
            dots->setColor(flagged ? Qt::transparent : LineColour(i));
            dots->setBorderColor(flagged ? kFlaggedMark : LineColour(i));
            if (flagged) dots->setPen(QPen(kFlaggedMark, 2));
            series = std::move(dots);
        }
        series->setName(QString::fromStdString(line.name));
        for (const ChartPoint& point : line.points) series->append(point.x, point.y);
        QXYSeries* added = series.release();
        chart.addSeries(added);
        added->attachAxis(xAxis);
        added->attachAxis(yAxis);
    }
}

// One bar set per line on a category axis: vertical bars (QBarSeries) along the bottom in category
// order, or horizontal ones (QHorizontalStackedBarSeries) on the left with the first category at the
// top, since Qt lays categories out from the bottom up.
template <typename Series>
void AddBarSets(QChart& chart, const ChartData& data, QAbstractAxis* valueAxis, Qt::Alignment categorySide,
                QColor (*colourOf)(std::size_t line))
{
    const bool fromTheTop = categorySide == Qt::AlignLeft;
    const auto inOrder = [fromTheTop](auto& items, const auto& each) {
        if (fromTheTop) {
            std::for_each(items.rbegin(), items.rend(), each);
        } else {
            std::for_each(items.begin(), items.end(), each);
        }
    };
    auto categories = std::make_unique<QBarCategoryAxis>();
    inOrder(data.categories, [&](const std::string& category) { categories->append(QString::fromStdString(category)); });
    StyleAxis(*categories, data.xTitle);
    // Qt cuts labels to "…" by a share of the chart's width, not by the room there is; the
    // categories come short enough already, and a chart must name its bars on its own.
    categories->setTruncateLabels(false);
    auto series = std::make_unique<Series>();
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
        auto set = std::make_unique<QBarSet>(QString::fromStdString(data.lines[i].name));
        inOrder(data.lines[i].points, [&](const ChartPoint& point) { set->append(point.y); });
        set->setColor(colourOf(i));
        set->setBorderColor(colourOf(i));
        series->append(set.release());
    }
    Series* added = series.release();
    chart.addSeries(added);
    QBarCategoryAxis* categoryAxis = categories.release();
    chart.addAxis(categoryAxis, categorySide);
    added->attachAxis(categoryAxis);
    added->attachAxis(valueAxis);
}

// A ranking's bars: each category has a value in one of its two lines only, so stacking them gives
// one bar, in the highlight colour for this machine.
QColor RankingColour(std::size_t line) { return line == 1 ? kChartHighlight : LineColour(line); }

}  // namespace

QColor LineColour(std::size_t index)
{
    static const std::array<QColor, 5> kColours = {kChartText, QColor(0, 200, 255), QColor(120, 220, 120),
                                                   QColor(255, 170, 60), QColor(255, 0, 255)};
    return kColours[index % kColours.size()];
}

std::unique_ptr<QChart> MakeChart(const ChartData& whole)
{
    const ChartData data = DrawableChart(whole);
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(kChartBackground);
    chart->setBackgroundPen(QPen(kChartGrid, 1));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    chart->setTitle(QString::fromStdString(data.title));
    chart->setTitleBrush(kChartText);
    chart->setTitleFont(ChartFont(12, true));
    chart->legend()->setLabelColor(kChartText);
    chart->legend()->setFont(ChartFont(9));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setVisible(data.lines.size() > 1 || !data.spans.empty());

    QAbstractAxis* yAxis = ValueAxis(data).release();
    if (data.kind == ChartKind::Ranking) {
        chart->addAxis(yAxis, Qt::AlignBottom);
        AddBarSets<QHorizontalStackedBarSeries>(*chart, data, yAxis, Qt::AlignLeft, RankingColour);
        return chart;
    }
    chart->addAxis(yAxis, Qt::AlignLeft);
    if (data.kind == ChartKind::Bars) {
        AddBarSets<QBarSeries>(*chart, data, yAxis, Qt::AlignBottom, LineColour);
    } else {
        QAbstractAxis* xAxis = (data.kind == ChartKind::TimeLines ? TimeAxis(data) : CountAxis(data)).release();
        chart->addAxis(xAxis, Qt::AlignBottom);
        if (data.kind == ChartKind::RunsAroundMedian) {
            AddRunsAroundMedian(*chart, data, xAxis, yAxis);
        } else {
            AddSpans(*chart, data, xAxis, static_cast<QValueAxis*>(yAxis));
            AddLines(*chart, data, xAxis, yAxis);
        }
    }
    return chart;
}

std::string ChartSvg(const ChartData& data, QSize size)
{
    QGraphicsScene scene;
    QChart* chart = MakeChart(data).release();  // the scene owns it from here
    scene.addItem(chart);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    chart->setGeometry(area);
    scene.setSceneRect(area);
    chart->layout()->activate();

    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(96);  // the document's size in CSS pixels
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QString::fromStdString(data.title));
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    painter.end();

    // The generator opens a group for every change of the painter's state, also where nothing is
    // drawn; empty ones go.
    static const QRegularExpression kEmptyGroup(QStringLiteral(R"(<g [^>]*>\s*</g>\s*)"));
    QString svg = QString::fromUtf8(buffer.data());
    for (qsizetype length = -1; length != svg.size();) {
        length = svg.size();
        svg.remove(kEmptyGroup);
    }
    return svg.toStdString();
}

}  // namespace tarvok::charts
