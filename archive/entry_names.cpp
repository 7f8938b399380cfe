/*
 * Splits an entry name at either separator and rebuilds it from the parts worth keeping, giving up
 * on the first one that could climb out of the target.
 */
#include "archive/entry_names.h"

namespace tarvok {

std::optional<std::string> EntryRelativePath(std::string_view name)
{
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (name.empty() || isSeparator(name.front())) return std::nullopt;
    if (name.find('\0') != std::string_view::npos) return std::nullopt;

    std::string path;
    std::size_t start = 0;
    // After a trailing separator start equals the size, which yields one last empty part that is
    // dropped.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!path.empty()) path += '/';
            path += part;
        }
        start = end + 1;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace tarvok
