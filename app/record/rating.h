#pragma once
#include <cstdint>
#include <optional>

#include "common/bench_results.h"

namespace tarvok {

// The overall rating: an office-and-multimedia figure, a 3D figure and their mean.
struct OverallRating {
    std::uint32_t OfficeScore = 0;
    std::uint32_t Score3D = 0;
    std::uint32_t OverallScore = 0;
};

// Present only when CpuScore, GpuScore, RamScore and DiskScore are all non-zero.
std::optional<OverallRating> ComputeOverallRating(const BenchResults& results);

}  // namespace tarvok
