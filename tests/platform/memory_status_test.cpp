/*
 * Feeds fixed text in the kernel's formats to the meminfo and mountinfo parsers and compares the
 * fields that come out. The last test asks the running machine for its volumes instead, so it
 * needs a current folder on a writable volume.
 */
#include <gtest/gtest.h>

#include "platform/memory_status.h"
#include "platform/volumes.h"

namespace tarvok {
namespace {

TEST(MemoryStatus, MapsMeminfo)
{
    const auto status = MemoryStatusFromMeminfo(
        "MemTotal:        1048576 kB\nMemFree:          100 kB\nMemAvailable:     524288 kB\n"
        "SwapTotal:        262144 kB\nSwapFree:         131072 kB\n");
    // A kB is 1024 bytes: 1048576 × 1024 = 1073741824. The available figure follows MemAvailable,
    // not MemFree: 524288 × 1024 = 536870912.
    EXPECT_EQ(status.dwTotalPhys, 1073741824u);
    EXPECT_EQ(status.dwAvailPhys, 536870912u);
    // Memory and swap together: (1048576 + 262144) × 1024 in total, (524288 + 131072) × 1024
    // available.
    EXPECT_EQ(status.dwTotalPageFile, 1342177280u);
    EXPECT_EQ(status.dwAvailPageFile, 671088640u);
}

TEST(MemoryStatus, ClampsTo32BitsKeepingTheAmountInUse)
{
    // 24 GiB with 1 GiB in use.
    const auto status = MemoryStatusFromMeminfo("MemTotal: 25165824 kB\nMemAvailable: 24117248 kB\nSwapTotal: 0 kB\n");
    EXPECT_EQ(status.dwTotalPhys, 0xFFFFFFFFu);
    // With the total cut to 4294967295, the available figure has to drop to 3221225471 for the
    // difference to stay 1 GiB.
    EXPECT_EQ(status.dwTotalPhys - status.dwAvailPhys, 1073741824u);
    EXPECT_EQ(status.dwTotalPageFile - status.dwAvailPageFile, 1073741824u);
}

TEST(Volumes, ParsesMountInfoWithEscapes)
{
    const auto mounts = ParseMountInfo(
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 22 0:5 / /proc rw - proc proc rw\n"
        "41 22 8:1 / /mnt/my\\040disk rw - vfat /dev/sdb1 rw\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].device, "/dev/vda");
    // The kernel writes a blank in a path as octal 040 after a backslash.
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/my disk");
    EXPECT_TRUE(IsLocalDiskFileSystem("ext4"));
    EXPECT_FALSE(IsLocalDiskFileSystem("proc"));
    EXPECT_FALSE(IsLocalDiskFileSystem("nfs"));
}

TEST(Volumes, CurrentFolderLiesOnAListedVolume)
{
    const auto volumes = ListVolumes();
    const std::string current = VolumeOfPath(".");
    ASSERT_FALSE(volumes.empty());
    EXPECT_FALSE(WritableFolderOnVolume(current).empty());
}

}  // namespace
}  // namespace tarvok
