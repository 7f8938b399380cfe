/*
 * Checks RootedSystemFiles on a small tree of its own, where absolute paths are looked up below a
 * given root, and on the real /proc with the default root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system_files.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

TEST(RootedSystemFiles, ReadsListsAndMeasuresBelowItsRoot)
{
    const testing::ScratchFolder root("sysfiles");
    std::filesystem::create_directories(root / "sys/class/power_supply/AC");
    std::filesystem::create_directories(root / "sys/class/power_supply/BAT0");
    std::ofstream(root / "sys/class/power_supply/AC/online") << "1\n";
    // The root ends with a slash and each path begins with one; the doubled slash must do no harm.
    const RootedSystemFiles files(root.Path() + "/");

    EXPECT_EQ(files.Read("/sys/class/power_supply/AC/online"), "1\n");
    // The folder exists but the file does not: nullopt, which a caller can tell from an empty
    // file.
    EXPECT_EQ(files.Read("/sys/class/power_supply/BAT0/status"), std::nullopt);
    // List gives bare names in sorted order, not full paths.
    EXPECT_EQ(files.List("/sys/class/power_supply"), (std::vector<std::string>{"AC", "BAT0"}));
    EXPECT_TRUE(files.List("/proc").empty());
}

TEST(RootedSystemFiles, ReadsTheKernelsFilesToTheirEnd)
{
    // /proc files claim a size of 0.
    const RootedSystemFiles kernel;
    const std::optional<std::string> stat = kernel.Read("/proc/self/stat");
    ASSERT_TRUE(stat.has_value());
    EXPECT_NE(stat->find(')'), std::string::npos);
}

}  // namespace
}  // namespace tarvok
