#pragma once
#include "common/bench_results.h"

namespace tarvok::testing {

// The worked example of the overall rating: the scores it reads, giving office 605, 3D 774 and
// overall 689.
inline BenchResults WithRatingExample(BenchResults r)
{
    r.CpuScore = 800;
    r.GpuScore = 1200;
    r.RamScore = 900;
    r.DiskScore = 600;
    r.MemSizeScore = 500;
    r.RamLatencyScore = 700;
    r.GlLoadScore = 400;
    return r;
}

}  // namespace tarvok::testing
