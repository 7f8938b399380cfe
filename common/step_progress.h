#pragma once
#include <cstdint>
#include <string>

namespace tarvok {

// Where a step of a test stands when its end is known: `done` of `total` units (disk blocks,
// accesses, workloads, latency passes), or for a step that runs a fixed time, its length. `what`
// names the step where the progress caption does not ("Radial-Blur", "Quicksort"); it is empty
// where the caption that follows tells the unit ("HDD-Schreiben (120 MB)").
// A step whose first unit is about to start says done = 0.
struct StepProgress {
    std::string what{};
    int done = 0;
    int total = 0;                // 0 for a step that runs a fixed time
    std::uint32_t lengthMs = 0;  // the fixed time, else 0

    bool Counted() const { return total > 0; }
    bool Timed() const { return total <= 0 && lengthMs > 0; }
    bool operator==(const StepProgress&) const = default;
};

}  // namespace tarvok
