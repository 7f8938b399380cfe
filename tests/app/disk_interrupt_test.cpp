// The real program's disk test on an ext4 drive of its own, with the memory figures of a machine
// with 20 MiB (four blocks of 10 MiB) from a /proc/meminfo that only the child sees: ended by
// real signals on a drive with room for the file and the 1 GiB the test leaves free (a sparse
// image), and refused on a drive without it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "loop_ext4.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

using ChildEnd = testing::ProgramEnd;

class RealDiskTest : public ::testing::Test {
protected:
    explicit RealDiskTest(int driveMebibytes) : drive_(driveMebibytes, "abbruch") {}

    void SetUp() override
    {
        if (drive_.Path().empty()) GTEST_SKIP() << drive_.SkipReason();
        std::ofstream(scratch_ / "meminfo") << "MemTotal:          20480 kB\nMemFree:           12288 kB\n"
                                               "MemAvailable:      16384 kB\nSwapTotal:             0 kB\nSwapFree:              0 kB\n";
    }

    // Runs tarvok --run disk on the drive and sends the signal once standard error shows the
    // caption; 0 sends none.
    ChildEnd RunDiskTest(const std::string& caption, int signal)
    {
        testing::ProgramRun run;
        run.arguments = {"--run", "disk", "--drive", drive_.Path(), "--precision", "3", "--db", Store()};
        run.environment = {"PATH=/usr/bin:/bin", "HOME=" + scratch_.Path(), "XDG_DATA_HOME=" + scratch_.Path(), "LC_ALL=C.UTF-8"};
        const std::string meminfo = scratch_ / "meminfo";
        run.inChild = [&meminfo] {
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(meminfo.c_str(), "/proc/meminfo", nullptr, MS_BIND, nullptr) == 0;
        };
        bool sent = signal == 0;
        run.onText = [&](pid_t child, const std::string& text) {
            if (!sent && text.find(caption + "\n") != std::string::npos) {
                kill(child, signal);
                sent = true;
            }
        };
        const ChildEnd end = testing::RunProgram(run);
        EXPECT_TRUE(sent) << end.errorText;
        return end;
    }

    std::string Store() const { return scratch_ / "laeufe.sqlite"; }

    bool DriveIsEmpty() const { return fs::is_empty(drive_.Path()); }

    testing::LoopExt4 drive_;
    testing::ScratchFolder scratch_{"abbruch-daten"};
};

// Room for the 40 MiB file and the 1 GiB reserve: 1.5 GiB, of which ext4 keeps some for itself.
class DiskInterrupt : public RealDiskTest {
protected:
    DiskInterrupt() : RealDiskTest(1536) {}
};

// 64 MiB: the file would fit, the reserve does not.
class DiskWithoutRoom : public RealDiskTest {
protected:
    DiskWithoutRoom() : RealDiskTest(64) {}

    // What an ordinary user may still write there, to the block.
    std::uint64_t UserFreeBytes() const
    {
        struct statvfs figures {};
        EXPECT_EQ(statvfs(drive_.Path().c_str(), &figures), 0);
        return static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
    }
};

TEST_F(DiskInterrupt, StopSignalsEndTheTestRemoveItsFileAndStoreNothing)
{
    struct Case {
        int signal;
        int status;
        const char* name;
    };
    for (const Case c : {Case{SIGINT, 130, "Strg+C"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = RunDiskTest("HDD-Schreiben (10 MB)", c.signal);
        ASSERT_TRUE(WIFEXITED(end.status)) << "ended by signal " << WTERMSIG(end.status) << "\n" << end.errorText;
        EXPECT_EQ(WEXITSTATUS(end.status), c.status) << end.errorText;
        const std::string line = std::string("tarvok: Der Lauf wurde abgebrochen (") + c.name +
                                 "); was der Test angelegt hatte, ist gelöscht, gespeichert wurde nichts.\n";
        ASSERT_GE(end.errorText.size(), line.size());
        EXPECT_EQ(end.errorText.substr(end.errorText.size() - line.size()), line) << end.errorText;
        EXPECT_EQ(end.errorText.find("Festplatte: "), std::string::npos);  // no score shown
        EXPECT_TRUE(DriveIsEmpty());
        EXPECT_FALSE(fs::exists(Store()));
        EXPECT_FALSE(fs::exists(scratch_ / "warteschlange") && !fs::is_empty(scratch_ / "warteschlange"));
    }
}

TEST_F(DiskInterrupt, KillDuringTheTestLeavesNothingOnTheDrive)
{
    const ChildEnd end = RunDiskTest("HDD-Schreiben (20 MB)", SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.errorText;
    EXPECT_EQ(WTERMSIG(end.status), SIGKILL);
    EXPECT_TRUE(DriveIsEmpty());
}

TEST_F(DiskWithoutRoom, TheTestIsRefusedWithExitOneAndTheDriveKeepsItsFreeSpace)
{
    const std::uint64_t freeBefore = UserFreeBytes();
    const ChildEnd end = RunDiskTest("", 0);
    ASSERT_TRUE(WIFEXITED(end.status)) << "ended by signal " << WTERMSIG(end.status) << "\n" << end.errorText;
    EXPECT_EQ(WEXITSTATUS(end.status), 1) << end.errorText;
    EXPECT_NE(end.errorText.find("Für die Testdatei (40 MB) ist auf " + drive_.Path() + " nicht genug Platz: frei "),
              std::string::npos)
        << end.errorText;
    EXPECT_NE(end.errorText.find(", es bleiben mindestens 1,0 GB frei."), std::string::npos) << end.errorText;
    EXPECT_EQ(end.errorText.find("HDD-Schreiben"), std::string::npos) << end.errorText;  // nothing was written
    EXPECT_EQ(end.errorText.find("Festplatte voll!"), std::string::npos) << end.errorText;
    EXPECT_EQ(UserFreeBytes(), freeBefore);
    EXPECT_TRUE(DriveIsEmpty());
}

}  // namespace
}  // namespace tarvok
