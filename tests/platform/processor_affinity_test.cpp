#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/processor_affinity.h"

namespace tarvok {
namespace {

// The kernel's own list of the processors this process may run on ("0-3,8,10-11"), from
// /proc/self/status; empty when it is not there.
std::vector<int> KernelsAllowedList()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::vector<int> processors;
    while (std::getline(status, line)) {
        if (line.rfind("Cpus_allowed_list:", 0) != 0) continue;
        std::istringstream ranges(line.substr(line.find(':') + 1));
        std::string range;
        while (std::getline(ranges, range, ',')) {
            const std::size_t dash = range.find('-');
            const int first = std::stoi(range.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
            for (int processor = first; processor <= last; ++processor) processors.push_back(processor);
        }
    }
    return processors;
}

TEST(ProcessorAffinity, TheAllowedProcessorsAreThoseTheKernelLists)
{
    const std::vector<int> listed = KernelsAllowedList();
    if (listed.empty()) GTEST_SKIP() << "/proc/self/status has no Cpus_allowed_list";
    EXPECT_EQ(AllowedProcessors(), listed);
}

TEST(ProcessorAffinity, PinningToTheLastAllowedProcessorHoldsAndIsUndone)
{
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    {
        const PinnedToProcessor pinned(allowed.back());
        ASSERT_TRUE(pinned.Pinned());
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{allowed.back()});
        EXPECT_EQ(CurrentProcessor(), allowed.back());
    }
    EXPECT_EQ(AllowedProcessors(), allowed);
}

// A thread started while bound inherits the set, and the binding's end gives the binding thread its
// processors back (not the thread it started).
TEST(ProcessorAffinity, BindingToSeveralProcessorsHoldsForNewThreadsAndIsUndone)
{
    const std::vector<int> allowed = AllowedProcessors();
    if (allowed.size() < 2) GTEST_SKIP() << "the process may run on one processor only";
    const std::vector<int> some(allowed.begin() + 1, allowed.end());
    std::vector<int> startedThreadSaw;
    {
        const BoundToProcessors bound(some);
        ASSERT_TRUE(bound.Bound());
        EXPECT_EQ(AllowedProcessors(), some);
        std::thread started([&] { startedThreadSaw = AllowedProcessors(); });
        started.join();
    }
    EXPECT_EQ(startedThreadSaw, some);
    EXPECT_EQ(AllowedProcessors(), allowed);
    // Nothing given, or a processor of a number below 0, binds nothing.
    EXPECT_FALSE(BoundToProcessors({}).Bound());
    EXPECT_FALSE(BoundToProcessors({allowed.front(), -1}).Bound());
    EXPECT_EQ(AllowedProcessors(), allowed);
}

// The process's threads that were running are bound too and get their own sets back; one started
// meanwhile inherits the binding and gets the binding thread's processors afterwards.
TEST(ProcessorAffinity, BindingTheProcessReachesItsRunningThreadsAndIsUndone)
{
    const std::vector<int> allowed = AllowedProcessors();
    if (allowed.size() < 2) GTEST_SKIP() << "the process may run on one processor only";
    const std::vector<int> some(allowed.begin() + 1, allowed.end());
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    std::vector<std::vector<int>> runningSaw;
    const auto waitFor = [&](int wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return step >= wanted; });
    };
    const auto advance = [&] {
        const std::lock_guard lock(mutex);
        ++step;
        changed.notify_all();
    };
    std::thread running([&] {
        // A set of its own first, the first processor alone, to see it come back.
        PinnedToProcessor own(allowed.front());
        runningSaw.push_back(AllowedProcessors());
        advance();  // 1: running
        waitFor(2);
        runningSaw.push_back(AllowedProcessors());
        advance();  // 3: seen while bound
        waitFor(4);
        runningSaw.push_back(AllowedProcessors());
    });
    waitFor(1);
    std::optional<pid_t> startedMeanwhile;
    std::vector<int> startedSaw;
    std::thread started;
    {
        const ProcessBoundToProcessors bound(some);
        ASSERT_TRUE(bound.Bound());
        advance();  // 2: bound
        waitFor(3);
        EXPECT_EQ(AllowedProcessors(), some);
        std::promise<pid_t> id;
        started = std::thread([&] {
            startedSaw = AllowedProcessors();
            id.set_value(gettid());
            waitFor(5);
        });
        startedMeanwhile = id.get_future().get();
    }
    advance();  // 4: unbound
    running.join();
    EXPECT_EQ(runningSaw, (std::vector<std::vector<int>>{{allowed.front()}, some, {allowed.front()}}));
    EXPECT_EQ(startedSaw, some);
    EXPECT_EQ(ProcessorSet::OfThread(*startedMeanwhile)->Members(), allowed);
    advance();  // 5: the thread started meanwhile may end
    started.join();
    EXPECT_EQ(AllowedProcessors(), allowed);
}

// A set reaches past the C library's 1024 processors, as a large machine's numbers do.
TEST(ProcessorAffinity, ASetHoldsProcessorsPastTheFixedSize)
{
    ProcessorSet set(4096);
    set.Add(0);
    set.Add(1500);
    set.Add(4095);
    set.Add(4096);  // beyond its room
    set.Add(-1);
    EXPECT_EQ(set.Members(), (std::vector<int>{0, 1500, 4095}));
    EXPECT_TRUE(set.Has(1500));
    EXPECT_FALSE(set.Has(1501));
    EXPECT_FALSE(set.Has(4096));
}

TEST(ProcessorAffinity, AProcessorTheMachineDoesNotHaveIsRefused)
{
    const std::vector<int> before = AllowedProcessors();
    const PinnedToProcessor pinned(3000);
    EXPECT_FALSE(pinned.Pinned());
    EXPECT_EQ(AllowedProcessors(), before);
}

}  // namespace
}  // namespace tarvok
