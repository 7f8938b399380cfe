/*
 * Turns the sensor series of a test into what the user reads: a throttling finding, a line for the
 * terminal, and energy figures per workload. ThrottlingFinding and SensorText both take their
 * verdict from JudgeThrottling and word it through VerdictWords, so the two agree except that a
 * throttled finding adds the cause and clock drop. WorkloadPowers works separately, joining the
 * energy of each workload with its score by position. A value that was not measured travels as NaN
 * or an empty optional and is skipped or replaced by a reason. The only state carried between
 * calls is the set of notes the caller passes to SensorText.
 */
#include "app/findings/sensor_findings.h"

#include <cmath>
#include <utility>

#include "app/findings/speed_reference_findings.h"
#include "common/float_format.h"
#include "sensors/throttle_verdict.h"

namespace tarvok {
namespace {

std::string Whole(double value) { return std::to_string(std::lround(value)); }

// The first note of that kind without its files: "Energie: nur mit Root-Rechten lesbar".
std::string Reason(const SensorSeries& series, std::string_view kind, const char* otherwise)
{
    for (const std::string& note : series.Notes) {
        if (!note.starts_with(kind)) continue;
        // Cuts at the first " (", where the file names begin. A note without one is returned
        // whole, because find then gives npos and substr takes everything.
        return note.substr(0, note.find(" ("));
    }
    return std::string(kind) + ": " + otherwise;
}

// Spans the lowest minimum and the highest maximum over all samples. Both clock vectors are read
// by the same index, so ClockMinMHz must be at least as long as ClockMaxMHz. A sample with either
// end unread is left out entirely, and nothing is returned if none remains.
std::optional<std::pair<double, double>> ClockRange(const SensorSeries& series)
{
    std::optional<std::pair<double, double>> range;
    for (std::size_t i = 0; i < series.ClockMaxMHz.size(); ++i) {
        const double low = series.ClockMinMHz[i];
        const double high = series.ClockMaxMHz[i];
        if (std::isnan(low) || std::isnan(high)) continue;
        if (!range) range.emplace(low, high);
        range->first = std::min(range->first, low);
        range->second = std::max(range->second, high);
    }
    return range;
}

std::string VerdictWords(const ThrottleVerdict& verdict)
{
    switch (verdict.outcome) {
    case ThrottleVerdict::Outcome::Throttled: return "gedrosselt";
    case ThrottleVerdict::Outcome::NotThrottled: return "nicht gedrosselt";
    case ThrottleVerdict::Outcome::NoSensors: return "nicht feststellbar (keine Sensoren)";
    case ThrottleVerdict::Outcome::NoClock: return "nicht feststellbar (kein Takt lesbar)";
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new outcome is not handled above.
    return {};
}

// The score of a workload by the name the report gives it; 0 for one without its own.
std::uint32_t ScoreOf(std::string_view test, std::size_t index, const BenchResults& r)
{
    if (test == "cpu") {
        // The order must match the order in which the series lists its workloads, since the index
        // is the only link between them; swapping two entries would give a workload another one's
        // points.
        const std::uint32_t scores[] = {r.QuicksortScore, r.ZipScore, r.ImageScore, r.FractalScore, r.MysticWaveScore, r.Mp3Score};
        return index < std::size(scores) ? scores[index] : 0;
    }
    if (test == "ram") return index == 0 ? r.RamThroughputScore : index == 1 ? r.RamLatencyScore : 0;
    if (test == "gpu") return index == 0 ? r.RadialBlurScore : index == 1 ? r.MirrorballScore : 0;
    return 0;
}

}  // namespace

std::string Decimal(double value, int decimals, char decimalSeparator)
{
    // Shifts the wanted decimals before the point, rounds, and shifts back: 12.345 with one
    // decimal becomes 123.45, then 123, then 12.3.
    const double scale = std::pow(10.0, decimals);
    return FormatGeneral(std::round(value * scale) / scale, decimalSeparator);
}

std::optional<HottestReading> Hottest(const SensorSeries& series)
{
    std::optional<HottestReading> hottest;
    for (const SensorLine& line : series.Temperatures) {
        for (const double value : line.Values) {
            // NaN needs its own test because comparing with it is false, so it would otherwise
            // replace the hottest value found so far. Of equal readings the first one stays.
            if (std::isnan(value) || (hottest && value <= hottest->celsius)) continue;
            hottest = HottestReading{line.Name, value, line.Limit};
        }
    }
    return hottest;
}

std::optional<Finding> ThrottlingFinding(std::string_view test, const MeasurementSeries& series)
{
    const auto found = series.Sensors.find(std::string(test));
    if (found == series.Sensors.end()) return std::nullopt;
    const auto verdict = JudgeThrottling(found->second);
    if (!verdict) return std::nullopt;
    // Only a throttled verdict is read for its clocks and cause below; the other outcomes,
    // including those that could not be determined, are just a hint.
    if (verdict->outcome != ThrottleVerdict::Outcome::Throttled) {
        return Finding{kThrottlingKind, Severity::Hint, "Drosselung: " + VerdictWords(*verdict) + "."};
    }
    const std::string unit = verdict->causeIsPower ? " W" : " °C";
    const std::string cause = verdict->causeIsPower ? "die Leistung blieb an ihrer Grenze (" + verdict->cause + " " +
                                                          Whole(verdict->causeValue) + unit + ", Grenze " + Whole(verdict->causeLimit) + unit + ")"
                                                    : verdict->cause + " erreichte " + Whole(verdict->causeValue) + unit + " (Grenze " +
                                                          Whole(verdict->causeLimit) + unit + ")";
    // The drop is relative to the higher clock: from 4000 to 3000 MHz gives 100 × (1 − 0.75) = 25
    // %.
    return Finding{kThrottlingKind, Severity::Warning,
                   "Drosselung: gedrosselt – der Takt fiel bei gleicher Last von " + Whole(verdict->highMHz) + " auf " +
                       Whole(verdict->lowMHz) + " MHz (" + Whole(100.0 * (1.0 - verdict->lowMHz / verdict->highMHz)) + " %), " + cause +
                       ". Betroffen: " + ListedWithUnd(verdict->workloads) + "."};
}

std::string SensorText(const std::string& testCaption, const SensorSeries& series, char decimalSeparator, std::set<std::string>& named)
{
    std::string text;
    std::string unnamed;
    for (const std::string& note : series.Notes) {
        // insert reports true only for a note not yet in the set, so a later test with the same
        // set does not print it again. The test's own line can still give its reason, as Reason
        // reads the series and not this set.
        if (named.insert(note).second) unnamed += (unnamed.empty() ? "" : "; ") + note;
    }
    if (!unnamed.empty()) text += "Sensoren, nicht gelesen: " + unnamed + "\n";

    std::string line = "Sensoren im Test \"" + testCaption + "\": ";
    if (const auto hottest = Hottest(series)) {
        line += "höchste Temperatur " + Whole(hottest->celsius) + " °C (" + hottest->name;
        if (hottest->limit) {
            // Positive while the limit was not reached: a limit of 95 with 88 measured gives "7 °C
            // darunter". The sign is turned for a reading above it, so the text never shows a
            // negative distance.
            const double below = *hottest->limit - hottest->celsius;
            line += ", Grenze " + Whole(*hottest->limit) + " °C, " +
                    (below >= 0 ? Whole(below) + " °C darunter" : Whole(-below) + " °C darüber");
        }
        line += ")";
    } else {
        line += Reason(series, "Temperatur", "nicht gemessen");
    }
    if (const auto range = ClockRange(series)) {
        // Compares the rounded ends, so 3599.8 and 3600.2 print as "3600 MHz" and not as
        // "3600–3600 MHz".
        line += ", Takt " + Whole(range->first) + (std::lround(range->first) == std::lround(range->second) ? "" : "–" + Whole(range->second)) + " MHz";
    } else {
        line += ", " + Reason(series, "Takt", "nicht gemessen");
    }
    if (series.TestJoules) {
        line += ", Energie " + Decimal(*series.TestJoules, 1, decimalSeparator) + " J";
    } else {
        line += ", " + Reason(series, "Energie", "nicht gemessen");
    }
    if (const auto verdict = JudgeThrottling(series)) {
        line += ", Drosselung: " + VerdictWords(*verdict);
        if (!verdict->workloads.empty()) line += " (" + ListedWithUnd(verdict->workloads) + ")";
    }
    return text + line + "\n";
}

std::vector<WorkloadPower> WorkloadPowers(std::string_view test, const BenchResults& results)
{
    std::vector<WorkloadPower> powers;
    const auto found = results.Series.Sensors.find(std::string(test));
    if (found == results.Series.Sensors.end()) return powers;
    for (std::size_t i = 0; i < found->second.Workloads.size(); ++i) {
        const WorkloadEnergy& workload = found->second.Workloads[i];
        // Filled by position, so the order has to follow the members of WorkloadPower; watts and
        // pointsPerWatt start empty.
        WorkloadPower power{workload.Name, workload.EndS - workload.StartS, workload.Joules, std::nullopt, ScoreOf(test, i, results), std::nullopt};
        // Without positive energy and duration both derived figures stay empty, which also keeps
        // zero out of the two divisions. For example, 600 J over 20 s is 30 W, and a score of 4500
        // then gives 150 points per watt.
        if (power.joules && power.seconds > 0 && *power.joules > 0) {
            power.watts = *power.joules / power.seconds;
            if (power.score != 0) power.pointsPerWatt = power.score / *power.watts;
        }
        powers.push_back(std::move(power));
    }
    return powers;
}

}  // namespace tarvok
