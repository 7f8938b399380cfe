#pragma once
#include <cstdint>

#include "common/bench_results.h"
#include "common/host.h"
#include "platform/memory_status.h"

namespace tarvok {

// Memory figures that start-up derives from the memory status.
struct MemoryFigures {
    std::int32_t PhysMemMB = 0;
    std::int32_t TotalMemMB = 0;
    std::int32_t MemInUseAtStartMB = 0;
    std::int32_t MemSizeScore = 0;
};

MemoryFigures ComputeMemoryFigures(const MemoryStatus& status);

// Start-up's machine probe before the graphics probe: reads the memory status, derives the memory
// figures, measures the processor clock, warns below 120 MiB and touches and frees 52 MiB.
void ProbeMachine(BenchResults& results, Host& host);

inline constexpr const char* kLowMemoryCaption = "Warnung";
inline constexpr const char* kLowMemoryText =
    "Der Rechner hat zu wenig RAM.\rDas führt zu falschen Benchmark-Ergebnissen.\rFür korrekte Ergebnisse werden mind. 128 MB benötigt.";

}  // namespace tarvok
