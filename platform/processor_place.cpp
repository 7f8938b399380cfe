#include "platform/processor_place.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tarvok {
namespace {

// The "processor" field of /proc/<task>/stat, the 39th; the name in brackets before it may hold
// blanks and brackets, so the fields are counted from the last ')'.
std::optional<int> LastProcessor(const std::string& task)
{
    std::ifstream file(task + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // The state is field 3; the processor is 36 fields after it.
    for (int number = 3; number <= 39; ++number) {
        if (!(fields >> field)) return std::nullopt;
    }
    try {
        return std::stoi(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "se.nr_migrations : 12" of /proc/<task>/sched (kernels built with scheduler debugging, as
// distributions' are).
std::optional<std::uint64_t> Migrations(const std::string& task)
{
    std::ifstream file(task + "/sched");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("se.nr_migrations", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return std::nullopt;
        try {
            return std::stoull(line.substr(colon + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ProcessorPlace> PlaceOf(const std::string& task)
{
    const std::optional<int> processor = LastProcessor(task);
    const std::optional<std::uint64_t> migrations = Migrations(task);
    if (!processor || !migrations || *processor < 0) return std::nullopt;
    return ProcessorPlace{*processor, *migrations};
}

}  // namespace

std::optional<ProcessorPlace> PlaceOfThisThread() { return PlaceOf("/proc/thread-self"); }

std::optional<ProcessorPlace> PlaceOfProcess(pid_t pid) { return PlaceOf("/proc/" + std::to_string(pid)); }

}  // namespace tarvok
