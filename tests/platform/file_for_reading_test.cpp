/*
 * Checks that reading does not get stuck on files that are not regular ones, and that the reason
 * for a refusal is reported. Special files go through FileForReading, ReadWholeFileText and
 * RootedSystemFiles; reads that could block or go on without end run under ExpectDoneWithin, so
 * that a hang becomes a failure. The German texts are compared word for word, so a change to one
 * of them has to be made here as well.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "deadline.h"
#include "platform/file_descriptor.h"
#include "platform/file_for_reading.h"
#include "platform/system_files.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

using testing::ExpectDoneWithin;

// A listening Unix socket at the path, as a hostile tree could hold one.
FileDescriptor SocketAt(const std::string& path)
{
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file at the path. If it fails, the -1 makes the result invalid,
    // which the caller asserts on.
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return FileDescriptor(-1);
    return socket;
}

TEST(FileForReading, AFifoADeviceASocketAndAFolderAreNamedAndNeverWaitedOn)
{
    const testing::ScratchFolder root("special");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    const FileDescriptor socket = SocketAt(root / "socket");
    ASSERT_TRUE(socket.Valid());
    std::filesystem::create_directory(root / "folder");
    struct Case {
        std::string path;
        std::string kind;
    };
    // /dev/zero stands for the devices: it never ends, so reading it whole would not finish.
    const Case cases[] = {{root / "fifo", "eine FIFO (benannte Pipe)"},
                          {"/dev/zero", "eine Gerätedatei"},
                          {root / "socket", "ein Socket"},
                          {root / "folder", "ein Ordner"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child with a deadline: an open() that waits for a FIFO's writer fails the test.
        ExpectDoneWithin(10, [&] {
            const FileForReading file(c.path);
            const WholeFileText whole = ReadWholeFileText(c.path, 1024);
            // The checks are joined into one result because a failed EXPECT in a child process
            // would not be counted in this one.
            return !file.Opened() && file.SpecialKind() == c.kind && file.Why() == "keine gewöhnliche Datei, sondern " + c.kind &&
                   !whole.text && whole.specialKind == c.kind;
        });
    }
}

TEST(FileForReading, ReadsARegularFileAndNamesAMissingOneByItsError)
{
    const testing::ScratchFolder root("regular");
    std::ofstream(root / "plain") << "42\n";
    EXPECT_EQ(ReadWholeFileText(root / "plain", 1024).text, "42\n");
    // The file is 3 bytes long with its newline, one more than the limit of 2.
    EXPECT_TRUE(ReadWholeFileText(root / "plain", 2).tooLarge);
    const FileForReading missing(root / "missing");
    EXPECT_FALSE(missing.Opened());
    EXPECT_EQ(missing.Error(), ENOENT);
    EXPECT_TRUE(missing.SpecialKind().empty());
}

TEST(RootedSystemFiles, PassesOverAFifoOrDeviceBelowItsRootAndNamesIt)
{
    const testing::ScratchFolder root("sysfifo");
    std::filesystem::create_directories(root / "proc");
    ASSERT_EQ(::mkfifo((root / "proc/stat").c_str(), 0600), 0);
    // The link leads out of the root, and it is still the target's kind that is named.
    ASSERT_EQ(::symlink("/dev/zero", (root / "proc/cpuinfo").c_str()), 0);
    std::filesystem::create_directories(root / "sys/folder");
    const RootedSystemFiles files(root.Path());
    ExpectDoneWithin(10, [&] { return !files.Read("/proc/stat") && !files.Read("/proc/cpuinfo"); });
    EXPECT_EQ(files.SpecialKind("/proc/stat"), "eine FIFO (benannte Pipe)");
    EXPECT_EQ(files.SpecialKind("/proc/cpuinfo"), "eine Gerätedatei");
    // A folder or a missing file is no special file: just one that cannot be read.
    EXPECT_EQ(files.SpecialKind("/sys/folder"), "");
    EXPECT_EQ(files.SpecialKind("/sys/missing"), "");
}

}  // namespace
}  // namespace tarvok
