// The limits of the process's control group, named before every test.
#include <sstream>

#include "common/amount_text.h"
#include "common/outside_text.h"
#include "conditions/condition_checks.h"

namespace tarvok {
namespace {

// The machine's processors: the "cpuN" lines of /proc/stat.
std::optional<int> MachineProcessors(const SystemFiles& files)
{
    const std::optional<std::string> stat = files.Read("/proc/stat");
    if (!stat) return std::nullopt;
    int processors = 0;
    std::istringstream lines(*stat);
    for (std::string line; std::getline(lines, line);) {
        // The digit after "cpu" leaves out the summary line, which has a blank there: "cpu ",
        // "cpu0" and "cpu1" count as 2. The size test comes first because line[3] is read.
        if (line.size() > 3 && line.rfind("cpu", 0) == 0 && line[3] >= '0' && line[3] <= '9') ++processors;
    }
    // No numbered line means an unknown count, not zero processors.
    return processors > 0 ? std::optional<int>(processors) : std::nullopt;
}

}  // namespace

// Each limit is tested on its own, so one group can give up to three findings, in the order quota,
// processor set, memory. A group without limits gives an empty list.
std::vector<Finding> ControlGroupFindings(const SystemFiles& files, const ControlGroupLimits& limits)
{
    std::vector<Finding> findings;
    if (limits.quotaProcessors) {
        findings.push_back({kGroupQuotaKind, Severity::Warning,
                            "Dieser Prozess darf höchstens " + ProcessorsText(*limits.quotaProcessors) +
                                " nutzen (Kontingent seiner Kontrollgruppe): Die Punkte gelten für dieses Kontingent, nicht für den "
                                "ganzen Prozessor."});
    }
    const std::optional<int> machine = MachineProcessors(files);
    // Both counts have to be known. A set of 4 on a machine of 4 restricts nothing and stays
    // unnamed; 2 of 4 is reported.
    if (limits.cpusetProcessors && machine && *limits.cpusetProcessors < *machine) {
        findings.push_back({"group-cpuset", Severity::Warning,
                            "Dieser Prozess darf nur " + std::to_string(*limits.cpusetProcessors) + " der " + std::to_string(*machine) +
                                " Prozessoren des Rechners nutzen (Prozessorauswahl seiner Kontrollgruppe)."});
    }
    if (limits.memoryLimitBytes) {
        std::string text = "Dieser Prozess darf höchstens " + MegabytesText(*limits.memoryLimitBytes) +
                           " Speicher belegen (Grenze seiner Kontrollgruppe)";
        // The limit can be known without its headroom; the sentence then names the limit alone.
        if (limits.memoryHeadroomBytes) text += ", davon sind noch " + MegabytesText(*limits.memoryHeadroomBytes) + " frei";
        findings.push_back({"group-memory", Severity::Hint, text + "."});
    }
    return findings;
}

std::optional<Finding> UnreadableGroupFinding(const ControlGroupLimits& limits)
{
    if (limits.unreadable.empty()) return std::nullopt;
    std::string names;
    // Each path passes through CleanOutsideText before it enters the user's sentence. The comma
    // goes before every path but the first, so two paths read "a, b".
    for (const std::string& path : limits.unreadable) names += (names.empty() ? "" : ", ") + CleanOutsideText(path, 200);
    return Finding{"group-unreadable", Severity::Hint,
                   "Nicht lesbar: " + names + ". Was diese Dateien der Kontrollgruppe begrenzen, gilt hier als unbegrenzt."};
}

}  // namespace tarvok
