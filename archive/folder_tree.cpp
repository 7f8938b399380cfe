#include "archive/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "platform/file_descriptor.h"

namespace tarvok {
namespace {

// File-name wildcards: "*" any run of characters, "?" one character, and "*.*" every name, with or
// without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*") return true;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starMatch = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starMatch = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starMatch;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> MatchingNames(int folderFd, std::string_view pattern)
{
    std::vector<std::string> names;
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0) return names;
    DIR* listing = ::fdopendir(listingFd);
    if (listing == nullptr) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (MatchesWildcard(pattern, entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Works on an open folder, so a folder that is swapped for a link meanwhile is never entered:
// every step below names its entry relative to the folder's descriptor and never follows a link.
void DeleteMatching(int folderFd, const std::string& folderText, std::string_view pattern, Host& host)
{
    for (const std::string& name : MatchingNames(folderFd, pattern)) {
        if (name.front() == '.') continue;
        struct stat status {};
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            const FileDescriptor sub(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.Valid()) DeleteMatching(sub.Get(), folderText + name + "/", "*.*", host);
            if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
                host.ShowMessage("Verzeichnis " + folderText + name + " konnte nicht gelöscht werden.");
        } else {
            // Files and links alike: a link goes, its target stays. A failure is passed over.
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

}  // namespace

std::string MaskFolder(const std::string& mask)
{
    const std::size_t last = mask.find_last_of("/\\");
    if (last == std::string::npos) return {};
    std::string folder = mask.substr(0, last + 1);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

void DeleteFolderTree(const std::string& mask, Host& host)
{
    const std::string folder = MaskFolder(mask);
    const std::string pattern = mask.substr(mask.find_last_of("/\\") + 1);
    const FileDescriptor folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.Valid()) return;
    DeleteMatching(folderFd.Get(), folder, pattern, host);
}

}  // namespace tarvok
