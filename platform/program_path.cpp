/*
 * Looks a program up as a shell would, trying the PATH folders in order and returning the first
 * regular file this process may execute.
 */
#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tarvok {
namespace {

bool IsExecutableFile(const std::string& path)
{
    // Folders usually carry the execute bit too, so the file type is checked as well. stat follows
    // links, so a link to a program counts.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgramInPath(const std::string& program)
{
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (IsExecutableFile(program)) return program;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // For "/a::/b" the entries end at 2, 3 and 6; the second is empty and skipped.
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        if (colon > start) {
            const std::string candidate = std::string(dirs.substr(start, colon - start)) + "/" + program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace tarvok
