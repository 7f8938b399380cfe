#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/record_limits.h"

namespace tarvok {

// What a sensor of the kind can physically show. A reading outside is no reading: the file is
// named as unreadable ("unlesbar") and the value is never shown as a figure, since a kernel driver
// that writes garbage (or a copied tree that holds it) would otherwise put "-9223372036854775808 °C"
// or a clock of 100 GHz into the report.
struct SensorRange {
    const char* kind;  // as the notes name it: "Temperatur", "Takt", "Leistung"
    double low;
    double high;
    const char* unit;
    bool zeroIsNoReading = false;

    bool Holds(double value) const { return value >= low && value <= high; }
};

// The ranges a record holds (common/record_limits.h), so that whatever is read is also kept and
// read back. A sensor that shows exactly 0 °C is one that has nothing to say, and is no reading
// either; a clock of 0 is none.
inline constexpr SensorRange kTemperatureRange{"Temperatur", kLeastTemperatureC, kMostTemperatureC, "°C", true};
inline constexpr SensorRange kClockRange{"Takt", 1, kMostClockMHz, "MHz"};
inline constexpr SensorRange kGraphicsClockRange{"Grafiktakt", 1, kMostClockMHz, "MHz"};
inline constexpr SensorRange kPowerRange{"Leistung", 0, kMostPowerW, "W"};
// The energy counters are judged by the power they imply between two readings.
inline constexpr SensorRange kEnergyPowerRange{"Energie", 0, kMostPowerW, "W"};

// "Temperatur: unlesbar (PATH: außerhalb von -40 bis 200 °C)", with " und N weitere" after the
// path when more files of the kind showed such values.
std::string OutOfRangeNote(const SensorRange& range, const std::string& path, std::size_t more = 0);

// A decimal number as the kernel writes it, with an optional sign ("-5000", "1995.312"); nothing
// for anything else, an infinity or NaN.
std::optional<double> KernelNumber(std::string_view text);

}  // namespace tarvok
