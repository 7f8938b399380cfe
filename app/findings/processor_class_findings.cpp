/*
 * Turns the per-processor reference readings of a processor test into findings.
 * ProcessorClassFindings first sorts the readings into one group per processor class, then makes
 * two passes over the groups: one looks for a class whose own readings differ too much, the other
 * sets each slower class against the first. The groups keep the order of ProcessorClasses, so one
 * index selects both a class's readings and its name. Classes are never mixed in the spread check,
 * because a slower class beside a faster one is normal and would trip the tolerance by itself.
 */
#include "app/findings/processor_class_findings.h"
#include "app/findings/reading_spread.h"

#include <algorithm>
#include <cstdio>

#include "common/record_limits.h"

namespace tarvok {
namespace {

// The readings of each class, by the classes' order; one group of all readings for a record
// without classes or the processors' numbers.
std::vector<std::vector<double>> ReadingsByClass(const MeasurementSeries& series)
{
    const std::vector<double>& readings = series.SpeedReferenceProcessorsUs;
    const std::vector<double>& numbers = series.SpeedReferenceProcessorNumbers;
    const std::vector<ProcessorClass>& classes = series.ProcessorClasses;
    // Without one number per reading a reading cannot be assigned to its processor, and with fewer
    // than two classes there is nothing to separate, so everything becomes a single group.
    if (classes.size() < 2 || numbers.size() != readings.size()) return {readings};
    std::vector<std::vector<double>> grouped(classes.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        // A number no processor has (a record from outside) belongs to no class.
        if (!(numbers[i] >= 0 && numbers[i] <= kMostProcessors)) continue;
        for (std::size_t c = 0; c < classes.size(); ++c) {
            const std::vector<int>& members = classes[c].processors;
            // The binary search needs each class's processor list in ascending order. The range
            // check above comes before the cast, so a NaN or huge number never reaches the
            // conversion to int.
            if (std::binary_search(members.begin(), members.end(), static_cast<int>(numbers[i]))) grouped[c].push_back(readings[i]);
        }
    }
    // A class without readings stays as an empty group, since dropping it would shift the indexes
    // of the classes after it.
    return grouped;
}

std::string TwoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string german = text;
    std::replace(german.begin(), german.end(), '.', ',');
    return german;
}

// "auf den Leistungskernen 4–7", "auf dem Leistungskern 1".
std::string OnTheFastest(const std::vector<int>& processors)
{
    return (processors.size() == 1 ? "auf dem Leistungskern " : "auf den Leistungskernen ") + ProcessorListText(processors);
}

}  // namespace

std::string ProcessorClassName(std::size_t index, std::size_t count)
{
    if (count < 2) return "Prozessoren";
    if (index == 0) return "Leistungskerne";
    if (index + 1 == count) return "Effizienzkerne";
    // With four classes the indexes 1 and 2 become "Mittlere Kerne 1" and "Mittlere Kerne 2".
    return count == 3 ? "Mittlere Kerne" : "Mittlere Kerne " + std::to_string(index);
}

std::string ProcessorListText(const std::vector<int>& processors)
{
    std::string text;
    for (std::size_t i = 0; i < processors.size();) {
        std::size_t end = i;
        while (end + 1 < processors.size() && processors[end + 1] == processors[end] + 1) ++end;
        if (!text.empty()) text += ", ";
        // A difference of two means at least three consecutive numbers: 4, 5, 6, 7 gives "4–7".
        // For a mere pair only the first is written here and the next pass writes the second,
        // giving "4, 5".
        if (end - i >= 2) {
            text += std::to_string(processors[i]) + "–" + std::to_string(processors[end]);
            i = end + 1;
        } else {
            text += std::to_string(processors[i]);
            ++i;
        }
    }
    return text;
}

std::vector<Finding> ProcessorClassFindings(const MeasurementSeries& series, double tolerance, const std::string& warningKind)
{
    std::vector<Finding> findings;
    const std::vector<std::vector<double>> grouped = ReadingsByClass(series);
    const std::size_t count = series.ProcessorClasses.size();
    // A non-empty list is taken to mean that the test ran on the first class only; an empty one
    // means it could have run on any.
    const bool bound = !series.CpuBoundProcessors.empty();
    for (std::size_t c = 0; c < grouped.size(); ++c) {
        // Groups with fewer than two readings, or whose fastest is not positive, yield no spread
        // and are skipped.
        const auto variation = SpreadOfReadings(grouped[c]);
        if (!variation || *variation <= tolerance) continue;
        // Tests the number of groups, not count: in the fallback all readings share one group even
        // when the record lists several classes, so a class name would be wrong here.
        if (grouped.size() == 1) {
            findings.push_back({warningKind, Severity::Warning,
                                "Die Prozessoren des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich "
                                "zwischen ihnen um " +
                                    PercentText(*variation) + "): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."});
            continue;
        }
        // A class the test did not run on changes none of its figures.
        const bool ranThere = !bound || c == 0;
        findings.push_back({warningKind, ranThere ? Severity::Warning : Severity::Hint,
                            "Die " + ProcessorClassName(c, count) + " des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich zwischen ihnen um " +
                                PercentText(*variation) +
                                (ranThere ? "): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."
                                          : "); der Prozessor-Test lief nicht auf ihnen.")});
    }
    std::string note;
    if (bound) note = "Der Prozessor-Test lief " + OnTheFastest(series.CpuBoundProcessors) + ".";
    // The first group must hold a reading, as min_element on an empty one returns an end iterator
    // that must not be dereferenced.
    if (grouped.size() > 1 && !grouped.front().empty()) {
        const double fastest = *std::min_element(grouped.front().begin(), grouped.front().end());
        for (std::size_t c = 1; c < grouped.size(); ++c) {
            // Zero stands for a class without readings, which the next line skips before it could
            // become a divisor.
            const double slower = grouped[c].empty() ? 0 : *std::min_element(grouped[c].begin(), grouped[c].end());
            if (fastest <= 0 || slower <= 0) continue;
            // The readings are times, so the speed ratio is the inverse of the time ratio: 100 µs
            // against 182 µs gives 0.549, shown as "0,55".
            const double share = fastest / slower;
            note += (note.empty() ? "" : " ") + ProcessorClassName(c, count) + ": " + TwoDecimals(share) + " der " + ProcessorClassName(0, count) + ".";
        }
    }
    if (!note.empty()) findings.push_back({kProcessorClassesKind, Severity::Hint, std::move(note)});
    return findings;
}

}  // namespace tarvok
