/*
 * Rebuilds a path one component at a time from the names the folders really hold. Each step
 * prefers the exact name and lists the folder only when that is missing; one component without a
 * match gives the input back.
 */
#include "platform/file_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarvok {
namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string ResolvePathIgnoringCase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) return path;

    const fs::path input(path);
    fs::path resolved = input.root_path();
    for (const fs::path& part : input.relative_path()) {
        const fs::path exact = resolved / part;
        if (fs::exists(exact, ec)) {
            resolved = exact;
            continue;
        }
        // A relative path starts with resolved empty, so "." is listed but never becomes part of
        // the result.
        const fs::path folder = resolved.empty() ? fs::path(".") : resolved;
        bool found = false;
        // With several names differing only in case, the first in directory order wins, and that
        // order is unspecified. A folder that cannot be listed sets ec and counts as no match.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualIgnoringCase(it->path().filename().string(), part.string())) {
                resolved /= it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    return resolved.string();
}

}  // namespace tarvok
