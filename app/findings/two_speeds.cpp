/*
 * Decides whether a set of speeds falls into a slow and a fast group, and describes both by their
 * medians and a dividing value. Both functions sort their own copy, so the caller's order stays.
 */
#include "app/findings/two_speeds.h"

#include <algorithm>
#include <cmath>

namespace tarvok {

// Needs at least one value: an empty list would take the even branch and read before its start.
double MiddleValue(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<TwoSpeeds> SplitIntoSpeeds(std::vector<double> values)
{
    // The size test must come first, since the minimum of an empty list cannot be dereferenced.
    if (values.size() < 2 * kLeastRunsOfAState || *std::min_element(values.begin(), values.end()) <= 0) return std::nullopt;
    std::sort(values.begin(), values.end());
    std::size_t split = 0;
    double widest = 1;
    for (std::size_t i = kLeastRunsOfAState; i + kLeastRunsOfAState <= values.size(); ++i) {
        const double gap = values[i] / values[i - 1];
        if (gap > widest) {
            widest = gap;
            split = i;
        }
    }
    if (split == 0 || widest <= kStatesGap) return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(split);
    TwoSpeeds speeds;
    speeds.slowCount = split;
    speeds.count = values.size();
    speeds.slowMedian = MiddleValue({values.begin(), middle});
    speeds.fastMedian = MiddleValue({middle, values.end()});
    // For 100, 102, 150, 153 the gap is 150/102, about 1.47, and the boundary about 123.7.
    speeds.boundary = std::sqrt(values[split - 1] * values[split]);
    return speeds;
}

}  // namespace tarvok
