// Other processes' share of the processor time over a short sample.
#include <cmath>

#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {
namespace {

// From this share of all processors' time on, other processes noticeably slow the tests down.
constexpr double kBusyShare = 0.10;

struct TimeTotals {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
};

// The first line of /proc/stat: "cpu user nice system idle iowait irq softirq steal ...". Guest
// time is already part of user and nice.
std::optional<TimeTotals> ProcessorTotals(const std::string& stat)
{
    const std::string_view line = std::string_view(stat).substr(0, stat.find('\n'));
    const std::vector<std::string_view> words = WordsOf(line);
    if (words.size() < 9 || words[0] != "cpu") return std::nullopt;
    std::uint64_t fields[8] = {};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto value = UnsignedOf(words[i + 1]);
        if (!value) return std::nullopt;
        fields[i] = *value;
    }
    TimeTotals totals;
    for (const std::size_t working : {0u, 1u, 2u, 5u, 6u}) totals.busy += fields[working];
    for (const std::uint64_t field : fields) totals.total += field;
    return totals;
}

// utime + stime of /proc/self/stat: fields 14 and 15, counted after the command name in
// parentheses (which may itself hold blanks and parentheses).
std::optional<std::uint64_t> ProcessTicks(const std::string& stat)
{
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    const std::vector<std::string_view> words = WordsOf(std::string_view(stat).substr(close + 1));
    if (words.size() < 13) return std::nullopt;
    const auto user = UnsignedOf(words[11]);
    const auto system = UnsignedOf(words[12]);
    if (!user || !system) return std::nullopt;
    return *user + *system;
}

}  // namespace

std::optional<LoadSample> SampleLoad(const SystemFiles& files)
{
    const std::optional<std::string> stat = files.Read("/proc/stat");
    const std::optional<std::string> self = files.Read("/proc/self/stat");
    if (!stat || !self) return std::nullopt;
    const auto totals = ProcessorTotals(*stat);
    const auto own = ProcessTicks(*self);
    if (!totals || !own) return std::nullopt;
    return LoadSample{totals->busy, totals->total, *own};
}

std::optional<Finding> BusyFinding(const LoadSample& before, const LoadSample& after)
{
    if (after.total <= before.total || after.busy < before.busy || after.own < before.own) return std::nullopt;
    const std::uint64_t busy = after.busy - before.busy;
    const std::uint64_t own = after.own - before.own;
    const double share = busy > own ? static_cast<double>(busy - own) / static_cast<double>(after.total - before.total) : 0.0;
    if (share < kBusyShare) return std::nullopt;
    const long percent = std::lround(std::min(share, 1.0) * 100.0);
    return Finding{"busy", Severity::Warning,
                   "Andere Programme belegen " + std::to_string(percent) +
                       " % der Prozessorzeit: Die Ergebnisse fallen niedriger aus als auf dem ruhenden Rechner."};
}

}  // namespace tarvok
