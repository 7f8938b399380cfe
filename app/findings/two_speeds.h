#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace tarvok {

// A machine that switches between a fast and a slow state (a power profile, a processor that
// clocks down for minutes at a time) reads in two groups that lie far apart, not in one spread.

// Two groups of at least two values each, with a gap of more than 30 % between them and none in
// between, are two speeds.
inline constexpr double kStatesGap = 1.30;
inline constexpr std::size_t kLeastRunsOfAState = 2;

struct TwoSpeeds {
    std::size_t slowCount = 0;  // values in the slow group
    std::size_t count = 0;      // values in both
    double slowMedian = 0;
    double fastMedian = 0;
    // The geometric middle of the gap: a value below it belongs to the slow state.
    double boundary = 0;

    bool Slow(double value) const { return value < boundary; }
};

// Where values (higher is faster, all above 0) split at the widest gap between neighbours that
// leaves two values or more on each side, when that gap is more than 30 %; nothing otherwise.
std::optional<TwoSpeeds> SplitIntoSpeeds(std::vector<double> values);

// The median; of an even count the mean of the middle two.
double MiddleValue(std::vector<double> values);

}  // namespace tarvok
