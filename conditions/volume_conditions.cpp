// The disk test's volume: its kind of file system.
#include <algorithm>
#include <array>

#include "conditions/condition_checks.h"
#include "platform/volumes.h"

namespace tarvok {
namespace {

constexpr std::array<std::string_view, 2> kRamFileSystems = {"tmpfs", "ramfs"};
constexpr std::array<std::string_view, 15> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "virtiofs",
    "fuse.sshfs", "fuse.s3fs", "fuse.rclone", "fuse.glusterfs"};

// Compares whole names, so "nfs" does not cover "nfs4" and each variant needs its own entry.
template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The mount that holds the folder: the deepest mount point the path lies in.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, const std::string& folder)
{
    // Points into the caller's vector, so the result is valid only as long as mounts is neither
    // changed nor destroyed.
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        const std::string& point = mount.mountPoint;
        // The character after the prefix must be a slash: "/mnt/a" holds "/mnt/a/x" but not
        // "/mnt/ab". The index is in range, because equal paths are settled first and a longer
        // folder remains. The root needs its own case, as its slash is already part of the prefix.
        const bool inside = folder == point || (folder.starts_with(point) && (point == "/" || folder[point.size()] == '/'));
        // With equal lengths the later entry wins, since a mount placed over another at the same
        // point hides the earlier one.
        if (inside && (best == nullptr || point.size() >= best->mountPoint.size())) best = &mount;
    }
    return best;
}

}  // namespace

std::optional<Finding> VolumeKindFinding(const SystemFiles& files, const std::string& folder)
{
    const auto mountinfo = files.Read("/proc/self/mountinfo");
    if (!mountinfo || folder.empty()) return std::nullopt;
    const std::vector<MountEntry> mounts = ParseMountInfo(*mountinfo);
    const MountEntry* mount = MountHolding(mounts, folder);
    // The comparison works on the path's text, so a relative folder lies in no mount point and
    // gives no finding.
    if (mount == nullptr) return std::nullopt;
    const std::string where = "Das Laufwerk „" + mount->mountPoint + "“ (" + mount->fsType + ")";
    if (OneOf(kRamFileSystems, mount->fsType)) {
        return Finding{"ram-volume", Severity::Warning,
                       where + " liegt im Arbeitsspeicher: Der Festplatten-Test misst dann den RAM, nicht die Festplatte."};
    }
    if (OneOf(kNetworkFileSystems, mount->fsType)) {
        return Finding{"network-volume", Severity::Warning,
                       where + " ist ein Netzlaufwerk: Der Festplatten-Test misst dann die Verbindung, nicht die Festplatte."};
    }
    return std::nullopt;
}

}  // namespace tarvok
