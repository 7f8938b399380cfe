#pragma once
#include <algorithm>
#include <vector>

namespace tarvok::bench {

// The middle value, or the mean of the two middle values; 0 for none.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

}  // namespace tarvok::bench
