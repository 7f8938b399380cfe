#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// A mounted local file system that the disk test can use.
struct Volume {
    std::string mountPoint;  // shown in the drive selector and stored as the tested drive
    std::string device;
    std::string fsType;
};

// One line of /proc/self/mountinfo, parsed.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string device;
};

std::vector<MountEntry> ParseMountInfo(std::string_view mountinfo);

// True for file systems that live on a local block device (not proc, tmpfs, network shares...).
bool IsLocalDiskFileSystem(std::string_view fsType);

// Mounted local file systems a user can write to: the mount point itself is writable, or the
// user's home or temporary folder lies on it. Sorted by mount point, no duplicates.
std::vector<Volume> ListVolumes();

// The room on the file system that holds a folder, in bytes.
struct VolumeSpace {
    std::uint64_t userFreeBytes = 0;  // what an ordinary user may still write (not the blocks kept for root)
    std::uint64_t sizeBytes = 0;      // the whole file system
};

// The room on the file system of the folder (statvfs); nothing when it cannot be asked.
std::optional<VolumeSpace> SpaceOfFolder(const std::string& folder);

// The mount point that holds the given path (the deepest mount containing it), "/" at worst.
std::string VolumeOfPath(const std::string& path);

// The folder on the volume where the disk test may create its file: the mount point when it is
// writable, else the user's home or temporary folder when they lie on that volume; empty when
// there is none.
std::string WritableFolderOnVolume(const std::string& mountPoint);

}  // namespace tarvok
