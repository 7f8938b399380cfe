/*
 * Checks how a mask is split into its folder part and how everything matching a mask is deleted.
 * Each deletion test starts from a fresh work folder holding the targets, similarly named
 * neighbours and links that lead outside. It then runs one or two masks and compares what is left
 * on disk, in most cases also looking at the messages the recording host collected.
 */
#include "archive/folder_tree.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "recording_host.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;

struct MaskCase {
    std::string mask;
    std::string folder;
};

class MaskFolderOf : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskFolderOf, KeepsThePartUpToTheLastSeparator)
{
    EXPECT_EQ(MaskFolder(GetParam().mask), GetParam().folder);
}

// Both slash kinds count as separators and come out as "/": "a/b\c*" is cut after the backslash
// and gives "a/b/". A mask without a separator gives an empty folder, not ".".
INSTANTIATE_TEST_SUITE_P(Masks, MaskFolderOf,
                         ::testing::Values(MaskCase{"a/b\\c*", "a/b/"}, MaskCase{"tv9*", ""},
                                           MaskCase{"/tmp/x/*.*", "/tmp/x/"}, MaskCase{"tv9\\", "tv9/"},
                                           MaskCase{"", ""}));

// A work folder as the processor test leaves it, with neighbours that must survive.
class DeleteFolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(scratch / "work/tv9/sub/deeper");
        WriteBytes(scratch / "work/tv9.tc", Bytes("archive"));
        WriteBytes(scratch / "work/tv9/regenbogen.bmp", Bytes("picture"));
        WriteBytes(scratch / "work/tv9/sub/deeper/gogo.exe", Bytes("program"));
        // On POSIX, removing a file needs write permission on its folder, not on the file, so this
        // one has to go as well.
        fs::permissions(scratch / "work/tv9/regenbogen.bmp", fs::perms::owner_read);  // read-only
        WriteBytes(scratch / "work/other.txt", Bytes("stays"));
        WriteBytes(scratch / "work/xtv9", Bytes("stays"));
        // Outside the work folder, reachable only through links inside tv9.
        fs::create_directories(scratch / "outside/folder");
        WriteBytes(scratch / "outside/file", Bytes("linked file"));
        WriteBytes(scratch / "outside/folder/inner", Bytes("linked folder"));
        // One link to a file and one to a folder: a deletion that followed either would destroy
        // data under outside, which ExpectOutsideIntact would notice.
        fs::create_symlink(scratch / "outside/file", scratch / "work/tv9/file_link");
        fs::create_directory_symlink(scratch / "outside/folder", scratch / "work/tv9/sub/folder_link");
    }

    void ExpectOutsideIntact() const
    {
        EXPECT_EQ(ReadBytes(scratch / "outside/file"), Bytes("linked file"));
        EXPECT_EQ(ReadBytes(scratch / "outside/folder/inner"), Bytes("linked folder"));
    }

    testing::ScratchFolder scratch;
    testing::RecordingHost host;
};

TEST_F(DeleteFolderTreeTest, RemovesTheArchiveAndTheFolderButNothingElse)
{
    const testing::CurrentFolder inWork(scratch / "work");
    DeleteFolderTree("tv9*", host);
    EXPECT_FALSE(fs::exists(scratch / "work/tv9.tc"));
    // symlink_status looks at the name itself; plain exists follows links and would report a
    // dangling link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "work/tv9")));
    EXPECT_TRUE(fs::exists(scratch / "work/other.txt"));
    // "xtv9" contains the mask's text but does not begin with it, so the mask has to match from
    // the first character.
    EXPECT_TRUE(fs::exists(scratch / "work/xtv9"));
    ExpectOutsideIntact();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeleteFolderTreeTest, WorksThroughAFolderInTheMask)
{
    DeleteFolderTree(scratch / "work/tv9*", host);
    EXPECT_FALSE(fs::exists(scratch / "work/tv9"));
    EXPECT_FALSE(fs::exists(scratch / "work/tv9.tc"));
    EXPECT_TRUE(fs::exists(scratch / "work/other.txt"));
    ExpectOutsideIntact();
}

TEST_F(DeleteFolderTreeTest, RemovesAFolderLinkAsALink)
{
    // The real folder must go first, since a link cannot be created under a name in use. The match
    // itself is then a link, not just something inside a matched folder.
    fs::remove_all(scratch / "work/tv9");
    fs::create_directory_symlink(scratch / "outside/folder", scratch / "work/tv9");
    DeleteFolderTree(scratch / "work/tv9*", host);
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "work/tv9")));
    ExpectOutsideIntact();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeleteFolderTreeTest, DoesNothingWhenNothingMatches)
{
    DeleteFolderTree(scratch / "work/nothing*", host);
    // A missing folder in the mask counts as no match: no exception and no message.
    DeleteFolderTree(scratch / "no-such-folder/tv9*", host);
    EXPECT_TRUE(fs::exists(scratch / "work/tv9.tc"));
    EXPECT_TRUE(fs::exists(scratch / "work/tv9/sub/deeper/gogo.exe"));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeleteFolderTreeTest, QuestionMarkStandsForOneCharacter)
{
    DeleteFolderTree(scratch / "work/tv?.tc", host);
    EXPECT_FALSE(fs::exists(scratch / "work/tv9.tc"));
    // "tv?.tc" needs the ending too, so the folder tv9 is not matched.
    EXPECT_TRUE(fs::exists(scratch / "work/tv9"));
}

TEST_F(DeleteFolderTreeTest, KeepsDotFilesAndReportsTheFolderThatStays)
{
    // The dot file is left alone, so sub is not empty and cannot be removed, and therefore neither
    // can tv9. The remaining matches are still deleted.
    WriteBytes(scratch / "work/tv9/sub/.hidden", Bytes("dot"));
    const testing::CurrentFolder inWork(scratch / "work");
    DeleteFolderTree("tv9*", host);
    EXPECT_TRUE(fs::exists(scratch / "work/tv9/sub/.hidden"));
    EXPECT_FALSE(fs::exists(scratch / "work/tv9/regenbogen.bmp"));
    EXPECT_FALSE(fs::exists(scratch / "work/tv9.tc"));
    // The order is fixed: the inner folder is reported before the one that holds it, because a
    // folder is tried only after its contents.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Verzeichnis tv9/sub konnte nicht gelöscht werden.",
                                                       "Verzeichnis tv9 konnte nicht gelöscht werden."}));
}

}  // namespace
}  // namespace tarvok
