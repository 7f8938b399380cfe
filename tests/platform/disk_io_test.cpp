/*
 * Runs SystemDiskIo against a real scratch folder to check how disk test files are made, written,
 * read back, locked and removed. CreateTestFile gives either a file object or an error, and the
 * file lasts as long as the object, so the deletion checks reset it first. Several tests run with
 * named and unnamed files, since an unnamed one has no entry in the folder. LockingProcess plays a
 * second running test by holding a lock from another process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // Memory from aligned_alloc has to go back through free; unique_ptr's default deleter would
    // call delete.
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using AlignedBlock = std::unique_ptr<std::uint8_t, Free>;
    static AlignedBlock NewAlignedBlock()
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so kBlockBytes has to
        // stay one. Direct I/O needs the buffer's address aligned too.
        return AlignedBlock(static_cast<std::uint8_t*>(std::aligned_alloc(kDirectIoAlignment, kBlockBytes)));
    }

    static constexpr std::size_t kBlockBytes = 65536;
    // Declared before folder, which is bound to its path: members are set up in the order they are
    // declared.
    const testing::ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    AlignedBlock block = NewAlignedBlock();
};

TEST_F(DiskIoTest, WritesReadsAndDeletesItsOwnFile)
{
    for (const bool tryDirect : {true, false}) {
        for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(std::string(tryDirect ? "direct" : "written through") + (unnamed ? ", unnamed" : ", named"));
        SystemDiskIo io(tryDirect, unnamed);
        TestFileCreation creation = io.CreateTestFile(folder);
        ASSERT_TRUE(creation.file) << creation.error;
        // Direct I/O is only a try: a file system may refuse it, so nothing is expected of
        // UsesDirectIo() when it was asked for.
        if (!tryDirect) {
            EXPECT_FALSE(creation.file->UsesDirectIo());
        }
        const std::string path = creation.file->Path();
        if (unnamed) {
            // The temporary folder's file system makes unnamed files: nothing in the folder names it.
            EXPECT_EQ(path.rfind("/proc/self/fd/", 0), 0u) << path;
            EXPECT_TRUE(fs::is_empty(folder));
        } else {
            EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
            EXPECT_EQ(fs::path(path).extension(), ".file");
        }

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

        // Starts one alignment unit before the end at 3 * 65536 = 196608 and asks for 65536 bytes,
        // so the read comes back short. The offset stays aligned, as direct I/O needs.
        const IoOutcome tail = creation.file->ReadAt(3 * kBlockBytes - kDirectIoAlignment, into);
        EXPECT_EQ(tail.bytes, kDirectIoAlignment);  // the end of the file
        EXPECT_EQ(creation.file->ReadAt(5 * kBlockBytes, into).bytes, 0u);

        creation.file.reset();
        EXPECT_TRUE(fs::is_empty(folder));
        }
    }
}

TEST_F(DiskIoTest, FreshNamesNeverTouchExistingFiles)
{
    std::ofstream(folder + "/test.file") << "mine";
    SystemDiskIo io(true, false);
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
    SystemDiskIo io(true, false);
    TestFileCreation creation = io.CreateTestFile(folder);
    ASSERT_TRUE(creation.file);
    const std::string path = creation.file->Path();
    fs::remove(path);
    // The same name now belongs to a different file, so deleting by path alone would remove
    // someone else's data.
    std::ofstream(path) << "someone else's";
    creation.file.reset();
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DiskIoTest, MissingFolderReportsTheReason)
{
    for (const bool unnamed : {true, false}) {
        SystemDiskIo io(true, unnamed);
        const TestFileCreation creation = io.CreateTestFile(folder + "/missing");
        EXPECT_FALSE(creation.file);
        EXPECT_EQ(creation.error, ENOENT);
    }
}

// Holds a lock on a file in a process of its own, as the test of a running tarvok does, until the
// object goes.
class LockingProcess {
public:
    // Two pipes keep the processes in step: the child reports over the first once it has tried the
    // lock, then waits on the second until the parent closes its end. When the constructor
    // returns, the answer of Ready() is final.
    explicit LockingProcess(const std::string& path)
    {
        int locked[2], release[2];
        if (pipe(locked) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(locked[0]);
            // The child's copy of the writing end has to go, or its read below would never see the
            // end of the pipe.
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            // The lock belongs to the open file, which the child keeps open until it exits; the
            // kernel then drops the lock.
            char byte = flock(fd, LOCK_EX) == 0 ? 'L' : 'x';
            ssize_t ignored = write(locked[1], &byte, 1);
            ignored = read(release[0], &byte, 1);  // until the parent closes its end
            (void)ignored;
            // _exit skips the exit handlers and the unflushed output copied from the test process.
            _exit(0);
        }
        // With its own copy closed, the parent's read ends instead of waiting if the child dies
        // before it reports.
        close(locked[1]);
        close(release[0]);
        release_ = release[1];
        char byte = 0;
        ready_ = read(locked[0], &byte, 1) == 1 && byte == 'L';
        close(locked[0]);
    }
    ~LockingProcess()
    {
        // The close comes first: it is what lets the child end, and waiting before it would never
        // return.
        if (release_ >= 0) close(release_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
};

TEST_F(DiskIoTest, LeftoversOfEndedTestsGoAndFilesOfRunningTestsStay)
{
    // A test file of a process that was killed: nobody holds it.
    std::ofstream(folder + "/tarvok-test-a1b2c3.file") << "left over";
    // The file of a test that is still running in another process.
    const LockingProcess running(folder + "/tarvok-test-d4e5f6.file");
    ASSERT_TRUE(running.Ready());
    // What is not a test file of ours stays too: other names, a link, a pipe.
    std::ofstream(folder + "/tarvok-test-notes.txt") << "mine";
    // The names with link12 and pipe12 have the shape of a test file's name, so it is their file
    // type that has to save them.
    std::ofstream(folder + "/ziel") << "behind the link";
    fs::create_symlink(folder + "/ziel", folder + "/tarvok-test-link12.file");
    ASSERT_EQ(mkfifo((folder + "/tarvok-test-pipe12.file").c_str(), 0600), 0);

    for (const bool unnamed : {true, false}) {
        SystemDiskIo io(true, unnamed);
        TestFileCreation creation = io.CreateTestFile(folder);  // the next disk test
        ASSERT_TRUE(creation.file);
        EXPECT_FALSE(fs::exists(folder + "/tarvok-test-a1b2c3.file"));
        EXPECT_TRUE(fs::exists(folder + "/tarvok-test-d4e5f6.file"));
        EXPECT_TRUE(fs::exists(folder + "/tarvok-test-notes.txt"));
        EXPECT_TRUE(fs::is_symlink(folder + "/tarvok-test-link12.file"));
        EXPECT_TRUE(fs::exists(folder + "/ziel"));
        EXPECT_TRUE(fs::is_fifo(folder + "/tarvok-test-pipe12.file"));
        if (!unnamed) {
            // The new named file is locked while its test runs, so a test started meanwhile keeps it.
            EXPECT_EQ(RemoveLeftoverTestFiles(folder), 0);
            EXPECT_TRUE(fs::exists(creation.file->Path()));
        }
        std::ofstream(folder + "/tarvok-test-a1b2c3.file") << "left over again";
    }
    // The last pass wrote a1b2c3 anew and its own named file went with creation, so one leftover
    // is removed; the locked file, the link and the pipe do not count.
    EXPECT_EQ(RemoveLeftoverTestFiles(folder), 1);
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
