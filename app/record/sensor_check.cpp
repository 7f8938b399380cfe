/*
 * Refuses a record's sensor series when a size, time, reading or text lies outside the record's
 * limits, and changes nothing in it. The checks walk from the tests down to single values, each
 * level adding its part to the field path, and the first failure ends the walk with a
 * RecordFormatError naming that path. The limits are those WithinRecordLimits cuts a series to, so
 * a change to a rule in one place has to be matched in the other.
 */
#include "app/record/sensor_check.h"

#include <cmath>
#include <sstream>
#include <string>

#include "app/record/record_values.h"
#include "app/record/results_json.h"
#include "common/record_limits.h"

namespace tarvok {
namespace {

// The field is empty or starts with its own separator, as in ".cpu.TimeS[3]", because it is
// appended directly to the fixed prefix.
[[noreturn]] void Refuse(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"Series.Sensors" + field + "\": " + what);
}

// A stream's default format keeps six significant digits and drops trailing zeros, so 0.5 reads
// "0.5" where std::to_string would give "0.500000".
std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The limit counts bytes, not characters: an umlaut takes two in UTF-8. An empty text passes.
void CheckName(const std::string& text, const std::string& field, std::size_t most)
{
    if (text.size() > most) Refuse(field, "länger als " + std::to_string(most) + " Zeichen");
    if (HasHiddenCharacters(text)) Refuse(field, "enthält Steuerzeichen, unsichtbare Formatzeichen (wie U+202E) oder kein UTF-8");
}


void CheckReading(double value, const ReadingRange& range, const std::string& field)
{
    if (range.Holds(value)) return;
    // The message carries the value and both ends of the range, so the reader learns what would
    // have been accepted.
    Refuse(field, Number(value) + " " + range.unit + " liest kein Sensor (möglich sind " + Number(range.least) + " bis " +
                      Number(range.most) + " " + range.unit + ")");
}

// A second without a reading (NaN) is no value to check.
void CheckReadings(const std::vector<double>& values, const ReadingRange& range, const std::string& field)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i])) CheckReading(values[i], range, field + "[" + std::to_string(i) + "]");
    }
}

void CheckLines(const std::vector<SensorLine>& lines, const ReadingRange& range, const std::string& field)
{
    if (lines.size() > kMostSensorLines) Refuse(field, "mehr als " + std::to_string(kMostSensorLines) + " Sensoren");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SensorLine& line = lines[i];
        const std::string at = field + "[" + std::to_string(i) + "]";
        CheckName(line.Name, at + ".Name", kMostSensorNameBytes);
        CheckName(line.Source, at + ".Source", kMostSensorSourceBytes);
        CheckName(line.LimitSource, at + ".LimitSource", kMostSensorSourceBytes);
        // A limit is the same quantity as the line's readings, so it has to lie in the same range.
        if (line.Limit) CheckReading(*line.Limit, range, at + ".Limit");
        CheckReadings(line.Values, range, at + ".Values");
    }
}

void CheckTimes(const std::vector<double>& times, const std::string& field)
{
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::string at = field + ".TimeS[" + std::to_string(i) + "]";
        const double time = times[i];
        // Has to come before the comparisons below, which are all false for NaN and would let it
        // through.
        if (std::isnan(time)) Refuse(at, "jede Messung hat eine Zeit");
        if (time < 0 || time > kMostTestSeconds) {
            Refuse(at, Number(time) + " s liegt nicht im Test (0 bis " + Number(kMostTestSeconds) + " s)");
        }
        // Equal neighbours pass: 0, 1, 1, 2 is accepted, while 0, 2, 1 is refused at index 2.
        if (i > 0 && time < times[i - 1]) Refuse(at, "die Zeiten gehen zurück (" + Number(time) + " s nach " + Number(times[i - 1]) + " s)");
    }
}

// Counts missing readings too, since they take up a place like others. WithinRecordLimits reckons
// with the same lists when it works out how many samples fit.
std::size_t ValueCount(const SensorSeries& series)
{
    std::size_t count = series.TimeS.size() + series.ClockMinMHz.size() + series.ClockMaxMHz.size() + series.BusyProcessors.size();
    for (const auto* lines : {&series.Temperatures, &series.Powers, &series.GraphicsClocks}) {
        for (const SensorLine& line : *lines) count += line.Values.size();
    }
    return count;
}

