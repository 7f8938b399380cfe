/*
 * Cuts a sensor series down to what a record may hold, changing or dropping what does not fit
 * instead of failing. Surplus sensors go first, because the number left decides how many samples
 * each may keep. The samples are thinned next, and the workloads are then clamped to the last time
 * that remains. Each step adds its remarks to one list, which joins the series' own notes at the
 * end, where they are cleaned and capped together.
 */
#include "app/record/sensor_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "app/record/record_values.h"
#include "common/record_limits.h"
#include "common/outside_text.h"

namespace tarvok {
namespace {

// Stands for a missing reading. It compares unequal even to itself, so it has to be looked for
// with std::isnan.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The energy counter's power line, which the points per watt stand on (see SeriesOfSamples).
constexpr const char* kEnergyLine = "Energiezähler";

// A text as the record may hold it: cleaned of what a terminal or a page would act on, and cut so
// that even four bytes to a character stay within the record's limit of bytes.
std::string Shown(const std::string& text, std::size_t mostBytes) { return CleanOutsideText(text, mostBytes / 4); }


// A line without a single reading gives minus infinity and so ranks behind each line that has a
// finite one.
double HighestReading(const SensorLine& line)
{
    double highest = -std::numeric_limits<double>::infinity();
    for (const double value : line.Values) {
        if (!std::isnan(value)) highest = std::max(highest, value);
    }
    return highest;
}

// Ranks indices rather than the lines themselves: the energy line first, then by highest reading,
// ties going to the earlier line. After the cut the indices are sorted again, which brings the
// survivors back into their original order.
void KeepLines(std::vector<SensorLine>& lines, const char* kind, std::vector<std::string>& notes)
{
    if (lines.size() <= kMostSensorLines) return;
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto first = [&](std::size_t a, std::size_t b) {
        const bool energyA = lines[a].Name == kEnergyLine, energyB = lines[b].Name == kEnergyLine;
        if (energyA != energyB) return energyA;
        return HighestReading(lines[a]) > HighestReading(lines[b]);
    };
    std::stable_sort(order.begin(), order.end(), first);
    order.resize(kMostSensorLines);
    std::sort(order.begin(), order.end());
    std::vector<SensorLine> kept;
    for (const std::size_t index : order) kept.push_back(std::move(lines[index]));
    // The lines moved from still count in lines.size(), so the difference is the number left out.
    notes.push_back(std::string(kind) + ": " + std::to_string(lines.size() - kept.size()) + " weitere Sensoren nicht aufgezeichnet (höchstens " +
                    std::to_string(kMostSensorLines) + " mit den höchsten Werten)");
    lines = std::move(kept);
}

// Readings that were missing already are no reason for a note, and a line gets at most one note
// however many of its values were dropped. The name is cleaned before the note quotes it.
void BoundLines(std::vector<SensorLine>& lines, const ReadingRange& range, std::vector<std::string>& notes)
{
    for (SensorLine& line : lines) {
        bool dropped = false;
        for (double& value : line.Values) {
            if (!std::isnan(value) && !range.Holds(value)) value = kNoValue, dropped = true;
        }
        // The source goes with the limit, since it would otherwise name the origin of a value that
        // is gone.
        if (line.Limit && !range.Holds(*line.Limit)) line.Limit.reset(), line.LimitSource.clear(), dropped = true;
        line.Name = Shown(line.Name, kMostSensorNameBytes);
        line.Source = Shown(line.Source, kMostSensorSourceBytes);
        line.LimitSource = Shown(line.LimitSource, kMostSensorSourceBytes);
        if (dropped) notes.push_back("Unmögliche Werte ausgelassen: " + line.Name);
    }
}

void BoundReadings(std::vector<double>& values, const ReadingRange& range)
{
    for (double& value : values) {
        if (!std::isnan(value) && !range.Holds(value)) value = kNoValue;
    }
}

// The samples kept: each with a time within the test after the one before, and of a long test
// every stride-th and the last, so that no more than `most` remain.
std::vector<std::size_t> KeptSamples(const std::vector<double>& times, std::size_t most, std::size_t& stride)
{
    std::vector<std::size_t> valid;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double time = times[i];
        // Each time is compared with the last one accepted, not with its direct neighbour: 0, 5,
        // 3, 6 keeps 0, 5 and 6. Equal times pass, and NaN fails the first comparison.
        if (time >= 0 && time <= kMostTestSeconds && (valid.empty() || time >= times[valid.back()])) valid.push_back(i);
    }
    stride = 1;
    if (valid.size() <= most) return valid;
    // Rounds (count - 1) / (most - 2) up, leaving room for the first sample and the last; most has
    // to be above 2. With 100 samples and most 10 this is 106 / 8 = 13: indices 0 to 91 give 8
    // samples, and index 99 makes 9.
    stride = (valid.size() - 1 + most - 3) / (most - 2);
    std::vector<std::size_t> kept;
    for (std::size_t k = 0; k < valid.size(); k += stride) kept.push_back(valid[k]);
    // Added only when the stride did not land on it, so the last sample never stands twice.
    if (kept.back() != valid.back()) kept.push_back(valid.back());
    return kept;
}

void Pick(std::vector<double>& values, const std::vector<std::size_t>& kept)
{
    // An empty list means the quantity was not recorded and stays empty. A list that is merely too
    // short is filled with NaN, so that it keeps in step with the times.
    if (values.empty()) return;
    std::vector<double> picked;
    picked.reserve(kept.size());
    for (const std::size_t index : kept) picked.push_back(index < values.size() ? values[index] : kNoValue);
    values = std::move(picked);
}

}  // namespace

