#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/bench_results.h"
#include "conditions/finding.h"

namespace tarvok {

inline constexpr const char* kDiskCeilingNotice =
    "Das Laufwerk ist schneller, als der Festplatten-Test messen kann (2000 MB/s je Block); die Punkte sind an ihrer "
    "Obergrenze.";

// What the terminal adds after the disk test: the drive's own rates over all timed blocks and,
// when a median block rate sits on the ceiling of the scores, the notice above. Nothing when the
// disk group has no score.
std::vector<std::string> DiskDeviceLines(const BenchResults& results, char decimalSeparator);

// The notice above as a finding of the disk test ("disk-ceiling", a hint), for the conditions
// line and the record; nothing when no median sits on the ceiling or the disk group has no score.
std::optional<Finding> DiskCeilingFinding(const BenchResults& results);

}  // namespace tarvok
