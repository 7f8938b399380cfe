/*
 * Gathers the sensor readings of one test and turns them into a series with one value per sample
 * for each sensor. Construction finds the sensors and takes a first sample; WorkloadBegins and
 * WorkloadEnded bracket a timed workload with energy readings of their own, kept apart from the
 * samples. Finish joins the first sample, the sampler's and a last one, and SeriesOfSamples
 * derives clocks, watts and joules from them. Finish moves the first sample and the workloads out,
 * so it may be called only once.
 */
#include "sensors/sensor_recording.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "sensors/sensor_ranges.h"

namespace tarvok {
namespace {

// Stands in for a missing value, so that the value lists stay as long as TimeS and an index means
// the same sample in each.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

SensorLine LineOf(std::string name, std::string source, std::optional<double> limit = std::nullopt, std::string limitSource = {})
{
    return SensorLine{std::move(name), std::move(source), {}, limit, std::move(limitSource)};
}

// The joules over the seconds, or nothing when they imply more power than a machine can draw (a
// counter that jumped). Short spans are judged as a second: counters move in steps, and a burst
// read a millisecond apart is no power anyone drew.
std::optional<double> PlausibleJoules(std::optional<double> joules, double seconds)
{
    if (joules && *joules > kEnergyPowerRange.high * std::max(seconds, 1.0)) return std::nullopt;
    return joules;
}

}  // namespace

SensorRecording::SensorRecording(const SystemFiles& files, std::vector<std::string> workloadNames, std::chrono::milliseconds interval)
    : files_(files),
      workloadNames_(std::move(workloadNames)),
      map_(FindSensors(files)),
      origin_(SensorSampler::Clock::now()),
      first_(ReadSensors(files_, map_)),
      sampler_(files_, map_, origin_, interval)
{
}

void SensorRecording::WorkloadBegins()
{
    // Counters first, then the clock, as in WorkloadEnded: the time spent reading shifts both ends
    // alike, and the seconds fit the joules.
    workloadStartUj_ = ReadEnergy(files_, map_);
    workloadStartS_ = SecondsSince(origin_);
}

void SensorRecording::WorkloadEnded()
{
    const auto endUj = ReadEnergy(files_, map_);
    const double endS = SecondsSince(origin_);
    // The workloads ended so far pick the name: with two names given, the third becomes "Teil 3".
    const std::size_t index = workloads_.size();
    std::string name = index < workloadNames_.size() ? workloadNames_[index] : "Teil " + std::to_string(index + 1);
    // A workload whose joules are unknown is still kept with its times, or the names after it
    // would shift.
    workloads_.push_back({std::move(name), workloadStartS_, endS, PlausibleJoules(EnergyBetween(map_, workloadStartUj_, endUj), endS - workloadStartS_)});
}

SensorSeries SensorRecording::Finish()
{
    // Stopped before the last sample is taken, so that the list stays oldest first.
    std::vector<SensorSample> samples = sampler_.Stop();
    samples.insert(samples.begin(), std::move(first_));
    SensorSample last = ReadSensors(files_, map_);
    // ReadSensors leaves the time unset.
    last.timeS = SecondsSince(origin_);
    samples.push_back(std::move(last));
    return SeriesOfSamples(map_, samples, std::move(workloads_));
}

SensorSeries SeriesOfSamples(const SensorMap& map, const std::vector<SensorSample>& samples, std::vector<WorkloadEnergy> workloads)
{
    SensorSeries series;
    series.ClockSource = map.ClockSource();
    series.EnergySource = map.EnergySource();
    series.Workloads = std::move(workloads);
    series.Notes = map.notes;
    for (const TemperatureFile& t : map.temperatures) series.Temperatures.push_back(LineOf(t.name, t.path, t.limitC, t.limitPath));
    for (const PowerFile& p : map.powers) {
        series.Powers.push_back(LineOf(p.name, p.path.empty() ? p.voltagePath + " × " + p.currentPath : p.path, p.limitW, p.limitPath));
    }
    const bool energy = !map.energy.empty();
    // Added after the map's power files: their indices still match the map's, and back() below is
    // the counters' line.
    if (energy) series.Powers.push_back(LineOf("Energiezähler", map.EnergySource(), map.energyLimitW, map.energyLimitSource));
    for (const FrequencyFile& f : map.graphicsClocks) series.GraphicsClocks.push_back(LineOf(f.name, f.path));

    const bool clocks = map.clockFromCpuinfo || !map.clockPaths.empty();
    std::set<std::string> failedBefore;
    std::set<std::string> noted;  // each value out of range is named once
    double joules = 0;
    bool anyJoules = false;
    // The energy since the last sample whose counters could all be read, so a failed reading
    // loses no energy.
    std::optional<std::size_t> lastEnergy;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SensorSample& sample = samples[i];
        series.TimeS.push_back(sample.timeS);
        if (clocks) {
            // Without clocks both iterators are the end and must not be dereferenced, hence the
            // checks for empty.
            const auto [low, high] = std::minmax_element(sample.clocksMHz.begin(), sample.clocksMHz.end());
            series.ClockMinMHz.push_back(sample.clocksMHz.empty() ? kNoValue : *low);
            series.ClockMaxMHz.push_back(sample.clocksMHz.empty() ? kNoValue : *high);
        }
        if (map.processorTimes) {
            // Compared with the sample directly before, so one failed reading between two good
            // ones leaves two gaps.
            series.BusyProcessors.push_back(i == 0 ? kNoValue : BusyProcessorsBetween(samples[i - 1].processorTimes, sample.processorTimes).value_or(kNoValue));
        }
        for (std::size_t t = 0; t < map.temperatures.size(); ++t) series.Temperatures[t].Values.push_back(sample.temperaturesC[t]);
        for (std::size_t p = 0; p < map.powers.size(); ++p) series.Powers[p].Values.push_back(sample.powersW[p]);
        for (std::size_t f = 0; f < map.graphicsClocks.size(); ++f) series.GraphicsClocks[f].Values.push_back(sample.graphicsClocksMHz[f]);
        if (energy) {
            std::optional<double> step;
            // If a counter fails at 1 s, the step at 2 s reaches back to 0 s: 60 J then show as 30
            // W, and the sample at 1 s has no value.
            if (lastEnergy) step = EnergyBetween(map, samples[*lastEnergy].energyUj, sample.energyUj);
            const double seconds = lastEnergy ? sample.timeS - samples[*lastEnergy].timeS : 0;
            if (step && !PlausibleJoules(step, seconds)) {
                step.reset();
                if (noted.insert("energy").second) series.Notes.push_back(OutOfRangeNote(kEnergyPowerRange, map.EnergySource()));
            }
            series.Powers.back().Values.push_back(step && seconds > 0 ? *step / seconds : kNoValue);
            if (step) {
                joules += *step;
                anyJoules = true;
            }
            // Moves on even when the step was rejected or a counter was reset, so that the next
            // step starts from the new reading and not from before the jump. One counter missing
            // keeps the old start, since EnergyBetween needs them all.
            if (std::all_of(sample.energyUj.begin(), sample.energyUj.end(), [](const auto& uj) { return uj.has_value(); })) lastEnergy = i;
        }
        for (const std::string& note : sample.unreadable) {
            if (noted.insert(note).second) series.Notes.push_back(note);
        }
        // A file that could be read at the start and failed later is named once, at its first failure.
        for (const std::string& path : sample.failed) {
            if (failedBefore.insert(path).second) series.Notes.push_back("Zeitweise nicht lesbar: " + path);
        }
    }
    // Stays unset when no step could be counted, which keeps unknown energy apart from 0 J.
    if (anyJoules) series.TestJoules = joules;
    // A device that slept was not read, so as not to wake it; its sensors show no value then.
    for (std::size_t d = 0; d < map.devices.size(); ++d) {
        const auto asleep = std::count_if(samples.begin(), samples.end(), [d](const SensorSample& sample) {
            return d < sample.devicesAsleep.size() && sample.devicesAsleep[d];
        });
        if (asleep == 0) continue;
        const SleepingDevice& device = map.devices[d];
        std::string statusPaths;
        for (const std::string& path : device.statusPaths) statusPaths += (statusPaths.empty() ? "" : ", ") + path;
        // Asleep in 5 of 5 samples reads "schläft", in 2 of 5 "schlief zeitweise".
        series.Notes.push_back(device.name + (static_cast<std::size_t>(asleep) == samples.size() ? ": schläft, nicht gelesen ("
                                                                                                   : ": schlief zeitweise, dann nicht gelesen (") +
                               statusPaths + ")");
    }
    return series;
}

}  // namespace tarvok
