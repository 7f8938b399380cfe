#include "platform/disk_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvok {
namespace {

class SystemTestFile final : public TestFile {
public:
    SystemTestFile(int fd, std::string path, bool directIo) : fd_(fd), path_(std::move(path)), directIo_(directIo)
    {
        struct stat st {};
        if (fstat(fd_, &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }

    ~SystemTestFile() override
    {
        // Delete the name only while it still names our file: if someone replaced it meanwhile,
        // theirs stays.
        struct stat st {};
        if (lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
            unlink(path_.c_str());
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
    bool directIo_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

SystemDiskIo systemDiskIo;
DiskIo* current = &systemDiskIo;

}  // namespace

TestFileCreation SystemDiskIo::CreateTestFile(const std::string& folder)
{
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    name += "tarvok-test-XXXXXX.file";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');

    // mkostemps creates the file with O_CREAT | O_EXCL under a name it makes up, readable and
    // writable by the user only.
    constexpr int kSuffixLength = 5;  // ".file"
    const int fd = mkostemps(path.data(), kSuffixLength, O_CLOEXEC);
    if (fd < 0) return {nullptr, errno};

    // Direct I/O is switched on after creating, so a file system that refuses it leaves a file we
    // know is ours rather than a failed open.
    bool direct = false;
    if (tryDirectIo_) {
        const int flags = fcntl(fd, F_GETFL);
        direct = flags >= 0 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
    }
    return {std::make_unique<SystemTestFile>(fd, std::string(path.data()), direct), 0};
}

DiskIo& CurrentDiskIo() { return *current; }

ScopedDiskIo::ScopedDiskIo(DiskIo& diskIo) : previous_(current) { current = &diskIo; }

ScopedDiskIo::~ScopedDiskIo() { current = previous_; }

bool IsNoSpaceError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace tarvok
