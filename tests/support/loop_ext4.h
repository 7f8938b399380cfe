#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "scratch_folder.h"

namespace tarvok::testing {

// A small ext4 file system in an image file, loop-mounted on a fresh folder for one test: a real
// drive of a few MiB that the disk test accepts (a tmpfs is no disk to it). Needs root and
// mkfs.ext4: without them Path() is empty and SkipReason() says why.
class LoopExt4 {
public:
    explicit LoopExt4(int mebibytes, const std::string& tag = "ext4") : folder_(tag)
    {
        if (geteuid() != 0) {
            reason_ = "mounting a loop-mounted ext4 image for the test needs root";
            return;
        }
        const std::string image = folder_ / "bild.ext4";
        mountPoint_ = folder_ / "laufwerk";
        const int fd = ::open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(mebibytes) * 1048576) == 0;
        if (fd >= 0) ::close(fd);
        if (!sized || ::mkdir(mountPoint_.c_str(), 0755) != 0) {
            reason_ = "the image file cannot be made";
            return;
        }
        if (RunAndWait({"mkfs.ext4", "-q", "-F", image}) != 0) {
            reason_ = "mkfs.ext4 cannot make the image (e2fsprogs missing?)";
            return;
        }
        if (RunAndWait({"mount", "-o", "loop,nosuid,nodev", image, mountPoint_}) != 0) {
            reason_ = "the image cannot be loop-mounted here";
            return;
        }
        ::rmdir((mountPoint_ + "/lost+found").c_str());
        mounted_ = true;
    }
    LoopExt4(const LoopExt4&) = delete;
    LoopExt4& operator=(const LoopExt4&) = delete;
    ~LoopExt4()
    {
        if (mounted_ && ::umount2(mountPoint_.c_str(), 0) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }

    // The mounted folder; empty when nothing is mounted.
    std::string Path() const { return mounted_ ? mountPoint_ : std::string(); }
    const std::string& SkipReason() const { return reason_; }

private:
    ScratchFolder folder_;
    std::string mountPoint_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace tarvok::testing
