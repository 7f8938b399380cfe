/*
 * Checks the processor a task last ran on and its count of moves, in three settings: the test's
 * own thread, hand-written /proc files under a scratch root, and an ended child. Pinning makes the
 * expected processor known beforehand. The live tests skip where the kernel keeps no scheduler
 * statistics.
 */
#include "platform/processor_place.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/processor_affinity.h"
#include "platform/system_files.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

TEST(ProcessorPlace, AThreadIsFoundWhereItWasPutAndEachMoveIsCounted)
{
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    std::optional<ProcessorPlace> before;
    {
        const PinnedToProcessor pinned(allowed.front());
        ASSERT_TRUE(pinned.Pinned());
        before = PlaceOfThisThread();
        if (!before) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
        EXPECT_EQ(before->processor, allowed.front());
    }
    if (allowed.size() < 2) return;
    // The thread last read on the first allowed processor must now run on another, which takes at
    // least one move. It may have moved more often while unpinned, so the count is only compared
    // as greater.
    const PinnedToProcessor moved(allowed.back());
    const std::optional<ProcessorPlace> after = PlaceOfThisThread();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->processor, allowed.back());
    EXPECT_GT(after->migrations, before->migrations);
}

// A program's name may hold blanks and brackets; the fields are counted after the last ')'.
TEST(ProcessorPlace, TheProcessorFieldAndTheMovesAreReadFromTheKernelsFiles)
{
    const testing::ScratchFolder root("procplace");
    std::filesystem::create_directories(root / "proc/42");
    std::string stat = "42 (gogo (1) x) S";
    // Fields 4 to 38 hold their own numbers, so the 3 appended below is field 39, the processor. A
    // reader one field off would get 38 or 0.
    for (int field = 4; field <= 38; ++field) stat += " " + std::to_string(field);
    std::ofstream(root / "proc/42/stat") << stat << " 3 0 0\n";
    std::ofstream(root / "proc/42/sched") << "gogo (42, #threads: 1)\nse.exec_start : 1.5\nse.nr_migrations : 12\nnr_switches : 4\n";
    std::filesystem::create_directories(root / "proc/43");
    std::ofstream(root / "proc/43/stat") << stat << " 3 0 0\n";  // no scheduler statistics
    const RootedSystemFiles files(root.Path());
    // Both files are needed: 42 has the 3 from stat and the 12 from sched, 43 lacks sched, and 44
    // has no folder.
    EXPECT_EQ(PlaceOfTask(files, "42"), (ProcessorPlace{3, 12}));
    EXPECT_FALSE(PlaceOfTask(files, "43"));
    EXPECT_FALSE(PlaceOfTask(files, "44"));
}

// The encoder is read after it ended and before it is reaped: its last processor is the one it
// ended on.
TEST(ProcessorPlace, AnEndedChildTellsWhereItRanUntilItIsReaped)
{
    if (!PlaceOfThisThread()) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
    const int processor = AllowedProcessors().back();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const PinnedToProcessor pinned(processor);
        // _exit runs no destructors, so the pin still holds when the child ends, and the exit code
        // tells the parent whether it took.
        _exit(pinned.Pinned() ? 0 : 1);
    }
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the child unreaped, so its /proc files can still be
    // read. The checks on the result come after waitpid, so their failure leaves no unreaped child
    // behind.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    const std::optional<ProcessorPlace> place = PlaceOfProcess(child);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_EQ(info.si_status, 0);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->processor, processor);
    EXPECT_FALSE(PlaceOfProcess(child)) << "reaped, nothing is left to read";
}

}  // namespace
}  // namespace tarvok
