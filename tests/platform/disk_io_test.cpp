#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/disk_io.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

class DiskIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.empty());
        // An aligned block of 64 KiB with a recognisable content.
        std::iota(block.get(), block.get() + kBlockBytes, std::uint8_t{1});
    }

    std::span<std::uint8_t> Block() { return {block.get(), kBlockBytes}; }

    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using AlignedBlock = std::unique_ptr<std::uint8_t, Free>;
    static AlignedBlock NewAlignedBlock()
    {
        return AlignedBlock(static_cast<std::uint8_t*>(std::aligned_alloc(kDirectIoAlignment, kBlockBytes)));
    }

    static constexpr std::size_t kBlockBytes = 65536;
    const testing::ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    AlignedBlock block = NewAlignedBlock();
};

TEST_F(DiskIoTest, WritesReadsAndDeletesItsOwnFile)
{
    for (const bool tryDirect : {true, false}) {
        SystemDiskIo io(tryDirect);
        TestFileCreation creation = io.CreateTestFile(folder);
        ASSERT_TRUE(creation.file) << creation.error;
        if (!tryDirect) {
            EXPECT_FALSE(creation.file->UsesDirectIo());
        }
        const std::string path = creation.file->Path();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
        EXPECT_EQ(fs::path(path).extension(), ".file");

        for (int i = 0; i < 3; ++i) {
            const IoOutcome written = creation.file->Append(Block());
            EXPECT_EQ(written.bytes, kBlockBytes);
            EXPECT_EQ(written.error, 0);
        }
        EXPECT_EQ(fs::file_size(path), 3 * kBlockBytes);
        creation.file->DropCachedPages();

        const AlignedBlock back = NewAlignedBlock();
        const std::span<std::uint8_t> into(back.get(), kBlockBytes);
        const IoOutcome read = creation.file->ReadAt(kBlockBytes, into);
        EXPECT_EQ(read.bytes, kBlockBytes);
        EXPECT_TRUE(std::equal(into.begin(), into.end(), Block().begin()));

        const IoOutcome tail = creation.file->ReadAt(3 * kBlockBytes - kDirectIoAlignment, into);
        EXPECT_EQ(tail.bytes, kDirectIoAlignment);  // the end of the file
        EXPECT_EQ(creation.file->ReadAt(5 * kBlockBytes, into).bytes, 0u);

        creation.file.reset();
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(DiskIoTest, FreshNamesNeverTouchExistingFiles)
{
    std::ofstream(folder + "/test.file") << "mine";
    SystemDiskIo io;
    TestFileCreation first = io.CreateTestFile(folder);
    TestFileCreation second = io.CreateTestFile(folder + "/");
    ASSERT_TRUE(first.file && second.file);
    EXPECT_NE(first.file->Path(), second.file->Path());
    first.file.reset();
    second.file.reset();
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), fs::directory_iterator()),
              std::vector<fs::path>{fs::path(folder) / "test.file"});
}

TEST_F(DiskIoTest, AFileThatReplacedOursIsNotDeleted)
{
    SystemDiskIo io;
    TestFileCreation creation = io.CreateTestFile(folder);
    ASSERT_TRUE(creation.file);
    const std::string path = creation.file->Path();
    fs::remove(path);
    std::ofstream(path) << "someone else's";
    creation.file.reset();
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DiskIoTest, MissingFolderReportsTheReason)
{
    SystemDiskIo io;
    const TestFileCreation creation = io.CreateTestFile(folder + "/missing");
    EXPECT_FALSE(creation.file);
    EXPECT_EQ(creation.error, ENOENT);
}

TEST(DiskIo, NoSpaceErrors)
{
    EXPECT_TRUE(IsNoSpaceError(ENOSPC));
    EXPECT_TRUE(IsNoSpaceError(EDQUOT));
    EXPECT_FALSE(IsNoSpaceError(EACCES));
    EXPECT_FALSE(IsNoSpaceError(0));
}

}  // namespace
}  // namespace tarvok
