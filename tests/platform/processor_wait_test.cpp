/*
 * Checks how run time, waiting time and machine-wide ticks are summed from /proc, and what is
 * derived from them. A made-up tree with known numbers covers the sums, hand-filled readings cover
 * the subtraction, and busy threads on one processor cover the live system. A single reading holds
 * running totals, so the live test takes one before and one after and uses their difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/processor_affinity.h"
#include "platform/processor_wait.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

void Write(const std::filesystem::path& file, const std::string& text)
{
    // An ofstream creates no folders; without this the file would silently not be written.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(ProcessorWait, AddsEveryThreadOfTheProcessAndItsChildrenAndTheMachinesStealAndBusyTimeAndKeepsTheDisplayServerApart)
{
    const testing::ScratchFolder root("procwait");
    Write(root / "proc/self/schedstat", "999 999 9\n");  // the first thread only: not counted twice
    // The first number is the time run and the second the time waited, both in nanoseconds.
    Write(root / "proc/self/task/10/schedstat", "1000 200 5\n");
    Write(root / "proc/self/task/10/status", "Name:\tt\nvoluntary_ctxt_switches:\t7\nnonvoluntary_ctxt_switches:\t3\n");
    Write(root / "proc/self/task/11/schedstat", "3000 800 5\n");
    Write(root / "proc/self/task/11/status", "nonvoluntary_ctxt_switches:\t4\n");
    Write(root / "proc/12/task/12/schedstat", "500 500 1\n");
    // The first line sums the whole machine and supplies the ticks; the cpu0 and cpu1 lines give
    // the processor count of 2.
    Write(root / "proc/stat", "cpu  1 2 3 4 5 6 7 42 0 0\ncpu0 1 2 3 4 5 6 7 42 0 0\ncpu1 0 0 0 0 0 0 0 0 0 0\nintr 5\n");
    Write(root / "proc/77/task/77/schedstat", "7000 90 3\n");
    Write(root / "proc/77/task/78/schedstat", "700 9 3\n");
    const RootedSystemFiles files(root.Path());
    const ProcessorWaitReader reader(files);

    // Child 13 has no folder in the tree, and the reading still succeeds without it.
    EXPECT_EQ(reader.ReadProcess({12, 13})->displayNs, 0u) << "no display server named";
    const std::optional<ProcessorWait> reading = reader.ReadProcess({12, 13}, 77);
    ASSERT_TRUE(reading.has_value());
    // Threads 10 and 11 plus child 12: 1000 + 3000 + 500 run and 200 + 800 + 500 waited. The share
    // at the end is then 1500 / (4500 + 1500) = 0.25.
    EXPECT_EQ(reading->runNs, 4500u);
    EXPECT_EQ(reading->waitNs, 1500u);
    // 3 from thread 10 and 4 from thread 11; child 12 has no status file and adds nothing.
    EXPECT_EQ(reading->involuntarySwitches, 7u);
    EXPECT_EQ(reading->stealTicks, 42u);
    EXPECT_EQ(reading->busyTicks, 1u + 2 + 3 + 6 + 7) << "user, nice, system, irq, softirq; not idle or iowait";
    EXPECT_EQ(reading->idleTicks, 4u + 5) << "idle and iowait";
    EXPECT_EQ(reading->processors, 2u);
    EXPECT_DOUBLE_EQ(reading->IdleProcessors(), 2.0 * 9 / (19 + 9 + 42)) << "idle of all ticks: busy, idle and steal";
    // Run time only, 7000 + 700; the server's waiting of 90 and 9 is not in it.
    EXPECT_EQ(reading->displayNs, 7700u) << "every thread of the server, kept out of the process's own figures";
    EXPECT_DOUBLE_EQ(reading->WaitShare(), 0.25);
}

TEST(ProcessorWait, NothingWithoutSchedulerStatisticsAndNoUnderflowWhenAThreadEnded)
{
    const testing::ScratchFolder root("procwait-none");
    const RootedSystemFiles files(root.Path());
    EXPECT_FALSE(ProcessorWaitReader(files).ReadProcess().has_value());

    ProcessorWait before;
    before.runNs = 100;
    before.waitNs = 50;
    ProcessorWait after;
    after.runNs = 80;  // a thread with 20 ns ended in between
    after.waitNs = 70;
    before.idleTicks = 100;
    before.busyTicks = 300;
    after.idleTicks = 175;
    after.busyTicks = 425;
    after.processors = 4;
    const ProcessorWait delta = after - before;
    // 80 − 100 stops at 0, while the waiting time still gives 70 − 50 = 20.
    EXPECT_EQ(delta.runNs, 0u);
    EXPECT_EQ(delta.waitNs, 20u);
    // Idle grew by 75 and busy by 125, so 4 × 75 / 200 = 1.5.
    EXPECT_DOUBLE_EQ(delta.IdleProcessors(), 1.5) << "75 of 200 ticks idle on 4 processors";
    // With no ticks and no time counted, both results are 0 and not the NaN of 0 / 0.
    EXPECT_DOUBLE_EQ(ProcessorWait{}.IdleProcessors(), 0.0);
    EXPECT_DOUBLE_EQ(ProcessorWait{}.WaitShare(), 0.0);
}

// Busy threads for a while, all kept on one processor.
double WaitShareOfBusyThreadsOnOneProcessor(int threads)
{
    const std::vector<int> allowed = AllowedProcessors();
    const int processor = allowed.empty() ? 0 : allowed.front();
    std::atomic<bool> stop{false};
    // Taken before the workers start, so all the time they run or wait up to the second reading
    // falls into the difference.
    const std::optional<ProcessorWait> before = SystemProcessorWait().ReadProcess();
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&stop, processor] {
            const PinnedToProcessor pinned(processor);
            // volatile keeps the compiler from dropping the counting, so the thread has real work.
            volatile std::uint64_t spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    }
    // This thread sleeps meanwhile and so adds next to nothing to either sum.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Read before they are told to stop: a thread that has ended is gone from /proc at once, and
    // its counts with it.
    const std::optional<ProcessorWait> after = SystemProcessorWait().ReadProcess();
    stop = true;
    // Joined before the early return below, since destroying a joinable std::thread ends the
    // program.
    for (std::thread& worker : workers) worker.join();
    // No real share is negative, so a missing reading fails the caller's comparison.
    if (!before || !after) return -1.0;
    return (*after - *before).WaitShare();
}

TEST(ProcessorWait, TwoBusyThreadsOnOneProcessorWaitForEachOther)
{
    // Checked first, as the −1 for a missing reading would otherwise show up as a failure.
    if (!SystemProcessorWait().ReadProcess()) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
    // Each of two threads sharing one processor waits about half the time it wants it; the
    // threshold leaves room for a busy machine's other tasks on that processor.
    EXPECT_GT(WaitShareOfBusyThreadsOnOneProcessor(2), 0.3);
}

}  // namespace
}  // namespace tarvok
