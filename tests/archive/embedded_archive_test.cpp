#include "archive/embedded_archive.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/archive_listing.h"
#include "archive/folder_tree.h"
#include "archive/tcarc.h"
#include "recording_host.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

std::uint32_t Field(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Runs a fixed command line and collects what it writes on both output streams; returns the
// wait status.
int RunCapturingOutput(const std::string& command, std::string& output)
{
    FILE* const pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    return ::pclose(pipe);
}

// An uncompressed 24-bit BMP with a 40-byte info header and the given size.
void ExpectBmp(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> bmp = ReadBytes(path);
    ASSERT_EQ(bmp.size(), 54 + width * height * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Field(bmp, 2, 4), bmp.size());
    EXPECT_EQ(Field(bmp, 10, 4), 54u);  // pixels right after the headers
    EXPECT_EQ(Field(bmp, 14, 4), 40u);
    EXPECT_EQ(Field(bmp, 18, 4), width);
    EXPECT_EQ(Field(bmp, 22, 4), height);
    EXPECT_EQ(Field(bmp, 28, 2), 24u);
    EXPECT_EQ(Field(bmp, 30, 4), 0u);  // no compression
}

TEST(EmbeddedArchive, HoldsTheFolderAndFourFilesInOrder)
{
    const ArchiveListing listing = ListArchive(EmbeddedArchiveBytes());
    EXPECT_TRUE(listing.wholeArchive);
    std::vector<std::string> names;
    for (const ArchiveEntryInfo& entry : listing.entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tv9", "tv9\\regenbogen.bmp", "tv9\\Orion-Nebel.bmp", "tv9\\gogo.exe",
                                               "tv9\\spark2.bmp"}));
}

TEST(EmbeddedArchive, IsSavedByteForByte)
{
    const testing::ScratchFolder scratch;
    SaveEmbeddedArchive(scratch / "tv9.tc");
    const std::span<const std::uint8_t> embedded = EmbeddedArchiveBytes();
    EXPECT_EQ(ReadBytes(scratch / "tv9.tc"), std::vector<std::uint8_t>(embedded.begin(), embedded.end()));
    // Saving again replaces the file rather than adding to it.
    SaveEmbeddedArchive(scratch / "tv9.tc");
    EXPECT_EQ(fs::file_size(scratch / "tv9.tc"), embedded.size());
}

TEST(EmbeddedArchive, SavingIntoAMissingFolderThrows)
{
    const testing::ScratchFolder scratch;
    EXPECT_THROW(SaveEmbeddedArchive(scratch / "missing/tv9.tc"), std::runtime_error);
}

TEST(EmbeddedArchive, SavingNeverFollowsALinkPlantedUnderItsName)
{
    const testing::ScratchFolder scratch;
    {
        std::ofstream victim(scratch / "victim.txt");
        victim << "keep me";
    }
    fs::create_symlink(scratch / "victim.txt", scratch / "tv9.tc");
    EXPECT_THROW(SaveEmbeddedArchive(scratch / "tv9.tc"), std::runtime_error);
    EXPECT_EQ(ReadBytes(scratch / "victim.txt"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

// The processor test's round: save, unpack (twice, as after an earlier test that stopped early),
// use the files, run the encoder, delete everything.
TEST(EmbeddedArchive, UnpacksToFilesTheProcessorTestCanUse)
{
    const testing::ScratchFolder scratch;
    const testing::CurrentFolder inWork(scratch.Path());
    testing::RecordingHost host;

    SaveEmbeddedArchive("tv9.tc");
    tcarc first(host);
    first.SetArchive("tv9.tc");
    first.ExtractArchive("");
    ASSERT_TRUE(first.ExtractOk);
    const std::vector<std::uint8_t> encoder = ReadBytes("tv9/gogo.exe");
    tcarc second(host);
    second.SetArchive("tv9.tc");
    second.ExtractArchive("");
    ASSERT_TRUE(second.ExtractOk);
    EXPECT_EQ(ReadBytes("tv9/gogo.exe"), encoder);

    ExpectBmp("tv9/regenbogen.bmp", 320, 240);
    ExpectBmp("tv9/Orion-Nebel.bmp", 320, 240);
    ExpectBmp("tv9/spark2.bmp", 256, 256);

    // The encoder runs its test quietly and succeeds.
    std::string output;
    const int status = RunCapturingOutput("tv9/gogo.exe -test -silent", output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(output, "");

    DeleteFolderTree("tv9*", host);
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace tarvok