void CheckSeries(const SensorSeries& series, const std::string& field)
{
    // The total is checked first, so an oversized series is refused before its values are gone
    // through one by one.
    if (ValueCount(series) > kMostSensorValues) {
        Refuse(field, "mehr als " + std::to_string(kMostSensorValues) + " Messwerte in einem Test; so viele zeichnet das Programm nie auf");
    }
    CheckTimes(series.TimeS, field);
    CheckReadings(series.ClockMinMHz, kRecordClock, field + ".ClockMinMHz");
    CheckReadings(series.ClockMaxMHz, kRecordClock, field + ".ClockMaxMHz");
    // Compares only as far as both lists reach. Where either reading is missing the comparison
    // with NaN is false, so that second passes.
    for (std::size_t i = 0; i < series.ClockMinMHz.size() && i < series.ClockMaxMHz.size(); ++i) {
        if (series.ClockMinMHz[i] > series.ClockMaxMHz[i]) {
            Refuse(field + ".ClockMinMHz[" + std::to_string(i) + "]", "der langsamste Prozessor ist schneller als der schnellste");
        }
    }
    CheckReadings(series.BusyProcessors, kRecordBusyProcessors, field + ".BusyProcessors");
    CheckName(series.ClockSource, field + ".ClockSource", kMostSensorSourceBytes);
    CheckName(series.EnergySource, field + ".EnergySource", kMostSensorSourceBytes);
    CheckLines(series.Temperatures, kRecordTemperature, field + ".Temperatures");
    CheckLines(series.Powers, kRecordPower, field + ".Powers");
    CheckLines(series.GraphicsClocks, kRecordClock, field + ".GraphicsClocks");
    if (series.TestJoules) CheckReading(*series.TestJoules, kRecordEnergy, field + ".TestJoules");
    if (series.Workloads.size() > kMostSensorWorkloads) Refuse(field + ".Workloads", "mehr als " + std::to_string(kMostSensorWorkloads) + " Teiltests");
    // CheckTimes has already shown that the times never go back, so the last one is the largest.
    // Without times the longest permitted test stands in, as in WithinRecordLimits.
    const double end = series.TimeS.empty() ? kMostTestSeconds : series.TimeS.back();
    for (std::size_t i = 0; i < series.Workloads.size(); ++i) {
        const WorkloadEnergy& workload = series.Workloads[i];
        const std::string at = field + ".Workloads[" + std::to_string(i) + "]";
        CheckName(workload.Name, at + ".Name", kMostSensorNameBytes);
        // Written as the negation of what must hold, so a NaN in either time is refused as well.
        // In a test of 60 s, 10 to 70 is refused and an empty span of 60 to 60 is accepted.
        if (!(workload.StartS >= 0 && workload.StartS <= workload.EndS && workload.EndS <= end)) {
            Refuse(at, "der Teiltest (" + Number(workload.StartS) + " bis " + Number(workload.EndS) + " s) liegt nicht im Test (0 bis " +
                           Number(end) + " s)");
        }
        if (workload.Joules) CheckReading(*workload.Joules, kRecordEnergy, at + ".Joules");
    }
    if (series.Notes.size() > kMostSensorNotes) Refuse(field + ".Notes", "mehr als " + std::to_string(kMostSensorNotes) + " Hinweise");
    for (std::size_t i = 0; i < series.Notes.size(); ++i) CheckName(series.Notes[i], field + ".Notes[" + std::to_string(i) + "]", kMostSensorNoteBytes);
}

}  // namespace

void CheckSensorSeries(const SensorsByTest& sensors)
{
    if (sensors.size() > kMostSensorTests) Refuse("", "mehr als " + std::to_string(kMostSensorTests) + " Tests");
    for (const auto& [test, series] : sensors) {
        // Checked before the name becomes part of the path, and with an empty field, so a name
        // with hidden characters is not repeated in the error message.
        CheckName(test, "", kMostSensorNameBytes);
        CheckSeries(series, "." + test);
    }
}

}  // namespace tarvok
