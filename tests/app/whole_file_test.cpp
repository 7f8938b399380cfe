// Output files are replaced whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "scratch_folder.h"
#include "scratch_folder.h"
#include "small_file_system.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

std::string Text(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(WholeFile, FullDiskKeepsTheOldFileOrLeavesNone)
{
    testing::ScratchFolder place("voll");
    testing::SmallFileSystem disk(place / "fs", "64k");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    const auto at = [&disk](const std::string& name) { return disk.Path() + "/" + name; };
    const std::string big(256 * 1024, 'x');

    WriteWholeFile(at("bericht.txt"), "der alte Bericht\r\n");
    EXPECT_THROW(WriteWholeFile(at("bericht.txt"), big), std::runtime_error);
    EXPECT_EQ(Text(at("bericht.txt")), "der alte Bericht\r\n");

    EXPECT_THROW(WriteWholeFile(at("neu.json"), big), std::runtime_error);
    // Neither a file of 0 bytes or a part under the name nor the temporary file beside it.
    EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"bericht.txt"});

    // Once there is room again the file is replaced.
    WriteWholeFile(at("bericht.txt"), "neu");
    EXPECT_EQ(Text(at("bericht.txt")), "neu");
}

TEST(WholeFile, ReplacedFileKeepsItsPermissionsAndLinksAreFollowed)
{
    testing::ScratchFolder folder("ganz");
    ASSERT_FALSE(folder.Path().empty());
    WriteWholeFile(folder / "r.txt", "eins");
    ASSERT_EQ(chmod((folder / "r.txt").c_str(), 0640), 0);
    fs::create_symlink("r.txt", folder / "verweis");

    WriteWholeFile(folder / "verweis", "zwei");
    EXPECT_TRUE(fs::is_symlink(folder / "verweis"));
    EXPECT_EQ(Text(folder / "r.txt"), "zwei");
    struct stat st {};
    ASSERT_EQ(stat((folder / "r.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder.Path()).size(), 2u);

    // A device is written as it is.
    EXPECT_NO_THROW(WriteWholeFile("/dev/null", "drei"));
    EXPECT_THROW(WriteWholeFile(folder / "fehlt/r.txt", "vier"), std::runtime_error);
}

}  // namespace
}  // namespace tarvok
