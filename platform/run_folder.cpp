#include "platform/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace tarvok {
namespace {

constexpr const char* kPrefix = "tarvok-";
constexpr std::size_t kRandomPart = 6;  // what mkdtemp puts in place of "XXXXXX"
// Deeper than the processor test ever makes its folders; a deeper tree is not one of ours.
constexpr int kMostDepth = 16;

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool IsRunFolderName(const std::string& name)
{
    if (name.size() != std::string(kPrefix).size() + kRandomPart || !name.starts_with(kPrefix)) return false;
    for (std::size_t i = name.size() - kRandomPart; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
    }
    return true;
}

// Removes everything in the open folder, links as links, never following one. False when
// something stayed.
bool EmptyFolder(int folder, int depth)
{
    if (depth > kMostDepth) return false;
    const int listingFd = ::dup(folder);
    if (listingFd < 0) return false;
    const std::unique_ptr<DIR, FolderCloser> listing(::fdopendir(listingFd));
    if (!listing) {
        ::close(listingFd);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == kRunFolderLockName) continue;
        struct stat seen {};
        if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(seen.st_mode)) {
            const FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner.Valid() || !EmptyFolder(inner.Get(), depth + 1) || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) emptied = false;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
            emptied = false;
        }
    }
    return emptied;
}

}  // namespace

RunFolder::RunFolder(const std::string& parent) : lock_(-1)
{
    std::string pattern = parent + "/" + kPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    const FileDescriptor folder(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return;
    // Locked under a passing name first: a start that looks in between sees no lock file and
    // leaves the folder alone; once the file has its name, it is held.
    const std::string passing = std::string(kRunFolderLockName) + ".neu";
    FileDescriptor lock(::openat(folder.Get(), passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.Valid() || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) return;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::write(lock.Get(), pid.data(), pid.size()) < 0) return;
    if (::renameat(folder.Get(), passing.c_str(), folder.Get(), kRunFolderLockName) != 0) return;
    lock_ = std::move(lock);
}

RunFolder::~RunFolder()
{
    if (path_.empty()) return;
    const std::string lockPath = path_ + "/" + kRunFolderLockName;
    ::unlink(lockPath.c_str());
    ::unlink((lockPath + ".neu").c_str());
    // Only an empty folder goes: whatever a failed test left behind stays for the user to see.
    ::rmdir(path_.c_str());
}

std::vector<std::string> RemoveAbandonedRunFolders(const std::string& parent)
{
    std::vector<std::string> removed;
    const FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.Valid()) return removed;
    const int listingFd = ::dup(parentFd.Get());
    if (listingFd < 0) return removed;
    const std::unique_ptr<DIR, FolderCloser> listing(::fdopendir(listingFd));
    if (!listing) {
        ::close(listingFd);
        return removed;
    }
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!IsRunFolderName(name)) continue;
        struct stat seen {};
        if (::fstatat(parentFd.Get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != me) continue;
        const FileDescriptor folder(::openat(parentFd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!folder.Valid() || ::fstat(folder.Get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev) continue;
        const FileDescriptor lock(::openat(folder.Get(), kRunFolderLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat lockSeen {};
        if (!lock.Valid() || ::fstat(lock.Get(), &lockSeen) != 0 || !S_ISREG(lockSeen.st_mode) || lockSeen.st_uid != me) continue;
        // Held by a living run (or by another start removing it just now): left alone.
        if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (!EmptyFolder(folder.Get(), 0)) continue;
        ::unlinkat(folder.Get(), kRunFolderLockName, 0);
        if (::unlinkat(parentFd.Get(), name.c_str(), AT_REMOVEDIR) == 0) removed.push_back(parent + "/" + name);
    }
    return removed;
}

}  // namespace tarvok
