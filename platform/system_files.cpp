#include "platform/system_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file_for_reading.h"

namespace tarvok {
namespace {

// The kernel's information files are small; a larger one is not one of them.
constexpr std::size_t kMaxFileBytes = 4u << 20;

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

RootedSystemFiles::RootedSystemFiles(std::string root) : root_(std::move(root))
{
    while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::string RootedSystemFiles::Rooted(const std::string& path) const { return root_ + path; }

std::optional<std::string> RootedSystemFiles::Read(const std::string& path) const
{
    return ReadWholeFileText(Rooted(path), kMaxFileBytes).text;
}

std::string RootedSystemFiles::SpecialKind(const std::string& path) const
{
    // A folder in a file's place is a file that cannot be read, as any other failure.
    struct stat seen {};
    if (::stat(Rooted(path).c_str(), &seen) != 0 || S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)) return {};
    return FileKindText(seen.st_mode);
}

std::vector<std::string> RootedSystemFiles::List(const std::string& folder) const
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(Rooted(folder).c_str()));
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tarvok
