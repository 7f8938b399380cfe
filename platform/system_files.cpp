#include "platform/system_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/file_descriptor.h"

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
    // Files under /proc and /sys report a size of 0 or 4096 whatever they hold: read to the end.
    const FileDescriptor file(::open(Rooted(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return std::nullopt;
    std::string text;
    std::array<char, 8192> buffer{};
    while (text.size() <= kMaxFileBytes) {
        const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return text;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return std::nullopt;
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

std::optional<std::uint64_t> RootedSystemFiles::FreeBytes(const std::string& path) const
{
    struct statvfs figures {};
    if (::statvfs(Rooted(path).c_str(), &figures) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
}

}  // namespace tarvok
