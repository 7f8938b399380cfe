// Stop signals, sent for real to a child process of the test.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/disk_io.h"
#include "platform/stop_request.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

// Runs the body in a child process, which exits with 0 after it, and returns the wait status.
int InChild(const std::function<void()>& body)
{
    // Each body runs in a child because the signals may end the process, which would take the
    // whole test program along. Checks inside a body report through exit codes, since a failed
    // expectation in the child would not reach the parent's results.
    const pid_t child = fork();
    if (child == 0) {
        body();
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or appear twice.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(StopRequest, WhileATestListensTheFirstSignalOnlyAsks)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int status = InChild([signal] {
            const StopSignalsHandled handled;
            const ListeningForStop listening;
            // raise() returns only after the handler has run, so the request can be checked on the
            // next line without waiting.
            raise(signal);
            if (!StopRequested()) _exit(3);
            try {
                StopIfRequested();
                // Reached only if StopIfRequested() did not throw. After a proper catch the body
                // returns and InChild exits with 0.
                _exit(4);
            } catch (const TestStopped& stopped) {
                if (stopped.signal != signal) _exit(5);
            }
        });
        // The exit code means something only for a child that exited, so this comes first; a child
        // ended by the signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
    }
}

TEST(StopRequest, SecondSignalEndsAtOnceAndTakesTheNamedTestFileAlong)
{
    const testing::ScratchFolder folder("stopp");
    const int status = InChild([&folder] {
        const StopSignalsHandled handled;
        const ListeningForStop listening;
        SystemDiskIo io(true, false);  // a file system without unnamed files
        const TestFileCreation creation = io.CreateTestFile(folder.Path());
        if (!creation.file) _exit(3);
        raise(SIGINT);
        if (!StopRequested()) _exit(4);
        raise(SIGINT);
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // A process ended by a signal runs no destructors, so neither io nor creation can have removed
    // the file: it must have gone during the handling of the second signal.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(StopRequest, WithoutAListenerASignalEndsAtOnceAndAnIgnoredOneStaysIgnored)
{
    // No ListeningForStop here, so the first signal must already end the child; code 3 shows that
    // it lived on.
    const int ended = InChild([] {
        const StopSignalsHandled handled;
        raise(SIGTERM);
        _exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(ended));
    EXPECT_EQ(WTERMSIG(ended), SIGTERM);

    const int ignored = InChild([] {
        signal(SIGINT, SIG_IGN);  // as a shell starts a background job
        const StopSignalsHandled handled;
        const ListeningForStop listening;
        raise(SIGINT);
        if (StopRequested()) _exit(3);
    });
    ASSERT_TRUE(WIFEXITED(ignored));
    EXPECT_EQ(WEXITSTATUS(ignored), 0);

    // Handled no more once the object has gone.
    const int restored = InChild([] {
        { const StopSignalsHandled handled; }
        // Listening alone must not catch the signal: the handling ended with the inner block, and
        // SIGHUP ends the process again.
        const ListeningForStop listening;
        raise(SIGHUP);
        _exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(restored));
    EXPECT_EQ(WTERMSIG(restored), SIGHUP);
}

}  // namespace
}  // namespace tarvok