SensorSeries WithinRecordLimits(SensorSeries series)
{
    std::vector<std::string> notes;
    KeepLines(series.Temperatures, "Temperatur", notes);
    KeepLines(series.Powers, "Leistung", notes);
    KeepLines(series.GraphicsClocks, "Grafiktakt", notes);
    BoundLines(series.Temperatures, kRecordTemperature, notes);
    BoundLines(series.Powers, kRecordPower, notes);
    BoundLines(series.GraphicsClocks, kRecordClock, notes);
    BoundReadings(series.ClockMinMHz, kRecordClock);
    BoundReadings(series.ClockMaxMHz, kRecordClock);
    BoundReadings(series.BusyProcessors, kRecordBusyProcessors);

    // Counts the lists that hold one value per sample: the times, each sensor line and each of the
    // three optional lists in use. Five lines and all three lists make 9 columns, so a limit of
    // 9000 values would allow 1000 samples.
    std::size_t columns = 1 + series.Temperatures.size() + series.Powers.size() + series.GraphicsClocks.size();
    for (const auto* values : {&series.ClockMinMHz, &series.ClockMaxMHz, &series.BusyProcessors}) columns += values->empty() ? 0 : 1;
    std::size_t stride = 1;
    const std::vector<std::size_t> kept = KeptSamples(series.TimeS, kMostSensorValues / columns, stride);
    // Also true when only samples with an unusable time fell out; the stride is then 1 and no note
    // is written.
    if (kept.size() != series.TimeS.size()) {
        for (auto* values : {&series.TimeS, &series.ClockMinMHz, &series.ClockMaxMHz, &series.BusyProcessors}) Pick(*values, kept);
        for (auto* lines : {&series.Temperatures, &series.Powers, &series.GraphicsClocks}) {
            for (SensorLine& line : *lines) Pick(line.Values, kept);
        }
        if (stride > 1) notes.push_back("Sensoren: der Test war lang; aufgezeichnet ist jede " + std::to_string(stride) + ". Messung");
    }

    const double end = series.TimeS.empty() ? kMostTestSeconds : series.TimeS.back();
    if (series.Workloads.size() > kMostSensorWorkloads) series.Workloads.resize(kMostSensorWorkloads);
    for (WorkloadEnergy& workload : series.Workloads) {
        workload.Name = Shown(workload.Name, kMostSensorNameBytes);
        // The start is settled first because it is the lower bound for the end, and std::clamp
        // needs its bounds in order. In a test of 60 s, 50 to 75 becomes 50 to 60, and 70 to 80
        // becomes 60 to 60.
        workload.StartS = std::isnan(workload.StartS) ? 0 : std::clamp(workload.StartS, 0.0, end);
        workload.EndS = std::isnan(workload.EndS) ? end : std::clamp(workload.EndS, workload.StartS, end);
        if (workload.Joules && !kRecordEnergy.Holds(*workload.Joules)) workload.Joules.reset();
    }
    if (series.TestJoules && !kRecordEnergy.Holds(*series.TestJoules)) series.TestJoules.reset();
    series.ClockSource = Shown(series.ClockSource, kMostSensorSourceBytes);
    series.EnergySource = Shown(series.EnergySource, kMostSensorSourceBytes);

    series.Notes.insert(series.Notes.end(), notes.begin(), notes.end());
    for (std::string& note : series.Notes) note = Shown(note, kMostSensorNoteBytes);
    if (series.Notes.size() > kMostSensorNotes) {
        // One place is kept for the closing note. With a limit of 10 and 14 notes, 9 stay and the
        // tenth says that 5 were left out.
        const std::size_t left = series.Notes.size() - (kMostSensorNotes - 1);
        series.Notes.resize(kMostSensorNotes - 1);
        series.Notes.push_back(std::to_string(left) + " weitere Hinweise ausgelassen");
    }
    return series;
}

}  // namespace tarvok
