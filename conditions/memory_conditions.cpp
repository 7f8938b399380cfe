// Available memory for a block the test is about to take.
#include "conditions/condition_checks.h"
#include "common/amount_text.h"
#include "conditions/kernel_text.h"
#include "platform/memory_status.h"

namespace tarvok {

std::optional<Finding> MemoryFinding(const SystemFiles& files, std::uint64_t blockBytes)
{
    if (blockBytes == 0) return std::nullopt;
    const auto meminfo = files.Read("/proc/meminfo");
    if (!meminfo) return std::nullopt;
    const std::uint64_t available = MeminfoBytes(*meminfo, "MemAvailable");
    if (available == 0 || available >= blockBytes) return std::nullopt;
    return Finding{"memory", Severity::Warning,
                   "Für den RAM-Stabilitätstest sind nur " + AmountText(available) +
                       " Arbeitsspeicher verfügbar, er belegt einen Block von " + AmountText(blockBytes) +
                       ": Das System lagert dann aus, oder der Test bricht ab."};
}

}  // namespace tarvok
