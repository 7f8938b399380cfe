// Available memory for a block the test is about to take.
#include "conditions/condition_checks.h"
#include "common/amount_text.h"
#include "conditions/kernel_text.h"
#include "platform/memory_guard.h"
#include "platform/memory_status.h"

namespace tarvok {

std::optional<Finding> MemoryFinding(const SystemFiles& files, std::uint64_t blockBytes, std::optional<std::uint64_t> groupHeadroom)
{
    if (blockBytes == 0) return std::nullopt;
    const auto meminfo = files.Read("/proc/meminfo");
    const std::uint64_t machine = meminfo ? MeminfoBytes(*meminfo, "MemAvailable") : 0;
    if (groupHeadroom && (machine == 0 || *groupHeadroom < machine)) {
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

}  // namespace tarvok
