#include "platform/disk_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/stop_request.h"

namespace tarvok {
namespace {

constexpr std::string_view kTestFilePrefix = "tarvok-test-";
constexpr std::string_view kTestFileSuffix = ".file";

class SystemTestFile final : public TestFile {
public:
    // A named file is removed by name when the object goes; an unnamed one goes with its descriptor.
    SystemTestFile(int fd, std::string path, bool named, bool directIo)
        : fd_(fd), path_(std::move(path)), named_(named), directIo_(directIo)
    {
        struct stat st {};
        if (fstat(fd_, &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
        if (named_) RemoveAtAbruptEnd(path_.c_str());
    }

    ~SystemTestFile() override
    {
        if (named_) {
            RemoveAtAbruptEnd(nullptr);
            // Delete the name only while it still names our file: if someone replaced it meanwhile,
            // theirs stays.
            struct stat st {};
            if (lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
                unlink(path_.c_str());
            }
        }
        close(fd_);
    }

    SystemTestFile(const SystemTestFile&) = delete;
    SystemTestFile& operator=(const SystemTestFile&) = delete;

    IoOutcome Append(std::span<const std::uint8_t> block) override
    {
        IoOutcome outcome = WriteAll(block);
        if (outcome.error == EINVAL && directIo_ && outcome.bytes == 0) {
            // The file system took the direct flag but refuses the transfer: write through instead.
            SwitchToWriteThrough();
            outcome = WriteAll(block);
        }
        if (outcome.error == 0 && !directIo_ && fdatasync(fd_) != 0) outcome.error = errno;
        return outcome;
    }

    IoOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        IoOutcome outcome;
        while (outcome.bytes < into.size()) {
            const ssize_t got = pread(fd_, into.data() + outcome.bytes, into.size() - outcome.bytes,
                                      static_cast<off_t>(offset + outcome.bytes));
            if (got < 0) {
                if (errno == EINTR) continue;
                outcome.error = errno;
                break;
            }
            if (got == 0) break;  // end of the file
            outcome.bytes += static_cast<std::size_t>(got);
        }
        return outcome;
    }

    void DropCachedPages() override
    {
        fdatasync(fd_);
        posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    }

    bool UsesDirectIo() const override { return directIo_; }
    const std::string& Path() const override { return path_; }

private:
    IoOutcome WriteAll(std::span<const std::uint8_t> block)
    {
        IoOutcome outcome;
        while (outcome.bytes < block.size()) {
            const ssize_t put = write(fd_, block.data() + outcome.bytes, block.size() - outcome.bytes);
            if (put < 0) {
                if (errno == EINTR) continue;
                outcome.error = errno;
                break;
            }
            if (put == 0) {
                outcome.error = ENOSPC;
                break;
            }
            outcome.bytes += static_cast<std::size_t>(put);
        }
        return outcome;
    }

    void SwitchToWriteThrough()
    {
        const int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
        directIo_ = false;
    }

    int fd_;
    std::string path_;
    bool named_;
    bool directIo_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

bool IsTestFileName(std::string_view name)
{
    return name.size() > kTestFilePrefix.size() + kTestFileSuffix.size() && name.substr(0, kTestFilePrefix.size()) == kTestFilePrefix &&
           name.substr(name.size() - kTestFileSuffix.size()) == kTestFileSuffix;
}

// A file without a name in the folder; nothing when the file system cannot make one (the error
// is then 0) or the folder refuses it (the error says why).
int CreateUnnamedFile(const std::string& folder, int& error)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels and file systems without O_TMPFILE answer with one of these.
    error = fd >= 0 || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : errno;
    return fd;
}

// A new file under a fresh name, locked for the test's lifetime.
int CreateNamedFile(const std::string& folder, std::string& path, int& error)
{
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    name += std::string(kTestFilePrefix) + "XXXXXX" + std::string(kTestFileSuffix);
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // mkostemps creates the file with O_CREAT | O_EXCL under a name it makes up, readable and
    // writable by the user only.
    const int fd = mkostemps(pattern.data(), static_cast<int>(kTestFileSuffix.size()), O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    if (fd < 0) return fd;
    // The lock tells a later test that this file's test still runs; it goes with the descriptor.
    flock(fd, LOCK_EX | LOCK_NB);
    path = pattern.data();
    return fd;
}

SystemDiskIo systemDiskIo;
DiskIo* current = &systemDiskIo;

}  // namespace

int RemoveLeftoverTestFiles(const std::string& folder)
{
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return 0;
    DIR* listing = fdopendir(folderFd);
    if (listing == nullptr) {
        close(folderFd);
        return 0;
    }
    int removed = 0;
    const uid_t self = geteuid();
    while (const dirent* entry = readdir(listing)) {
        if (!IsTestFileName(entry->d_name)) continue;
        // Not blocking on a pipe planted under the name, not following a link.
        const FileDescriptor file(openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!file.Valid() || fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != self) continue;
        if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a running test holds it
        struct stat named {};
        if (fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino && unlinkat(folderFd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}

TestFileCreation SystemDiskIo::CreateTestFile(const std::string& folder)
{
    RemoveLeftoverTestFiles(folder);
    int error = 0;
    std::string path;
    bool named = false;
    int fd = tryUnnamedFile_ ? CreateUnnamedFile(folder, error) : -1;
    if (fd >= 0) {
        path = "/proc/self/fd/" + std::to_string(fd);
    } else if (error == 0) {
        fd = CreateNamedFile(folder, path, error);
        named = true;
    }
    if (fd < 0) return {nullptr, error};

    // Direct I/O is switched on after creating, so a file system that refuses it leaves a file we
    // know is ours rather than a failed open.
    bool direct = false;
    if (tryDirectIo_) {
        const int flags = fcntl(fd, F_GETFL);
        direct = flags >= 0 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
    }
    return {std::make_unique<SystemTestFile>(fd, std::move(path), named, direct), 0};
}

DiskIo& CurrentDiskIo() { return *current; }

ScopedDiskIo::ScopedDiskIo(DiskIo& diskIo) : previous_(current) { current = &diskIo; }

ScopedDiskIo::~ScopedDiskIo() { current = previous_; }

bool IsNoSpaceError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace tarvok
