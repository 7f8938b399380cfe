/*
 * Checks on a real file system which run folders RemoveAbandonedRunFolders takes away and which it
 * leaves. A child process makes a RunFolder and sends its path back through a pipe; SIGKILL then
 * ends it with no destructor run, so its folder stays behind as after a crash. The tests compare
 * the returned list of removed paths with what is left on disk. Folders of living runs, folders
 * with other names or owners, links and folders a run gave up in good order must survive.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/run_folder.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// A run in a process of its own: it makes its run folder, fills it as the processor test does,
// tells the test where it is and waits until a signal ends it, without any clean-up.
class RunProcess {
public:
    explicit RunProcess(const std::string& parent)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        // The child never returns from this constructor, so no test code runs twice. If fork
        // fails, pid_ is -1, the read below meets the end of the pipe at once and Folder() stays
        // empty, which the test's first assertion catches.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            const RunFolder folder(parent);
            std::ofstream(folder.Path() + "/lame") << "das Kodierprogramm";
            fs::create_directories(folder.Path() + "/bilder");
            std::ofstream(folder.Path() + "/bilder/1.bmp") << "BM";
            const std::string path = folder.Path() + "\n";
            if (::write(pipeFds[1], path.data(), path.size()) < 0) ::_exit(1);
            while (true) ::pause();
        }
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t got = 0;
        // The path may arrive in pieces, and the newline marks its end. Waiting for the end of the
        // pipe would hang, as the paused child keeps its write end open. A child that dies before
        // writing gives 0 here and leaves the path empty.
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            path_.append(buffer, static_cast<std::size_t>(got));
            if (path_.back() == '\n') break;
        }
        ::close(pipeFds[0]);
        if (!path_.empty()) path_.pop_back();
    }
    ~RunProcess() { Kill(); }
    RunProcess(const RunProcess&) = delete;
    RunProcess& operator=(const RunProcess&) = delete;

    const std::string& Folder() const { return path_; }
    void Kill()
    {
        // Makes a second call harmless, as the destructor calls Kill again after a test has. It
        // also keeps -1 away from kill(), which would signal every process the user may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Set only after waitpid has returned: by then the child is gone and its open files are
        // closed, so a clean-up called right after Kill() no longer meets a living run.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string path_;
};

TEST(RunFolder, TheFolderOfAKilledRunGoesAtTheNextStartTheFolderOfALivingRunStays)
{
    // Declared before the two processes and so destroyed after them: both children are dead before
    // their parent folder goes.
    const testing::ScratchFolder temp("runs");
    std::ofstream(temp / "draussen") << "bleibt";
    RunProcess killed(temp.Path());
    RunProcess living(temp.Path());
    // Asserted, not just expected: with an empty path the link below would be made at "/link".
    ASSERT_TRUE(fs::is_directory(killed.Folder())) << killed.Folder();
    ASSERT_TRUE(fs::is_directory(living.Folder()));
    EXPECT_TRUE(fs::exists(living.Folder() + "/" + kRunFolderLockName));
    // A link inside the killed run's folder is removed, never followed.
    fs::create_symlink(temp / "draussen", killed.Folder() + "/link");

    // Both runs live, so nothing may go yet, although both folders hold files.
    EXPECT_TRUE(RemoveAbandonedRunFolders(temp.Path()).empty());
    killed.Kill();
    // The whole list is compared, so the living run's folder must not appear in it. Folder() still
    // gives the path after Kill(), which resets the process id alone.
    EXPECT_EQ(RemoveAbandonedRunFolders(temp.Path()), std::vector<std::string>{killed.Folder()});

    EXPECT_FALSE(fs::exists(killed.Folder()));
    EXPECT_TRUE(fs::exists(living.Folder() + "/bilder/1.bmp"));
    EXPECT_TRUE(fs::exists(temp / "draussen"));
    living.Kill();
    // The folder spared a moment ago goes once its process has ended, which shows that the living
    // process protected it and not something in the folder.
    EXPECT_EQ(RemoveAbandonedRunFolders(temp.Path()), std::vector<std::string>{living.Folder()});
}

TEST(RunFolder, FoldersThatAreNotClearlyAnEndedRunsOfThisUserAreLeftAlone)
{
    const testing::ScratchFolder temp("others");
    // Makes a folder with a lock file that no process holds. Without that file a folder would be
    // left alone for the lack of it, and the cases below would prove nothing about name, link or
    // owner.
    const auto lockedByNobody = [&](const std::string& name) {
        fs::create_directories(temp / name);
        std::ofstream(temp / (name + "/" + kRunFolderLockName)) << "1\n";
        return temp / name;
    };
    fs::create_directories(temp / "tarvok-daniel");            // a user's own work folder: no lock file
    lockedByNobody("tarvok-verlauf");                           // not mkdtemp's six characters
    lockedByNobody("tarvok-test-Ab12Cd");                       // a test's scratch folder
    const std::string target = lockedByNobody("woanders");
    fs::create_directory_symlink(target, temp / "tarvok-Ln1234");  // a link is never followed
    // Only root may give a folder to another user; for others this case is left out and the rest
    // of the test still counts.
    if (::geteuid() == 0) {
        // Another user's folder.
        const std::string foreign = lockedByNobody("tarvok-Fr1234");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    EXPECT_TRUE(RemoveAbandonedRunFolders(temp.Path()).empty());
    EXPECT_TRUE(fs::exists(temp / "tarvok-daniel"));
    EXPECT_TRUE(fs::exists(temp / "tarvok-verlauf"));
    EXPECT_TRUE(fs::exists(temp / "tarvok-test-Ab12Cd"));
    // Looks inside the link's target: a clean-up that followed the link would have emptied it even
    // if the link itself stayed.
    EXPECT_TRUE(fs::exists(target + "/" + kRunFolderLockName));
    EXPECT_TRUE(fs::is_symlink(temp / "tarvok-Ln1234"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(temp / "tarvok-Fr1234"));
    }
}

TEST(RunFolder, ARunThatEndsRemovesItsEmptyFolderAndLeavesOneWithFilesWithoutItsLock)
{
    const testing::ScratchFolder temp("ends");
    std::string emptyPath;
    std::string keptPath;
    {
        const RunFolder empty(temp.Path());
        const RunFolder kept(temp.Path());
        // Copied out of the block, because the paths are needed after both RunFolder objects have
        // been destroyed.
        emptyPath = empty.Path();
        keptPath = kept.Path();
        ASSERT_FALSE(emptyPath.empty());
        struct stat seen {};
        ASSERT_EQ(::stat(emptyPath.c_str(), &seen), 0);
        // The mask drops the file type bits from st_mode; what remains must give the owner full
        // access and nobody else any.
        EXPECT_EQ(seen.st_mode & 0777, 0700u);
        std::ofstream(keptPath + "/zurueckgelassen") << "x";
    }
    EXPECT_FALSE(fs::exists(emptyPath));
    EXPECT_TRUE(fs::exists(keptPath + "/zurueckgelassen"));
    // The missing lock is what the next check rests on: the kept folder now looks like one that no
    // run claims.
    EXPECT_FALSE(fs::exists(keptPath + "/" + kRunFolderLockName));
    // What a failed test left for the user is not taken away by the next start.
    EXPECT_TRUE(RemoveAbandonedRunFolders(temp.Path()).empty());
    EXPECT_TRUE(fs::exists(keptPath));
}

}  // namespace
}  // namespace tarvok
