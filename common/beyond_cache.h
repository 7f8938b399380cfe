#pragma once
#include <cstdint>

namespace tarvok {

// Main memory beyond the processor's caches, measured beside the RAM test's figures over buffers
// at least four times the largest cache: a copy rate and a chase's time per link. No score, rating
// or report line reads it.
struct BeyondCacheFigures {
    std::uint64_t bufferBytes = 0;        // each of the two buffers; 0: not measured
    std::uint64_t largestCacheBytes = 0;  // the cache the buffers were sized by; 0 when none is known
    double copyMBs = 0;                   // MiB read and written per second, as the RAM test counts its copies
    double chaseNs = 0;                   // nanoseconds per link of a chase through a whole buffer

    bool Measured() const { return bufferBytes > 0; }
    bool operator==(const BeyondCacheFigures&) const = default;
};

}  // namespace tarvok
