/*
 * Turns a sensor file's text into a finite number and words the note for a value outside its
 * range; judging the value is left to the callers.
 */
#include "sensors/sensor_ranges.h"

#include <charconv>
#include <cmath>

namespace tarvok {

std::string OutOfRangeNote(const SensorRange& range, const std::string& path, std::size_t more)
{
    const auto whole = [](double value) { return std::to_string(static_cast<long long>(value)); };
    return std::string(range.kind) + ": unlesbar (" + path + (more > 0 ? " und " + std::to_string(more) + " weitere" : "") +
           ": außerhalb von " + whole(range.low) + " bis " + whole(range.high) + " " + range.unit + ")";
}

std::optional<double> KernelNumber(std::string_view text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "42 C" or a leading blank gives nothing; from_chars
    // would accept "inf" and "nan".
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace tarvok
