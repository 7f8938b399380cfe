/*
 * Holds the processor part of a record's measurement series to what a run can give, changing
 * nothing and throwing at the first breach. The classes are walked once, fastest to slowest, and
 * the processor numbers met on the way are gathered in one set. The bound processors and the
 * numbers of the per-processor readings are then judged against those classes, so the class loop
 * has to come first.
 */
#include "app/record/processor_classes_check.h"

#include <cmath>
#include <set>
#include <string>

#include "app/record/results_json.h"
#include "common/record_limits.h"

namespace tarvok {
namespace {

[[noreturn]] void Refuse(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"Series." + field + "\": " + what);
}

constexpr int kFastestCapacity = 1024;

}  // namespace

void CheckProcessorClasses(const MeasurementSeries& series)
{
    const std::vector<ProcessorClass>& classes = series.ProcessorClasses;
    if (classes.size() > kMostProcessorClasses) Refuse("ProcessorClasses", "mehr als " + std::to_string(kMostProcessorClasses) + " Klassen");
    std::set<int> seen;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const ProcessorClass& found = classes[c];
        const std::string at = "ProcessorClasses[" + std::to_string(c) + "]";
        // The first class is measured against 1025, so 1024 itself passes; every later class is
        // measured against the one before. 1024 then 768 is accepted, 1024 then 1024 is refused.
        const int above = c == 0 ? kFastestCapacity + 1 : classes[c - 1].capacity;
        if (found.capacity < 1 || found.capacity >= above) {
            Refuse(at + ".Capacity", std::to_string(found.capacity) + " ist keine Kapazität von 1 bis 1024 unter der der schnelleren Klasse");
        }
        if (found.processors.empty()) Refuse(at + ".Processors", "eine Klasse ohne Prozessoren");
        for (std::size_t i = 0; i < found.processors.size(); ++i) {
            const int processor = found.processors[i];
            if (processor < 0 || processor >= kMostProcessors) Refuse(at + ".Processors", std::to_string(processor) + " ist keine Prozessornummer");
            if (i > 0 && processor <= found.processors[i - 1]) Refuse(at + ".Processors", "die Nummern steigen nicht an");
            if (!seen.insert(processor).second) Refuse(at + ".Processors", "Prozessor " + std::to_string(processor) + " steht in zwei Klassen");
        }
    }
    const std::vector<int>& bound = series.CpuBoundProcessors;
    // An empty list passes; otherwise it must equal the first class number for number, and with a
    // single class there is nothing to bind to.
    if (!bound.empty() && (classes.size() < 2 || bound != classes.front().processors)) {
        Refuse("CpuBoundProcessors", "nur die Prozessoren der schnellsten von mehreren Klassen");
    }
    const std::vector<double>& numbers = series.SpeedReferenceProcessorNumbers;
    if (numbers.empty()) return;
    if (numbers.size() != series.SpeedReferenceProcessorsUs.size()) {
        Refuse("SpeedReferenceProcessorNumbers", "eine Nummer je Wert in SpeedReferenceProcessorsUs erwartet");
    }
    std::set<double> read;
    for (const double number : numbers) {
        // NaN fails the first comparison, and the cast to int below runs only for a whole number
        // in range. Without classes, any such number is accepted.
        const bool whole = number >= 0 && number < kMostProcessors && number == std::floor(number);
        const bool known = whole && (classes.empty() || seen.contains(static_cast<int>(number)));
        if (!known) Refuse("SpeedReferenceProcessorNumbers", "keine Nummer eines Prozessors der Klassen");
        if (!read.insert(number).second) Refuse("SpeedReferenceProcessorNumbers", "ein Prozessor doppelt");
    }
}

}  // namespace tarvok
