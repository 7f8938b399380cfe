/*
 * Builds archives in memory with the archive writer, unpacks them with tcarc into a scratch folder
 * and compares the resulting files. The ExtractArchive fixture carries the shared steps, and
 * parameterised suites derived from it repeat tests for three archive forms, for target spellings
 * and for broken inputs. Failure shows in two ways that the tests keep apart: ExtractOk stays
 * false, or damaged zlib data raises EDecompressionError. The recording host shows whether a
 * message was given along the way.
 */
#include "archive/tcarc.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/zlib_buffer.h"
#include "platform/file_names.h"
#include "recording_host.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;
using Archive = std::vector<std::uint8_t>;

// i * 7 alone would repeat every 256 bytes; mixing in i >> 8 makes neighbouring stretches differ,
// so misplaced blocks are noticed. With salt 1, byte 0 is 1 and byte 256 is 0. The salt keeps the
// files distinct.
std::vector<std::uint8_t> Content(std::size_t size, std::uint8_t salt)
{
    std::vector<std::uint8_t> content(size);
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<std::uint8_t>((i * 7 + salt) ^ (i >> 8));
    return content;
}

// Built once on first use. Order matters: folders come before their contents, and a later test
// picks gogo.exe by index 4. With 4096-byte blocks the 70,000-byte picture needs 18 blocks, the
// last holding 368 bytes.
const std::vector<ArchiveItem>& SampleItems()
{
    static const std::vector<ArchiveItem> items{
        {"tv9", true, {}},
        {"tv9\\regenbogen.bmp", false, Content(70'000, 1)},  // several blocks in the per-entry forms
        {"tv9\\leer.txt", false, {}},
        {"tv9\\sub", true, {}},
        {"tv9\\sub\\gogo.exe", false, Content(3000, 2)},
    };
    return items;
}

class ExtractArchive : public ::testing::Test {
protected:
    // Writes the archive into the scratch folder and unpacks it into target.
    bool Extract(const Archive& archive, const std::string& target)
    {
        // A fresh extractor for each call keeps an earlier ExtractOk from carrying over.
        // Exceptions pass straight through, so a test that expects one has to drive its own tcarc.
        WriteBytes(scratch / "test.tc", archive);
        tcarc extractor(host);
        extractor.SetArchive(scratch / "test.tc");
        extractor.ExtractArchive(target);
        return extractor.ExtractOk;
    }

    // Only the path; each test creates the folder itself, or deliberately leaves that out.
    std::string Target() const { return scratch / "out"; }

    void ExpectSampleFilesIn(const std::string& folder) const
    {
        for (const ArchiveItem& item : SampleItems()) {
            std::string path = item.name;
            // Archive names use backslashes, while the unpacked files lie under "/" paths.
            std::replace(path.begin(), path.end(), '\\', '/');
            if (item.folder)
                EXPECT_TRUE(fs::is_directory(folder + "/" + path)) << path;
            else
                EXPECT_EQ(ReadBytes(folder + "/" + path), item.content) << path;
        }
    }

    testing::ScratchFolder scratch;
    testing::RecordingHost host;
};

// The writer is a plain function pointer, which the table's lambdas convert to because they
// capture nothing. The name becomes part of the test name, so only letters, digits and underscores
// fit.
struct Form {
    const char* name;
    Archive (*write)(std::span<const ArchiveItem>);
};

const Form Forms[] = {
    {"whole", [](std::span<const ArchiveItem> items) { return WriteWholeArchive(items); }},
    {"zlib_blocks", [](std::span<const ArchiveItem> items) { return WritePerEntryArchive(items, ZlibFileEntry, 4096); }},
    {"lzrw_blocks", [](std::span<const ArchiveItem> items) { return WritePerEntryArchive(items, LzrwFileEntry); }},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class EveryForm : public ExtractArchive, public ::testing::WithParamInterface<Form> {};

TEST_P(EveryForm, UnpacksEveryEntryWithItsContent)
{
    fs::create_directory(Target());
    ASSERT_TRUE(Extract(GetParam().write(SampleItems()), Target()));
    ExpectSampleFilesIn(Target());
    EXPECT_TRUE(host.calls.empty());
    // The program in the archive can be run; the pictures are plain files.
    EXPECT_EQ(::access((Target() + "/tv9/sub/gogo.exe").c_str(), X_OK), 0);
    EXPECT_NE(::access((Target() + "/tv9/regenbogen.bmp").c_str(), X_OK), 0);
}

TEST_P(EveryForm, RefusesNamesThatWouldLeaveTheTarget)
{
    // Climbing and absolute names in both slash styles. From out, "..\evil" and "tv9\..\..\evil"
    // both end at evil in the scratch folder. tv9 is created first because a path through tv9/..
    // resolves only if tv9 exists; otherwise the write could fail for that reason alone.
    for (const std::string name : {"..\\evil", "tv9\\..\\..\\evil", "\\tmp\\evil", "/evil", "tv9/../../evil"}) {
        SCOPED_TRACE(name);
        fs::create_directories(scratch / "out/tv9");
        const std::vector<ArchiveItem> items{{name, false, Bytes("gotcha")}};
        EXPECT_FALSE(Extract(GetParam().write(items), Target()));
        EXPECT_FALSE(fs::exists(scratch / "evil"));
        EXPECT_FALSE(fs::exists("/evil"));
    }
}

TEST_P(EveryForm, DoesNotWriteThroughALinkInsideTheTarget)
{
    fs::create_directories(Target());
    fs::create_directory(scratch / "elsewhere");
    // Two different traps: a folder link in the middle of the path (tv9\x.bmp) and a link as the
    // final name (victim). Checking only the last component would miss the first.
    fs::create_directory_symlink(scratch / "elsewhere", scratch / "out/tv9");
    WriteBytes(scratch / "elsewhere/victim", Bytes("keep"));
    fs::create_symlink(scratch / "elsewhere/victim", scratch / "out/victim");

    for (const std::string name : {"tv9\\x.bmp", "victim"}) {
        SCOPED_TRACE(name);
        const std::vector<ArchiveItem> items{{name, false, Bytes("gotcha")}};
        EXPECT_FALSE(Extract(GetParam().write(items), Target()));
    }
    EXPECT_FALSE(fs::exists(scratch / "elsewhere/x.bmp"));
    EXPECT_EQ(ReadBytes(scratch / "elsewhere/victim"), Bytes("keep"));
}

TEST_P(EveryForm, FailsWhenTheArchiveIsMissing)
{
    tcarc extractor(host);
    extractor.SetArchive(scratch / "missing.tc");
    extractor.ExtractArchive(Target());
    // A missing archive is reported through ExtractOk alone, without exception or message.
    EXPECT_FALSE(extractor.ExtractOk);
    EXPECT_TRUE(host.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm, ::testing::ValuesIn(Forms), [](const auto& testCase) { return std::string(testCase.param.name); });

// The target "dir", "dir/" and "" (the current directory) all put a file at dir/tv9/...
class TargetSpelling : public ExtractArchive, public ::testing::WithParamInterface<std::string> {};

TEST_P(TargetSpelling, PutsTheFilesAtTheSamePlace)
{
    fs::create_directory(Target());
    // An empty target means the current folder, so that case runs inside out; "out" and "out/" are
    // relative and need the scratch folder. The object must outlive the Extract call, which
    // resolves the target.
    const testing::CurrentFolder inTarget(GetParam().empty() ? Target() : scratch.Path());
    const std::vector<ArchiveItem> items{{"tv9", true, {}}, {"tv9\\spark2.bmp", false, Bytes("glow")}};
    ASSERT_TRUE(Extract(WriteWholeArchive(items), GetParam()));
    EXPECT_EQ(ReadBytes(Target() + "/tv9/spark2.bmp"), Bytes("glow"));
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetSpelling, ::testing::Values("out", "out/", ""));

TEST_F(ExtractArchive, EmptyWholeArchiveExtractsNothingAndSucceeds)
{
    fs::create_directory(Target());
    EXPECT_TRUE(Extract(WriteWholeArchive({}), Target()));
    EXPECT_TRUE(fs::is_empty(Target()));
}

TEST_F(ExtractArchive, WholeArchiveOverAnExistingFolderSucceeds)
{
    fs::create_directory(Target());
    const Archive archive = WriteWholeArchive(SampleItems());
    ASSERT_TRUE(Extract(archive, Target()));
    // The second pass meets existing folders and a file with other content. In this form existing
    // folders are no error, and the old file is replaced completely.
    WriteBytes(Target() + "/tv9/regenbogen.bmp", Bytes("older and shorter"));
    EXPECT_TRUE(Extract(archive, Target()));
    ExpectSampleFilesIn(Target());
}

TEST_F(ExtractArchive, WholeArchiveGoesOnPastAFileItCannotWriteButFails)
{
    fs::create_directories(Target() + "/tv9/regenbogen.bmp");  // a folder where the file should go
    EXPECT_FALSE(Extract(WriteWholeArchive(SampleItems()), Target()));
    // gogo.exe comes after the blocked picture in the item list, so its content proves that
    // unpacking went on although the result is failure.
    EXPECT_EQ(ReadBytes(Target() + "/tv9/sub/gogo.exe"), SampleItems()[4].content);
}

// In the per-entry forms an already existing folder takes effect only when another entry follows:
// extraction then stops before a.bmp is written. The next test shows that the same entry at the
// end still counts as success.
TEST_F(ExtractArchive, PerEntryArchiveFailsAtTheEntryAfterAnExistingFolder)
{
    fs::create_directories(Target() + "/tv9");
    const std::vector<ArchiveItem> items{{"tv9", true, {}}, {"tv9\\a.bmp", false, Bytes("abc")}};
    EXPECT_FALSE(Extract(WritePerEntryArchive(items, ZlibFileEntry), Target()));
    EXPECT_FALSE(fs::exists(Target() + "/tv9/a.bmp"));
}

TEST_F(ExtractArchive, PerEntryArchiveEndingWithAnExistingFolderSucceeds)
{
    fs::create_directories(Target() + "/tv9");
    const std::vector<ArchiveItem> items{{"tv9", true, {}}};
    EXPECT_TRUE(Extract(WritePerEntryArchive(items, LzrwFileEntry), Target()));
}

// Even without any block to write, the file itself must be created.
TEST_F(ExtractArchive, PerEntryFileWithNoBlocksIsEmpty)
{
    fs::create_directory(Target());
    // Type 2, name "e", block count 0.
    EXPECT_TRUE(Extract(Archive{ZlibFileEntry, 1, 'e', 0, 0}, Target()));
    ASSERT_TRUE(fs::exists(Target() + "/e"));
    EXPECT_EQ(fs::file_size(Target() + "/e"), 0u);
}

TEST_F(ExtractArchive, CorruptOrTruncatedZlibDataIsRaised)
{
    fs::create_directory(Target());
    Archive whole = WriteWholeArchive(SampleItems());
    // Copied before the damage below, so this archive is only truncated. The other one gets a
    // changed byte in the middle and another at its end.
    Archive cut = whole;
    cut.resize(cut.size() / 2);
    whole[whole.size() / 2] ^= 0x5A;
    whole.back() ^= 0x01;
    Archive perEntry = WritePerEntryArchive(SampleItems(), ZlibFileEntry, 4096);
    // The last item is gogo.exe, whose 3000 bytes fit one 4096-byte block, so the changed byte
    // lies in that block's zlib data.
    perEntry[perEntry.size() - 10] ^= 0xFF;

    for (const Archive& archive : {whole, cut, perEntry}) {
        WriteBytes(scratch / "bad.tc", archive);
        // Not done through Extract, because ExtractOk must still be readable after the exception.
        tcarc extractor(host);
        extractor.SetArchive(scratch / "bad.tc");
        EXPECT_THROW(extractor.ExtractArchive(Target()), EDecompressionError);
        EXPECT_FALSE(extractor.ExtractOk);
    }
}

struct BrokenArchive {
    const char* what;
    Archive bytes;
};

// Structural damage, unlike damaged zlib data, must end in a false result; an exception would
// leave Extract and fail the test.
class BrokenPerEntryArchive : public ExtractArchive, public ::testing::WithParamInterface<BrokenArchive> {};

TEST_P(BrokenPerEntryArchive, FailsWithoutAMessage)
{
    fs::create_directory(Target());
    EXPECT_FALSE(Extract(GetParam().bytes, Target()));
    EXPECT_TRUE(host.calls.empty());
}

Archive CutInsideABlock()
{
    Archive archive = WritePerEntryArchive(SampleItems(), LzrwFileEntry, 1000);
    // Cuts from the end, where the data of the last item lies.
    archive.resize(archive.size() - 500);
    return archive;
}

Archive LongName()
{
    // The length byte could announce up to 255, but a name of 100 bytes is already refused.
    Archive archive{DirectoryEntry, 100};
    archive.insert(archive.end(), 100, 'n');
    return archive;
}

// An entry is a type byte, a name length, the name, then for files a 16-bit block count and a
// 16-bit length before each block, low byte first. So 0x02 0x78 announces 0x7802 = 30722 bytes.
// The malformed LZRW block is 5 bytes long and asks for a copy before anything was produced. The
// whole-archive marker is valid only as the first byte of an archive.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPerEntryArchive,
    ::testing::Values(BrokenArchive{"cut_inside_a_block", CutInsideABlock()},
                      BrokenArchive{"cut_inside_a_name", Archive{DirectoryEntry, 5, 't', 'v'}},
                      BrokenArchive{"cut_before_the_block_count", Archive{LzrwFileEntry, 1, 'f'}},
                      BrokenArchive{"malformed_lzrw_block", Archive{LzrwFileEntry, 1, 'f', 1, 0, 5, 0, 0x40, 0x80, 0x00, 0x00, 0x10}},
                      BrokenArchive{"stored_block_too_long", Archive{LzrwFileEntry, 1, 'f', 1, 0, 0x02, 0x78, 0x80}},
                      BrokenArchive{"unknown_entry_type", Archive{7, 1, 'f', 0, 0}},
                      BrokenArchive{"zlib_marker_after_the_start", Archive{DirectoryEntry, 1, 'd', WholeArchiveZlib, 1, 'x'}},
                      BrokenArchive{"name_of_100_bytes", LongName()},
                      BrokenArchive{"empty_name", Archive{DirectoryEntry, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(ExtractArchive, ZlibBlockThatDecodesPastTheBlockBufferFails)
{
    fs::create_directory(Target());
    // One byte more than 28672, so the valid stream fails on its decoded size alone.
    const std::vector<std::uint8_t> packed = DeflateBuffer(std::vector<std::uint8_t>(28673, 'x'));
    Archive archive{ZlibFileEntry, 1, 'f', 1, 0, static_cast<std::uint8_t>(packed.size()),
                    static_cast<std::uint8_t>(packed.size() >> 8)};
    archive.insert(archive.end(), packed.begin(), packed.end());
    EXPECT_FALSE(Extract(archive, Target()));
}

TEST_F(ExtractArchive, ZlibBlockOfAHugeOutputFailsAfterOneBlockBuffer)
{
    // 3 KB that decode to 3 MB: the extractor gives up past its block buffer, so it never meets
    // the damaged checksum at the stream's end (nor spends the time to inflate all of it).
    fs::create_directory(Target());
    std::vector<std::uint8_t> packed = DeflateBuffer(std::vector<std::uint8_t>(3'000'000, 0));
    packed.back() ^= 0x01;
    // Makes sure the packed block is not refused for its stored length, which would let the test
    // pass for the wrong reason.
    ASSERT_LE(packed.size(), MaxStoredBlockLength);
    Archive archive{ZlibFileEntry, 1, 'f', 1, 0, static_cast<std::uint8_t>(packed.size()),
                    static_cast<std::uint8_t>(packed.size() >> 8)};
    archive.insert(archive.end(), packed.begin(), packed.end());
    // Reaching the damaged checksum would raise EDecompressionError, so a plain false shows that
    // decoding stopped earlier.
    EXPECT_FALSE(Extract(archive, Target()));
}

TEST_F(ExtractArchive, PictureNamesAreFoundWithoutRegardToCase)
{
    fs::create_directory(Target());
    ASSERT_TRUE(Extract(WriteWholeArchive(SampleItems()), Target()));
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(ResolvePathIgnoringCase(Target() + "/tv9/Regenbogen.bmp"), Target() + "/tv9/regenbogen.bmp");
}

}  // namespace
}  // namespace tarvok
