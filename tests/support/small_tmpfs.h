#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "scratch_folder.h"

namespace tarvok::testing {

// A tmpfs of a few bytes mounted on a fresh folder for one test, so that a full disk is a real one
// and the machine's own folders stay out of it. Mounting needs root: without it Path() is empty and
// SkipReason() says why (the test then skips with that line).
class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes, const std::string& tag = "tmpfs") : folder_(tag)
    {
        if (geteuid() != 0) {
            reason_ = "mounting a small tmpfs for the test needs root";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (folder_.Path().empty() || ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            reason_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    ~SmallTmpfs()
    {
        if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }

    // The mounted folder; empty when nothing is mounted.
    std::string Path() const { return mounted_ ? folder_.Path() : std::string(); }
    std::string operator/(const std::string& relative) const { return Path() + "/" + relative; }
    const std::string& SkipReason() const { return reason_; }

private:
    ScratchFolder folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace tarvok::testing
