#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "common/measurement_series.h"
#include "conditions/finding.h"

namespace tarvok {

// The finding kind that says on which class of processors the processor test ran and how fast the
// other classes are against it: a note, never a warning.
inline constexpr const char* kProcessorClassesKind = "processor-classes";

// What the classes are called, by their place, fastest first: "Leistungskerne", "Effizienzkerne",
// between them "Mittlere Kerne" (numbered when more than one); one class alone "Prozessoren".
std::string ProcessorClassName(std::size_t index, std::size_t count);

// "4–7", "0, 2, 4–7": the kernel's numbers, runs of three or more as ranges.
std::string ProcessorListText(const std::vector<int>& processors);

// The per-processor readings at the start of the processor test compared within each class only:
// a class whose readings differ by more than the tolerance gives a warning when the test ran on it
// (on every class when it was not bound), a hint otherwise. Beside them a note of the class the
// test was bound to ("Der Prozessor-Test lief auf den Leistungskernen 4–7.") and of each slower
// class's speed against the fastest ("Effizienzkerne: 0,55 der Leistungskerne."). Records without
// the processors' numbers compare all readings as one class.
std::vector<Finding> ProcessorClassFindings(const MeasurementSeries& series, double tolerance, const std::string& warningKind);

}  // namespace tarvok
