/*
 * Limits what a chart has to draw and picks the tick step of counting axes. DrawableChart drops or
 * zeroes values that cannot be drawn, then thins long lines; CountTicks works on its own from the
 * two ends of an axis.
 */
#include "app/report/chart_bounds.h"

#include <algorithm>
#include <cmath>

namespace tarvok {
namespace {

bool Drawable(double value) { return std::isfinite(value) && std::abs(value) <= kMostChartValue; }

// The lowest and the highest point of each stretch, in their order.
std::vector<ChartPoint> Thinned(const std::vector<ChartPoint>& points)
{
    if (points.size() <= kMostChartPoints) return points;
    constexpr std::size_t kStretches = kMostChartPoints / 2;
    std::vector<ChartPoint> kept;
    kept.reserve(kMostChartPoints);
    for (std::size_t s = 0; s < kStretches; ++s) {
        // Multiplying before dividing spreads the remainder over the stretches: 1250 points in 500
        // stretches give 0 to 2, 2 to 5, 5 to 7 and so on, with no point missed.
        const std::size_t from = s * points.size() / kStretches;
        const std::size_t to = (s + 1) * points.size() / kStretches;
        if (from == to) continue;
        const auto [low, high] = std::minmax_element(points.begin() + static_cast<std::ptrdiff_t>(from), points.begin() + static_cast<std::ptrdiff_t>(to),
                                                     [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
        // Iterators compare by position, so the kept points stay in their order along x.
        const auto earlier = std::min(low, high), later = std::max(low, high);
        kept.push_back(*earlier);
        if (later != earlier) kept.push_back(*later);
    }
    return kept;
}

}  // namespace

ChartData DrawableChart(ChartData data)
{
    if (data.lines.size() > kMostChartLines) data.lines.resize(kMostChartLines);
    const bool bars = data.kind == ChartKind::Bars || data.kind == ChartKind::Ranking;
    for (ChartLine& line : data.lines) {
        if (bars) {
            for (ChartPoint& point : line.points) {
                // The point is kept, as its place ties the bar to its category.
                if (!Drawable(point.y)) point.y = 0;
            }
            continue;
        }
        // Must run before thinning, since NaN has no order and would upset the search for lowest
        // and highest.
        std::erase_if(line.points, [](const ChartPoint& point) { return !Drawable(point.x) || !Drawable(point.y); });
        line.points = Thinned(line.points);
    }
    std::erase_if(data.spans, [](const ChartSpan& span) { return !Drawable(span.from) || !Drawable(span.to); });
    if (data.spans.size() > kMostChartSpans) data.spans.resize(kMostChartSpans);
    return data;
}

CountAxisTicks CountTicks(double first, double last)
{
    if (!std::isfinite(first)) first = 0;
    if (!std::isfinite(last) || last <= first) last = first + 1;
    const double span = last - first;
    constexpr double kTicks = 6;
    // The decade below a sixth of the span, then its 1, 2, 5 or 10 times that first gives six
    // steps or fewer: a few steps whatever the span.
    const double decade = std::pow(10.0, std::floor(std::log10(span / kTicks)));
    // Fallback when factor 5 is still too fine: a span of 400 has decade 10, 400 / 50 is 8, so the
    // step is 100. A span of 100 stops at 20.
    double step = decade * 10;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (span / (factor * decade) <= kTicks) {
            step = factor * decade;
            break;
        }
    }
    // Counts are whole, so a span of 2 gets step 1 instead of 0.5.
    return {first, last, std::max(step, 1.0)};
}

}  // namespace tarvok
