/*
 * Works out which mounted file systems can take a test file and how much room they have. The mount
 * table is read afresh from /proc/self/mountinfo, parsed into entries and then matched against
 * paths, the longest matching mount point winning. Listing the volumes and picking a folder on one
 * apply the same tests, so a listed volume has a folder to offer as long as mounts, permissions
 * and environment stay the same.
 */
#include "platform/volumes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tarvok {
namespace {

// mountinfo escapes blanks and a few other characters as \ooo.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\040" becomes 0*64 + 4*8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is kept as it is.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A file that cannot be opened gives an empty text, hence no mounts: ListVolumes is then empty and
// DeepestMount answers "/".
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool IsWritableFolder(const std::string& path)
{
    struct stat st {};
    // Creating a file in a folder takes both write and search permission, hence W_OK and X_OK.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string();
}

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

std::vector<MountEntry> CurrentMounts() { return ParseMountInfo(ReadFile("/proc/self/mountinfo")); }

std::string DeepestMount(const std::vector<MountEntry>& mounts, const std::string& path)
{
    std::error_code ec;
    // Links are resolved first, so a path counts for the volume it really lies on; a tail that
    // does not exist yet is allowed. On an error the path is compared as given.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    const std::string target = ec ? path : canonical.string();
    std::string best = "/";
    for (const MountEntry& m : mounts) {
        const std::string& mp = m.mountPoint;
        // The slash after the prefix keeps "/homework" from counting as inside "/home". "/"
        // already ends in that slash, so it is exempt.
        const bool inside = target == mp || (target.rfind(mp, 0) == 0 && (mp == "/" || target[mp.size()] == '/'));
        if (inside && mp.size() > best.size()) best = mp;
    }
    return best;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view mountinfo)
{
    std::vector<MountEntry> entries;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::istringstream fields(line);
        std::vector<std::string> words;
        std::string word;
        while (fields >> word) words.push_back(word);
        // The number of optional fields varies, so type and source are found from the lone "-".
        // The distance counts the dash itself: 3 means dash, type and source are there.
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || std::distance(dash, words.end()) < 3) continue;
        // Unescaped only after the split, or a blank in a mount point would break it into two
        // words.
        entries.push_back({Unescape(words[4]), *(dash + 1), Unescape(*(dash + 2))});
    }
    return entries;
}

bool IsLocalDiskFileSystem(std::string_view fsType)
{
    static constexpr std::array<std::string_view, 14> kLocal = {
        "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs", "vfat", "exfat", "ntfs", "ntfs3", "zfs", "bcachefs"};
    return std::find(kLocal.begin(), kLocal.end(), fsType) != kLocal.end() || fsType == "fuseblk" ||
           fsType == "overlay" || fsType == "hfsplus";
}

std::optional<VolumeSpace> SpaceOfFolder(const std::string& folder)
{
    struct statvfs figures {};
    if (::statvfs(folder.c_str(), &figures) != 0) return std::nullopt;
    // statvfs counts blocks in f_frsize units; f_bsize stands in when that is 0.
    const std::uint64_t unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
    return VolumeSpace{static_cast<std::uint64_t>(figures.f_bavail) * unit, static_cast<std::uint64_t>(figures.f_blocks) * unit};
}

std::string VolumeOfPath(const std::string& path) { return DeepestMount(CurrentMounts(), path); }

std::string WritableFolderOnVolume(const std::string& mountPoint)
{
    if (IsWritableFolder(mountPoint)) return mountPoint;
    const auto mounts = CurrentMounts();
    for (const std::string& candidate : {HomeFolder(), TempFolder()}) {
        // The mount point must be spelled as in mountinfo: "/home/" would not equal the "/home"
        // found here. A home folder on a mount of its own does not count for the volume above it.
        if (IsWritableFolder(candidate) && DeepestMount(mounts, candidate) == mountPoint) return candidate;
    }
    return {};
}

std::vector<Volume> ListVolumes()
{
    const auto mounts = CurrentMounts();
    std::vector<Volume> volumes;
    for (const MountEntry& m : mounts) {
        if (!IsLocalDiskFileSystem(m.fsType)) continue;
        // Of several mounts on one mount point, the first one added stays.
        if (std::any_of(volumes.begin(), volumes.end(), [&](const Volume& v) { return v.mountPoint == m.mountPoint; })) continue;
        bool usable = IsWritableFolder(m.mountPoint);
        for (const std::string& candidate : {HomeFolder(), TempFolder()}) {
            usable = usable || (IsWritableFolder(candidate) && DeepestMount(mounts, candidate) == m.mountPoint);
        }
        if (usable) volumes.push_back({m.mountPoint, m.device, m.fsType});
    }
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}

}  // namespace tarvok
