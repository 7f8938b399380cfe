// Available memory for a block the test is about to take; the caches against the RAM test's buffers.
#include "conditions/condition_checks.h"

#include <algorithm>

#include "common/amount_text.h"
#include "conditions/kernel_text.h"
#include "platform/memory_guard.h"
#include "platform/memory_status.h"
#include "platform/processor_caches.h"

namespace tarvok {

// Compares the block with the tighter of two bounds, the machine's available memory and the
// group's headroom, and words the warning for the one that applied. A block of 0 bytes skips the
// check.
std::optional<Finding> MemoryFinding(const SystemFiles& files, std::uint64_t blockBytes, std::optional<std::uint64_t> groupHeadroom)
{
    if (blockBytes == 0) return std::nullopt;
    const auto meminfo = files.Read("/proc/meminfo");
    // Zero stands for unknown from here on: the group's headroom then decides alone, and without
    // one there is no finding.
    const std::uint64_t machine = meminfo ? MeminfoBytes(*meminfo, "MemAvailable") : 0;
    if (groupHeadroom && (machine == 0 || *groupHeadroom < machine)) {
        // The group's bound has to leave kGroupMemoryMargin on top of the block, so a headroom of
        // exactly the block's size already warns. The machine's bound below is compared without a
        // margin.
        if (*groupHeadroom >= blockBytes + kGroupMemoryMargin) return std::nullopt;
        return Finding{"memory", Severity::Warning,
                       "Für den RAM-Stabilitätstest lässt die Grenze der Kontrollgruppe dieses Prozesses nur " + MegabytesText(*groupHeadroom) +
                           " Arbeitsspeicher frei, er belegt einen Block von " + MegabytesText(blockBytes) +
                           ": Der Stabilitätstest wird ausgelassen."};
    }
    const std::uint64_t available = machine;
    if (available == 0 || available >= blockBytes) return std::nullopt;
    return Finding{"memory", Severity::Warning,
                   "Für den RAM-Stabilitätstest sind nur " + AmountText(available) +
                       " Arbeitsspeicher verfügbar, er belegt einen Block von " + AmountText(blockBytes) +
                       ": Das System lagert dann aus, oder der Test bricht ab."};
}

std::optional<Finding> RamCacheFinding(const SystemFiles& files, const RamWorkingSet& buffers)
{
    if (buffers.ringBytes == 0) return std::nullopt;
    const std::optional<ProcessorCache> largest = LargestDataCache(ReadProcessorCaches(files));
    // A cache smaller than both buffers distorts neither figure, so the smaller one sets the
    // threshold.
    if (!largest || largest->bytes < std::min(buffers.ringBytes, buffers.copyBytes)) return std::nullopt;
    const std::string cache = "Der größte Cache des Prozessors (L" + std::to_string(largest->level) + ", " + AmountText(largest->bytes) + ")";
    // copyBytes covers source and target together, so half is one buffer: 64 MiB reads as 2 × 32
    // MiB.
    const std::string copy = "2 × " + AmountText(buffers.copyBytes / 2) + " beim Kopieren";
    const std::string ring = AmountText(buffers.ringBytes) + " Ring für die Zugriffszeit";
    if (largest->bytes >= std::max(buffers.ringBytes, buffers.copyBytes)) {
        return Finding{kRamCacheKind, Severity::Hint,
                       cache + " fasst die Puffer des RAM-Tests (" + copy + ", " + ring +
                           "): Durchsatz und Zugriffszeit messen den Cache, nicht den Arbeitsspeicher."};
    }
    // Exactly one of the two fits here, since the cache reaches the smaller size but not the
    // larger. With a 32 MiB cache, a 16 MiB ring and 64 MiB of copy buffers, the access time is
    // named; with the two sizes exchanged, the throughput.
    const bool ringFits = largest->bytes >= buffers.ringBytes;
    return Finding{kRamCacheKind, Severity::Hint,
                   cache + " fasst " + (ringFits ? "den " + ring : "die " + copy) + " des RAM-Tests: " +
                       (ringFits ? "die Zugriffszeit" : "der Durchsatz") + " misst zum Teil den Cache, nicht den Arbeitsspeicher."};
}

}  // namespace tarvok
