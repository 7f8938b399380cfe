#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// One cache of the processor, counted once however many processors share it.
struct ProcessorCache {
    int level = 0;              // 1, 2, 3, ...
    std::string type;           // "Data", "Instruction" or "Unified"
    std::uint64_t bytes = 0;
    std::string sharedBy;       // the processors that share it, as the kernel lists them ("0-7")
    bool operator==(const ProcessorCache&) const = default;
};

// The caches as the kernel lists them below /sys/devices/system/cpu/cpuN/cache/indexM (level,
// type, size, shared_cpu_list), each distinct cache once, in the order found. The files come from
// outside: a cache whose level, type or size cannot be read or lies beyond what a processor has
// is passed over, and no more processors and caches are looked at than a machine has. Empty on a
// machine that does not list its caches (many virtual machines).
std::vector<ProcessorCache> ReadProcessorCaches(const SystemFiles& files);

// The largest cache that holds data (a data or unified cache); nothing when none is known. Of
// equal sizes, the higher level.
std::optional<ProcessorCache> LargestDataCache(const std::vector<ProcessorCache>& caches);

// A cache size as the kernel writes it ("32K", "96M", "1G", or plain bytes); nothing for anything
// else, for 0 and for a size beyond kMostCacheBytes.
std::optional<std::uint64_t> CacheSizeOf(std::string_view text);

// No processor has a cache of more than some gigabytes; a larger size is no cache's.
inline constexpr std::uint64_t kMostCacheBytes = 16ull << 30;

}  // namespace tarvok
