/*
 * Keeps kernel files as a map from path to text and derives folder listings from the paths, so a
 * folder exists only through the files beneath it.
 */
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/system_files.h"

namespace tarvok::testing {

// Kernel files with fixed contents: a path that is not given is missing.
class FixedSystemFiles final : public SystemFiles {
public:
    std::map<std::string, std::string> files;

    std::optional<std::string> Read(const std::string& path) const override
    {
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }

    std::vector<std::string> List(const std::string& folder) const override
    {
        std::set<std::string> names;
        const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
        for (const auto& [path, text] : files) {
            // Folder "/a" and path "/a/b/c" give "b". Without a further slash, find returns npos
            // and substr stops at the end. The set merges names shared by several paths.
            if (path.starts_with(prefix)) names.insert(path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size()));
        }
        return {names.begin(), names.end()};
    }
};

}  // namespace tarvok::testing
