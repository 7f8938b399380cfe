#include "platform/processor_place.h"

#include <sstream>
#include <string>

#include "platform/system_files.h"

namespace tarvok {
namespace {

// The "processor" field of /proc/<task>/stat, the 39th; the name in brackets before it may hold
// blanks and brackets, so the fields are counted from the last ')'.
std::optional<int> LastProcessor(const SystemFiles& files, const std::string& task)
{
    const std::optional<std::string> stat = files.Read(task + "/stat");
    if (!stat) return std::nullopt;
    const std::size_t nameEnd = stat->rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(nameEnd + 1));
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
std::optional<std::uint64_t> Migrations(const SystemFiles& files, const std::string& task)
{
    const std::optional<std::string> sched = files.Read(task + "/sched");
    if (!sched) return std::nullopt;
    std::istringstream lines(*sched);
    std::string line;
    while (std::getline(lines, line)) {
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

const SystemFiles& RunningSystem()
{
    static const RootedSystemFiles files("/");
    return files;
}

}  // namespace

std::optional<ProcessorPlace> PlaceOfTask(const SystemFiles& files, const std::string& task)
{
    const std::optional<int> processor = LastProcessor(files, "/proc/" + task);
    const std::optional<std::uint64_t> migrations = Migrations(files, "/proc/" + task);
    if (!processor || !migrations || *processor < 0) return std::nullopt;
    return ProcessorPlace{*processor, *migrations};
}

std::optional<ProcessorPlace> PlaceOfThisThread() { return PlaceOfTask(RunningSystem(), "thread-self"); }

std::optional<ProcessorPlace> PlaceOfProcess(pid_t pid) { return PlaceOfTask(RunningSystem(), std::to_string(pid)); }

}  // namespace tarvok
