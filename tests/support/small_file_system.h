#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvok::testing {

// A tmpfs of its own for tests of a full disk or of a folder shared by several users, mounted at a
// new folder and unmounted when the object goes; never one of the machine's own folders. Mounting
// needs root: Ready() is false otherwise and Why() says so, for the test's skip line.
class SmallFileSystem {
public:
    // size as tmpfs takes it ("1m"); mode of its top folder ("0755", "1777" for one like /tmp).
    SmallFileSystem(std::string mountPoint, const std::string& size, const std::string& mode = "0755")
        : path_(std::move(mountPoint))
    {
        if (::geteuid() != 0) {
            why_ = "needs root to mount a small tmpfs of its own";
            return;
        }
        std::filesystem::create_directories(path_);
        const std::string options = "size=" + size + ",mode=" + mode;
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = "cannot mount a tmpfs at " + path_ + ": " + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Ready() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return path_; }

    // Fills it to the last byte with one file, so the next write fails with ENOSPC.
    void Fill() const
    {
        const int fd = ::open(FillerPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(65536, 'f');
        for (const std::size_t size : {block.size(), std::size_t{4096}, std::size_t{1}}) {
            while (::write(fd, block.data(), size) > 0) {
            }
        }
        ::close(fd);
    }
    void Free() const { ::unlink(FillerPath().c_str()); }

private:
    std::string FillerPath() const { return path_ + "/.voll"; }

    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace tarvok::testing
